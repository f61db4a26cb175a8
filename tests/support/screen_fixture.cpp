/*
 * Prepares a PC for tests of the viewer, fills its screen with a pattern and reads cells back from
 * video memory, where each is a character byte followed by an attribute byte. It also counts
 * retrace events in the log of port accesses, from an index the test noted earlier.
 */
#include "tests/support/screen_fixture.h"

#include "platform/memory.h"
#include "program/patch_block.h"
#include "viewer/screen_buffer.h"

using namespace platform;
using namespace program;
using namespace viewer;

void ScreenTest::SetUp() {
    pc.m.activeDs = TEST_DATA_SEGMENT;
    patchBlock().textColour = TEST_TEXT_COLOUR;
    patchBlock().screenSegment = SCREEN_COLOUR;
}

void ScreenTest::fillScreen() {
    uint16_t segment = currentVideoSegment();
    for (uint8_t row = 0; row < SCREEN_ROWS; row++)
        for (uint8_t column = 0; column < SCREEN_COLUMNS; column++) {
            // Row 1, column 0 is cell 80: the character is '!' + 80 = 'q' and the attribute 0x11 +
            // 80 = 0x61. Characters repeat after 90 cells, attributes after 238.
            pokeByte(segment, cellOffset(row, column), patternChar(row, column));
            pokeByte(segment, uint16_t(cellOffset(row, column) + 1), patternAttr(row, column));
        }
}

std::vector<uint8_t> ScreenTest::screenBytes(uint16_t segment) {
    std::vector<uint8_t> bytes(SCREEN_BYTES);
    copyFromMemory(bytes.data(), segment, 0, SCREEN_BYTES);
    return bytes;
}

uint8_t ScreenTest::charAt(uint8_t row, uint8_t column, uint16_t segment) {
    return peekByte(segment, cellOffset(row, column));
}

uint8_t ScreenTest::attrAt(uint8_t row, uint8_t column, uint16_t segment) {
    return peekByte(segment, uint16_t(cellOffset(row, column) + 1));
}

std::string ScreenTest::textAt(uint8_t row, uint8_t first, uint8_t last) {
    std::string text;
    // The counter is an int because a uint8_t could not pass a last column of 255.
    for (int c = first; c <= last; c++) text += char(charAt(row, uint8_t(c)));
    return text;
}

uint16_t ScreenTest::cursorWord() { return peekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS); }

size_t ScreenTest::retraceStartsSince(size_t from) const {
    size_t starts = 0;
    // Starts false, so a log that opens in the middle of a retrace does not count it: set, clear,
    // set, set gives 1.
    bool sawClear = false;
    for (size_t i = from; i < pc.m.portLog.size(); i++) {
        const PortAccess& access = pc.m.portLog[i];
        // Other ports and writes are skipped without touching sawClear, so they do not break up a
        // pair of reads.
        if (access.port != PORT_CGA_STATUS || access.write) continue;
        bool retrace = access.value & CGA_STATUS_RETRACE;
        if (retrace && sawClear) starts++;
        sawClear = !retrace;
    }
    return starts;
}

size_t ScreenTest::retraceReadsSince(size_t from) const {
    size_t reads = 0;
    for (size_t i = from; i < pc.m.portLog.size(); i++)
        if (pc.m.portLog[i].port == PORT_CGA_STATUS && !pc.m.portLog[i].write) reads++;
    return reads;
}
