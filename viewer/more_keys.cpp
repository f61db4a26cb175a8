#include "viewer/more_keys.h"

#include "viewer/extras_state.h"
#include "viewer/frame.h"
#include "viewer/key_usage.h"
#include "viewer/save_area.h"
#include "viewer/screen_area.h"
#include "viewer/screen_buffer.h"
#include "viewer/zoom.h"

namespace viewer {

namespace {
constexpr uint8_t BOX_LEFT_COLUMN = 25;
constexpr uint8_t BOX_RIGHT_COLUMN = 55;
constexpr uint8_t SINGLE_LINE_SET = 1;

// Where the Key Usage box stands; the two are never on the screen at once,
// so they share its save area.
ScreenPos boxTopLeft() { return screenPos(uint8_t(posRow(halfWindowTopLeft()) - 2), BOX_LEFT_COLUMN); }
ScreenPos boxBottomRight() { return screenPos(uint8_t(posRow(halfWindowBottomRight()) + 2), BOX_RIGHT_COLUMN); }
}  // namespace

void openMoreKeys() {
    ExtrasState& extras = extrasState();
    if (extras.moreKeysOpen) return;
    extras.moreKeysOpen = 1;
    const ScreenPos topLeft = boxTopLeft();
    const ScreenPos bottomRight = boxBottomRight();
    frameWindow(topLeft, bottomRight, frameSpec(SINGLE_LINE_SET, KEY_USAGE_FRAME_ATTR), keyUsageSaveArea());
    clearInterior(topLeft, bottomRight);
    uint8_t row = uint8_t(posRow(topLeft) + 1);
    for (const char* line : MORE_KEYS_LINES) putText(row++, uint8_t(BOX_LEFT_COLUMN + 1), KEY_USAGE_TEXT_ATTR, line);
}

void closeMoreKeys() {
    ExtrasState& extras = extrasState();
    if (!extras.moreKeysOpen) return;
    extras.moreKeysOpen = 0;
    restoreWindow(boxTopLeft(), boxBottomRight(), keyUsageSaveArea());
}

}  // namespace viewer
