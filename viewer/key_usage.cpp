/*
 * Draws a framed box of key lines over the viewer's window and puts the covered screen back later.
 * Drawing and restoring work out the same corners and share one save area, so a box must be
 * restored before another is drawn. The keyUsageOpen flag makes a repeated open or close do
 * nothing.
 */
#include "viewer/key_usage.h"

#include "viewer/frame.h"
#include "viewer/save_area.h"
#include "viewer/screen_area.h"
#include "viewer/screen_buffer.h"
#include "viewer/window.h"
#include "viewer/zoom.h"

namespace viewer {

namespace {
constexpr uint8_t BOX_LEFT_COLUMN = 25;
constexpr uint8_t BOX_RIGHT_COLUMN = 55;
constexpr uint8_t SINGLE_LINE_SET = 1;

// From the working corners: one row above and below the viewer's frame
// (the half window's, over the zoomed one too).
ScreenPos boxTopLeft() { return screenPos(uint8_t(posRow(halfWindowTopLeft()) - 2), BOX_LEFT_COLUMN); }
ScreenPos boxBottomRight() { return screenPos(uint8_t(posRow(halfWindowBottomRight()) + 2), BOX_RIGHT_COLUMN); }
}  // namespace

void drawKeyBox(const char (*lines)[KEY_USAGE_LINE_LENGTH + 1], int count) {
    ScreenPos topLeft = boxTopLeft();
    ScreenPos bottomRight = boxBottomRight();
    frameWindow(topLeft, bottomRight, frameSpec(SINGLE_LINE_SET, KEY_USAGE_FRAME_ATTR), keyUsageSaveArea());
    clearInterior(topLeft, bottomRight);
    uint8_t row = uint8_t(posRow(topLeft) + 1);
    // A full line of 29 characters runs from column 26 to 54, just inside the right border at 55.
    // The count must fit the rows of the frame.
    for (int i = 0; i < count; i++) putText(row++, uint8_t(BOX_LEFT_COLUMN + 1), KEY_USAGE_TEXT_ATTR, lines[i]);
}

void restoreKeyBox() { restoreWindow(boxTopLeft(), boxBottomRight(), keyUsageSaveArea()); }

void openKeyUsage() {
    ViewerState& viewer = viewerState();
    if (viewer.keyUsageOpen) return;
    viewer.keyUsageOpen = 1;
    drawKeyBox(KEY_USAGE_LINES, KEY_USAGE_LINE_COUNT);
}

void closeKeyUsage() {
    ViewerState& viewer = viewerState();
    if (!viewer.keyUsageOpen) return;
    viewer.keyUsageOpen = 0;
    restoreKeyBox();
}

}  // namespace viewer
