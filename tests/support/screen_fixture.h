// A booted PC with a program data segment for the viewer's code, a screen
// full of distinct cells and helpers to read it back.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

    void SetUp() override;

    // Every cell different from its neighbours, attributes included.
    static uint8_t patternChar(uint8_t row, uint8_t column) { return uint8_t('!' + (row * 80 + column) % 90); }
    static uint8_t patternAttr(uint8_t row, uint8_t column) { return uint8_t(0x11 + (row * 80 + column) % 0xEE); }
    static void fillScreen();

    static std::vector<uint8_t> screenBytes(uint16_t segment = currentVideoSegment());
    static uint8_t charAt(uint8_t row, uint8_t column, uint16_t segment = currentVideoSegment());
    static uint8_t attrAt(uint8_t row, uint8_t column, uint16_t segment = currentVideoSegment());
    // The characters of columns first to last of a row.
    static std::string textAt(uint8_t row, uint8_t first, uint8_t last);

    // The cursor of page 0 as the BIOS data area holds it (row high, column low).
    static uint16_t cursorWord();

    // Reads of the retrace port logged since `from`, and how many retrace
    // starts (a read with the bit clear, then one with it set) they saw.
    size_t retraceStartsSince(size_t from) const;
    size_t retraceReadsSince(size_t from) const;
};
