// A booted PC with a program data segment for the viewer's code, a screen
// full of distinct cells and helpers to read it back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"
#include "viewer/screen_buffer.h"

using namespace platform;
using namespace program;
using namespace viewer;

constexpr uint16_t TEST_DATA_SEGMENT = 0x3000;
constexpr uint8_t TEST_TEXT_COLOUR = 0x1E;
constexpr uint16_t SCREEN_BYTES = SCREEN_ROWS * SCREEN_ROW_BYTES;

struct ScreenTest : ::testing::Test {
    BootedPc pc;

    void SetUp() override {
        pc.m.activeDs = TEST_DATA_SEGMENT;
        patchBlock().textColour = TEST_TEXT_COLOUR;
        patchBlock().screenSegment = SCREEN_COLOUR;
    }

    // Every cell different from its neighbours, attributes included.
    static uint8_t patternChar(uint8_t row, uint8_t column) { return uint8_t('!' + (row * 80 + column) % 90); }
    static uint8_t patternAttr(uint8_t row, uint8_t column) { return uint8_t(0x11 + (row * 80 + column) % 0xEE); }
    static void fillScreen() {
        uint16_t segment = currentVideoSegment();
        for (uint8_t row = 0; row < SCREEN_ROWS; row++)
            for (uint8_t column = 0; column < SCREEN_COLUMNS; column++) {
                pokeByte(segment, cellOffset(row, column), patternChar(row, column));
                pokeByte(segment, uint16_t(cellOffset(row, column) + 1), patternAttr(row, column));
            }
    }

    static std::vector<uint8_t> screenBytes(uint16_t segment = currentVideoSegment()) {
        std::vector<uint8_t> bytes(SCREEN_BYTES);
        copyFromMemory(bytes.data(), segment, 0, SCREEN_BYTES);
        return bytes;
    }

    static uint8_t charAt(uint8_t row, uint8_t column, uint16_t segment = currentVideoSegment()) {
        return peekByte(segment, cellOffset(row, column));
    }
    static uint8_t attrAt(uint8_t row, uint8_t column, uint16_t segment = currentVideoSegment()) {
        return peekByte(segment, uint16_t(cellOffset(row, column) + 1));
    }
    // The characters of columns first to last of a row.
    static std::string textAt(uint8_t row, uint8_t first, uint8_t last) {
        std::string text;
        for (int c = first; c <= last; c++) text += char(charAt(row, uint8_t(c)));
        return text;
    }

    // The cursor of page 0 as the BIOS data area holds it (row high, column low).
    static uint16_t cursorWord() { return peekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS); }

    // Reads of the retrace port logged since `from`, and how many retrace
    // starts (a read with the bit clear, then one with it set) they saw.
    size_t retraceStartsSince(size_t from) const {
        size_t starts = 0;
        bool sawClear = false;
        for (size_t i = from; i < pc.m.portLog.size(); i++) {
            const PortAccess& access = pc.m.portLog[i];
            if (access.port != PORT_CGA_STATUS || access.write) continue;
            bool retrace = access.value & CGA_STATUS_RETRACE;
            if (retrace && sawClear) starts++;
            sawClear = !retrace;
        }
        return starts;
    }
    size_t retraceReadsSince(size_t from) const {
        size_t reads = 0;
        for (size_t i = from; i < pc.m.portLog.size(); i++)
            if (pc.m.portLog[i].port == PORT_CGA_STATUS && !pc.m.portLog[i].write) reads++;
        return reads;
    }
};
