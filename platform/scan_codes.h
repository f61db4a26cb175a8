// The keyboard's scan codes and the keystrokes the keyboard BIOS makes of
// them, with the codes of a US keyboard on a PC/AT and the grey keys of an
// enhanced keyboard.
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
// The byte before the make and the break code of a grey key (the cursor
// keys, Home, End, PgUp, PgDn, Ins and Del beside the keypad).
constexpr uint8_t SCAN_PREFIX_GREY = 0xE0;

// The keys the viewer acts on.
constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_SLASH = 0x35;  // / and ?
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F7 = 0x41;
constexpr uint8_t SCAN_F8 = 0x42;
constexpr uint8_t SCAN_F10 = 0x44;
// The codes the keyboard BIOS reports for F1 with Shift, Ctrl or Alt held;
// F2 to F10 follow each in order.
constexpr uint8_t SCAN_SHIFT_F1 = 0x54;
constexpr uint8_t SCAN_CTRL_F1 = 0x5E;
constexpr uint8_t SCAN_ALT_F1 = 0x68;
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

// The character half (AL) of a grey key's keystroke alone or with Shift or Ctrl.
constexpr uint8_t CHAR_GREY_KEY = 0xE0;

// The keystroke (AH scan code, AL character) that a make code gives under
// the shift flags, or 0 when the combination gives none. Alt takes
// precedence over Ctrl, Ctrl over Shift. A grey navigation key (`afterE0`)
// gives its own keystrokes, whatever Shift and Num Lock say; any other key
// ignores the prefix.
uint16_t keystrokeFor(uint8_t scanCode, uint8_t shiftFlags, bool afterE0);

}  // namespace platform
