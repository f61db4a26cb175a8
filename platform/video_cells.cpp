// Direct access to the text cells and the BIOS cursor, for a host that
// keeps the video buffer in step with a screen of its own.
#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/memory.h"

namespace platform {

namespace {
bool onScreen(int row, int column) { return row >= 0 && row < SCREEN_ROWS && column >= 0 && column < videoColumns(); }

uint16_t cellOffset(int row, int column) { return uint16_t((row * videoColumns() + column) * 2); }
}  // namespace

int videoColumns() { return peekWord(BDA_SEGMENT, BDA_VIDEO_COLUMNS); }

VideoCell readVideoCell(int row, int column) {
    if (!onScreen(row, column)) return {};
    const uint8_t* cell = memoryAt(currentVideoSegment(), cellOffset(row, column), 2);
    return {cell[0], cell[1]};
}

void writeVideoCell(int row, int column, VideoCell cell) {
    if (!onScreen(row, column)) return;
    uint8_t* at = memoryAt(currentVideoSegment(), cellOffset(row, column), 2);
    at[0] = cell.character;
    at[1] = cell.attribute;
}

const uint8_t* videoPage() { return memoryAt(currentVideoSegment(), 0, uint32_t(SCREEN_ROWS * videoColumns() * 2)); }

BiosCursor readBiosCursor() {
    uint16_t position = peekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS);
    return {uint8_t(position >> 8), uint8_t(position), peekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE)};
}

void writeBiosCursor(BiosCursor cursor) {
    pokeWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS, uint16_t(cursor.row << 8 | cursor.column));
    pokeWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, cursor.shape);
}

}  // namespace platform
