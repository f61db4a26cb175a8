/*
 * Draws the framed window and its lines, working from corners kept in the PopupState. openWindow
 * saves the screen and draws with the frame's corners, then moves them in; the text area is
 * derived from these working corners, so the row and column functions fit only while the window is
 * open. closeWindow undoes the move before it restores the screen. Lines go from the ring through
 * drawLine and drawTextRow, and drawLines hands over to the zoomed drawing when that is on.
 */
#include "viewer/window.h"

#include "helpdata/popup_state.h"
#include "platform/bios.h"
#include "program/patch_block.h"
#include "viewer/frame.h"
#include "viewer/save_area.h"
#include "viewer/screen_area.h"
#include "viewer/screen_buffer.h"
#include "viewer/zoom.h"

namespace viewer {

namespace {

FrameSpec windowFrame() { return frameSpec(program::patchBlock().frameStyle, program::patchBlock().windowColour); }

// Slots are numbered from 1, the array from 0.
helpformat::TopicLine& slotLine(int slot) { return helpdata::popupState().lineRing[slot - 1]; }
}  // namespace

ScreenPos workingTopLeft() { return helpdata::popupState().windowTopLeft; }
ScreenPos workingBottomRight() { return helpdata::popupState().windowBottomRight; }
uint8_t textTopRow() { return uint8_t(posRow(workingTopLeft()) + 1); }
uint8_t textBottomRow() { return uint8_t(posRow(workingBottomRight()) - 1); }
uint8_t textLeftColumn() { return uint8_t(posColumn(workingTopLeft()) + 1); }
uint8_t textRightColumn() { return uint8_t(posColumn(workingBottomRight()) - 1); }

void openWindow() {
    helpdata::PopupState& state = helpdata::popupState();
    frameWindow(state.windowTopLeft, state.windowBottomRight, windowFrame(), windowSaveArea());
    clearInterior(state.windowTopLeft, state.windowBottomRight);
    drawStatus(TOPIC_STATUS);
    // Moved only after the drawing above, which needs the frame's own corners.
    state.windowTopLeft = ScreenPos(state.windowTopLeft + SCREEN_POS_STEP);
    state.windowBottomRight = ScreenPos(state.windowBottomRight - SCREEN_POS_STEP);
}

void resetView() {
    helpdata::PopupState& state = helpdata::popupState();
    ViewerState& viewer = viewerState();
    state.ringTop = 1;
    state.scrolling = 0;
    state.topicEnded = 0;
    viewer.keyUsageOpen = 0;
    // Taken from the working corners, so these must be set before a view is reset.
    viewer.cursorRow = textTopRow();
    viewer.cursorColumn = textLeftColumn();
}

// Example: "%%word x" becomes " word  x": the two signs turn into one space before the word and
// one after it. A single '%' is stepped over with the character after it, and "%%" before a space
// is left as it is.
void rewriteHeadingMarkers(char* text, int size) {
    // Past the slot's last byte counts as the end of the text, so a line
    // without its terminating zero is never read or written beyond.
    auto at = [&](int k) { return k < size ? text[k] : '\0'; };
    int i = 0;
    while (at(i)) {
        if (text[i] != '%') {
            i++;
            continue;
        }
        if (at(i + 1) != '%') {
            if (!at(i + 1)) return;
            i += 2;
            continue;
        }
        if (at(i + 2) == ' ') {
            if (!at(i + 3)) return;
            i += 4;
            continue;
        }
        text[i] = ' ';
        int j = i + 2;
        while (at(j) && at(j) != ' ' && at(j) != CARRIAGE_RETURN) {
            // The word moves one place left, over the second '%', which frees the cell behind it
            // for the closing space.
            text[j - 1] = text[j];
            j++;
        }
        text[j - 1] = ' ';
        if (!at(j)) return;
        i = j + 1;
    }
}

void drawTextRow(const char* text, uint8_t row) {
    setCursor(row, textLeftColumn());
    // A BIOS scroll by 0 lines blanks the whole rectangle, here one row, so an empty text leaves a
    // blank row.
    platform::biosScrollUp(0, program::patchBlock().textColour, screenPos(row, textLeftColumn()),
                           screenPos(row, textRightColumn()));
    areaWrite(workingTopLeft(), workingBottomRight(), text);
}

void drawLine(int slot, uint8_t row) {
    helpformat::TopicLine& line = slotLine(slot);
    // This changes the ring slot itself, not a copy.
    rewriteHeadingMarkers(line.text, int(sizeof(line.text)));
    drawTextRow(line.text, row);
}

void drawLines() {
    if (zoomed()) {
        drawZoomedLines();
        return;
    }
    uint8_t row = textTopRow();
    int top = helpdata::popupState().ringTop;
    // With ringTop 3 the order is slots 3 to 7, then 1 and 2.
    for (int slot = top; slot <= TEXT_ROWS; slot++) drawLine(slot, row++);
    for (int slot = 1; slot < top; slot++) drawLine(slot, row++);
}

void scrollTextDown() {
    platform::biosScrollDown(1, program::patchBlock().textColour, screenPos(textTopRow(), posColumn(workingTopLeft())),
                             screenPos(textBottomRow(), posColumn(workingBottomRight())));
}

void drawStatus(const char* text) {
    // The row comes from frameTopLeft, not from the moving corners, so this works both before and
    // after they are moved in.
    uint8_t row = posRow(helpdata::popupState().frameTopLeft);
    for (int i = 0; i < STATUS_TEXT_LENGTH; i++)
        screenPutByte(cellOffset(row, uint8_t(STATUS_COLUMN + i)), uint8_t(text[i]));
}

void closeWindow() {
    helpdata::PopupState& state = helpdata::popupState();
    // The half window's corners must be in place here, so a zoomed window has to be unzoomed
    // first.
    state.windowTopLeft = ScreenPos(state.windowTopLeft - SCREEN_POS_STEP);
    state.windowBottomRight = ScreenPos(state.windowBottomRight + SCREEN_POS_STEP);
    restoreWindow(state.windowTopLeft, state.windowBottomRight, windowSaveArea());
}

}  // namespace viewer
