/*
 * Draws framed boxes by writing character and attribute cells straight into video memory, and
 * keeps what they cover in a save area. frameWindow copies the cells and the cursor out before
 * drawFrame blanks them, and restoreWindow copies them back. Both work out the layout of the save
 * area from the corners, so a restore needs the same corners and area as the save; overlapping
 * boxes have to be taken down in reverse order.
 */
#include "viewer/frame.h"

#include <stdexcept>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "viewer/screen_buffer.h"

namespace viewer {

namespace {
constexpr uint8_t BLANK_ATTRIBUTE = 0x07;

struct Rect {
    uint8_t top, left;
    uint8_t rows, columns;
};

// The rectangle of the corners, refused when the area cannot hold it: a
// copy past its end would overwrite the records beside it.
Rect rectFor(ScreenPos topLeft, ScreenPos bottomRight, const SaveArea& save) {
    // Both corners belong to the rectangle, hence the + 1: rows 10 to 14 and columns 28 to 53 give
    // 5 rows of 26 columns.
    int rows = posRow(bottomRight) - posRow(topLeft) + 1;
    int columns = posColumn(bottomRight) - posColumn(topLeft) + 1;
    if (rows < 1 || columns < 1 || rows > save.rows || columns > save.columns)
        throw std::length_error("rectangle does not fit its save area");
    return {posRow(topLeft), posColumn(topLeft), uint8_t(rows), uint8_t(columns)};
}

// The cursor word lies right behind the saved cells, so its place depends on the rectangle, not on
// the area's full size. With two-byte cells a box of 5 by 26 puts it 260 bytes in. The area needs
// room for this word beyond its cells.
uint16_t cursorOffset(const SaveArea& save, const Rect& rect) {
    return uint16_t(save.offset + rect.rows * rect.columns * SCREEN_CELL_BYTES);
}

void putCell(uint16_t segment, uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    uint16_t at = cellOffset(row, column);
    platform::pokeByte(segment, at, character);
    platform::pokeByte(segment, uint16_t(at + 1), attribute);
}

// One corner, the edge between and the other corner.
void putEdgeRow(uint16_t segment, uint8_t row, uint8_t left, uint8_t right, uint8_t first, uint8_t edge, uint8_t last,
                uint8_t attribute) {
    putCell(segment, row, left, first, attribute);
    for (uint8_t c = uint8_t(left + 1); c < right; c++) putCell(segment, row, c, edge, attribute);
    putCell(segment, row, right, last, attribute);
}
}  // namespace

// Set numbers count from 1 and the table from 0: 3 picks BOX_CHAR_SETS[2], while 0, 1 and 9 all
// pick BOX_CHAR_SETS[0].
const uint8_t* boxCharSet(uint8_t setNumber) {
    return setNumber >= 2 && setNumber <= 4 ? BOX_CHAR_SETS[setNumber - 1] : BOX_CHAR_SETS[0];
}

void frameWindow(ScreenPos topLeft, ScreenPos bottomRight, FrameSpec frame, const SaveArea& save) {
    uint16_t segment = videoSegment();
    // This throws before anything is saved or drawn, so a rectangle that is too large leaves the
    // screen as it was.
    Rect rect = rectFor(topLeft, bottomRight, save);
    uint16_t rowBytes = uint16_t(rect.columns * SCREEN_CELL_BYTES);

    // Rows are packed at the rectangle's own width, without gaps: at 26 columns of two bytes, row
    // r starts 52 * r bytes into the area. restoreWindow reads them back by the same sum.
    for (uint8_t r = 0; r < rect.rows; r++)
        platform::copyFromMemory(platform::memoryAt(save.segment, uint16_t(save.offset + r * rowBytes), rowBytes),
                                 segment, cellOffset(uint8_t(rect.top + r), rect.left), rowBytes);
    platform::CursorState cursor = platform::biosReadCursor();
    platform::pokeWord(save.segment, cursorOffset(save, rect), screenPos(cursor.row, cursor.column));

    drawFrame(topLeft, bottomRight, frame);
}

void drawFrame(ScreenPos topLeft, ScreenPos bottomRight, FrameSpec frame) {
    uint16_t segment = videoSegment();
    // To the BIOS a scroll by 0 lines means blanking the whole window, corners included.
    platform::biosScrollDown(0, BLANK_ATTRIBUTE, topLeft, bottomRight);

    const uint8_t* set = boxCharSet(frameSetNumber(frame));
    uint8_t attribute = frameAttribute(frame);
    uint8_t top = posRow(topLeft);
    uint8_t left = posColumn(topLeft);
    uint8_t bottom = posRow(bottomRight);
    uint8_t right = posColumn(bottomRight);
    if (needsRetraceWait(segment)) waitRetrace();
    putEdgeRow(segment, top, left, right, set[BOX_TOP_LEFT], set[BOX_TOP], set[BOX_TOP_RIGHT], attribute);
    // The corner rows are left to putEdgeRow; a box of two rows has no side cells.
    for (uint8_t r = uint8_t(top + 1); r < bottom; r++) {
        putCell(segment, r, left, set[BOX_SIDE], attribute);
        putCell(segment, r, right, set[BOX_SIDE], attribute);
    }
    putEdgeRow(segment, bottom, left, right, set[BOX_BOTTOM_LEFT], set[BOX_BOTTOM], set[BOX_BOTTOM_RIGHT], attribute);
    // Called whether or not the retrace wait ran, so interrupts are on at return either way.
    platform::enableInterrupts();
}

void restoreWindow(ScreenPos topLeft, ScreenPos bottomRight, const SaveArea& save) {
    uint16_t segment = videoSegment();
    Rect rect = rectFor(topLeft, bottomRight, save);
    uint16_t rowBytes = uint16_t(rect.columns * SCREEN_CELL_BYTES);

    if (needsRetraceWait(segment)) waitRetrace();
    for (uint8_t r = 0; r < rect.rows; r++)
        platform::copyToMemory(segment, cellOffset(uint8_t(rect.top + r), rect.left),
                               platform::memoryAt(save.segment, uint16_t(save.offset + r * rowBytes), rowBytes),
                               rowBytes);
    platform::enableInterrupts();

    ScreenPos cursor = platform::peekWord(save.segment, cursorOffset(save, rect));
    platform::biosSetCursor(posRow(cursor), posColumn(cursor));
}

}  // namespace viewer
