/*
 * Keeps BIOS text output within a frame. The corners are the frame's own cells, so each scroll or
 * clear is given corners moved one cell inward.
 */
#include "viewer/screen_area.h"

#include "platform/bios.h"
#include "program/patch_block.h"

namespace viewer {

void setCursor(uint8_t row, uint8_t column) { platform::biosSetCursor(row, column); }

void clearInterior(ScreenPos topLeft, ScreenPos bottomRight) {
    // A scroll by 0 lines is the BIOS way to blank the whole rectangle.
    platform::biosScrollUp(0, program::patchBlock().textColour, ScreenPos(topLeft + SCREEN_POS_STEP),
                           ScreenPos(bottomRight - SCREEN_POS_STEP));
}

void keepCursorInArea(ScreenPos topLeft, ScreenPos bottomRight) {
    platform::CursorState read = platform::biosReadCursor();
    uint8_t row = read.row;
    uint8_t column = read.column;
    uint8_t top = posRow(topLeft), left = posColumn(topLeft);
    uint8_t bottom = posRow(bottomRight), right = posColumn(bottomRight);

    // The column goes first, as its wrap can push the row onto the bottom edge. With corners
    // (5,10) and (10,40), a cursor at (9,40) becomes (10,11), then the area scrolls and it ends at
    // (9,11).
    if (column >= right) {
        row = uint8_t(row + 1);
        column = uint8_t(left + 1);
    } else if (column <= left) {
        column = uint8_t(left + 1);
    }
    if (row <= top) row = uint8_t(top + 1);

    if (row >= bottom) {
        platform::biosScrollUp(1, program::patchBlock().textColour, ScreenPos(topLeft + SCREEN_POS_STEP),
                               ScreenPos(bottomRight - SCREEN_POS_STEP));
        row = uint8_t(row - 1);
        platform::biosSetCursor(row, column);
    } else if (row != read.row || column != read.column) {
        platform::biosSetCursor(row, column);
    }
}

void areaWrite(ScreenPos topLeft, ScreenPos bottomRight, const char* text) {
    for (;;) {
        // Runs before the end test too, so a following call starts inside the area.
        keepCursorInArea(topLeft, bottomRight);
        if (!*text) return;
        platform::biosTeletype(uint8_t(*text++));
    }
}

}  // namespace viewer
