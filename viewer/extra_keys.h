// The keys the viewer acts on beyond its first ones, as the keyboard BIOS
// hands them out (scan code high, character low). Keys that share a scan
// code (Tab and Shift+Tab, n and N, f and Ctrl+F) are told apart by their
// character.
#pragma once
#include <cstdint>

#include "platform/scan_codes.h"

namespace viewer {

constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t SCAN_TAB = 0x0F;
constexpr uint8_t SCAN_F = 0x21;
constexpr uint8_t SCAN_N = 0x31;
constexpr uint8_t SCAN_F2 = 0x3C;
constexpr uint8_t SCAN_F3 = 0x3D;
constexpr uint8_t SCAN_F5 = 0x3F;
constexpr uint8_t SCAN_SHIFT_F3 = platform::SCAN_SHIFT_F1 + 2;
constexpr uint8_t SCAN_CTRL_LEFT = 0x73;
constexpr uint8_t SCAN_CTRL_RIGHT = 0x74;
// An enhanced keyboard's BIOS gives these for Alt with the grey arrows.
constexpr uint8_t SCAN_ALT_LEFT = 0x9B;
constexpr uint8_t SCAN_ALT_RIGHT = 0x9D;

constexpr char CHAR_TAB = 0x09;
constexpr char CHAR_CTRL_F = 0x06;

constexpr char characterOf(uint16_t key) { return char(key & 0xFF); }

}  // namespace viewer
