// The keyboard's scan codes and the keystrokes the keyboard BIOS makes of
// them, with the codes of a US keyboard on a PC/AT.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_CTRL = 0x1D;
constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A;
constexpr uint8_t SCAN_RIGHT_SHIFT = 0x36;
constexpr uint8_t SCAN_ALT = 0x38;
constexpr uint8_t SCAN_CAPS_LOCK = 0x3A;
constexpr uint8_t SCAN_NUM_LOCK = 0x45;
constexpr uint8_t SCAN_SCROLL_LOCK = 0x46;
constexpr uint8_t SCAN_INSERT = 0x52;
constexpr uint8_t SCAN_BREAK_BIT = 0x80;

// The keys the viewer acts on.
constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_SLASH = 0x35;  // / and ?
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F7 = 0x41;
constexpr uint8_t SCAN_F8 = 0x42;
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;

// The scan code half (AH) of a keystroke.
constexpr uint8_t scanCodeOf(uint16_t key) { return uint8_t(key >> 8); }

// Toggle states in the shift flags byte, above the four held-key bits.
constexpr uint8_t KBD_SCROLL_LOCK = 0x10;
constexpr uint8_t KBD_NUM_LOCK = 0x20;
constexpr uint8_t KBD_CAPS_LOCK = 0x40;
constexpr uint8_t KBD_INSERT = 0x80;

// The keystroke (AH scan code, AL character) that a make code gives under
// the shift flags, or 0 when the combination gives none. Alt takes
// precedence over Ctrl, Ctrl over Shift.
uint16_t keystrokeFor(uint8_t scanCode, uint8_t shiftFlags);

}  // namespace platform
