// A screen position as the video BIOS takes it: row in the high byte,
// column in the low byte, both from 0.
#pragma once
#include <cstdint>

namespace viewer {

using ScreenPos = uint16_t;

// Added to a top-left corner (or taken from a bottom-right one) it moves the
// corner one cell inward on both axes.
constexpr ScreenPos SCREEN_POS_STEP = 0x0101;

constexpr ScreenPos screenPos(uint8_t row, uint8_t column) { return ScreenPos(row << 8 | column); }
constexpr uint8_t posRow(ScreenPos pos) { return uint8_t(pos >> 8); }
constexpr uint8_t posColumn(ScreenPos pos) { return uint8_t(pos); }

}  // namespace viewer
