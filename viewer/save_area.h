// Save areas: the screen cells under a box, row by row from the top, each
// cell as character and attribute, then the cursor position (a ScreenPos)
// at the moment of saving. They live in the program's data segment; the
// viewer's static ones sit in its range there.
#pragma once
#include <cstdint>

#include "program/data_layout.h"

namespace viewer {

// Where an area stands in emulated memory and the largest rectangle it holds.
struct SaveArea {
    uint16_t segment = 0;
    uint16_t offset = 0;
    uint8_t rows = 0;
    uint8_t columns = 0;
};

constexpr uint16_t saveAreaBytes(uint8_t rows, uint8_t columns) { return uint16_t(rows * columns * 2 + 2); }

// The area of `rows` x `columns` cells at `offset` of the running copy's
// data segment.
SaveArea saveAreaAt(uint16_t offset, uint8_t rows, uint8_t columns);

// The viewer's static areas, one for each box that can be on the screen.

constexpr uint8_t WINDOW_ROWS = 11;
constexpr uint8_t WINDOW_COLUMNS = 76;
constexpr uint16_t WINDOW_SAVE_OFFSET = program::SAVE_AREAS_OFFSET;

constexpr uint8_t KEY_USAGE_ROWS = 13;
constexpr uint8_t KEY_USAGE_COLUMNS = 31;
constexpr uint16_t KEY_USAGE_SAVE_OFFSET = 0x1000;

constexpr uint8_t ERROR_BOX_ROWS = 5;
constexpr uint8_t ERROR_BOX_COLUMNS = 26;
constexpr uint16_t ERROR_BOX_SAVE_OFFSET = 0x1400;

static_assert(WINDOW_SAVE_OFFSET + saveAreaBytes(WINDOW_ROWS, WINDOW_COLUMNS) <= KEY_USAGE_SAVE_OFFSET);
static_assert(KEY_USAGE_SAVE_OFFSET + saveAreaBytes(KEY_USAGE_ROWS, KEY_USAGE_COLUMNS) <= ERROR_BOX_SAVE_OFFSET);
static_assert(ERROR_BOX_SAVE_OFFSET + saveAreaBytes(ERROR_BOX_ROWS, ERROR_BOX_COLUMNS) <= program::VIEWER_KEYS_OFFSET);

inline SaveArea windowSaveArea() { return saveAreaAt(WINDOW_SAVE_OFFSET, WINDOW_ROWS, WINDOW_COLUMNS); }
inline SaveArea keyUsageSaveArea() { return saveAreaAt(KEY_USAGE_SAVE_OFFSET, KEY_USAGE_ROWS, KEY_USAGE_COLUMNS); }
inline SaveArea errorBoxSaveArea() { return saveAreaAt(ERROR_BOX_SAVE_OFFSET, ERROR_BOX_ROWS, ERROR_BOX_COLUMNS); }

}  // namespace viewer
