// The PC's text screen and the hosted program's: a PC cell (code page 437
// byte and attribute) as a display cell, a display cell as the nearest PC
// cell, and where the PC's 80x25 screen lies on a terminal of any size.
#pragma once
#include <cstdint>

#include "host/screen/screen_cell.h"

namespace host {

constexpr int PC_ROWS = 25;
constexpr int PC_COLS = 80;

// The PC colours that stand for the terminal's default foreground and
// background, both ways.
constexpr uint8_t PC_DEFAULT_FOREGROUND = 7;
constexpr uint8_t PC_DEFAULT_BACKGROUND = 0;

// Attribute bits: foreground 0-3 (bit 3 the intensity), background 4-6,
// bit 7 blink.
struct PcCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const PcCell&) const = default;
};

// The PC's colour number (0-15) as the terminal's indexed colour: the PC
// counts blue, green, red where ANSI counts red, green, blue.
uint8_t ansiColorOfPc(uint8_t pcColor);

// The cell as the PC shows it: the code page 437 glyph in the PC's colours
// (as the terminal's 16 indexed colours, light grey and black as the
// terminal's default colours), blinking with bit 7.
Cell displayCell(PcCell pc);

// The nearest PC cell: the code page 437 byte of the character or a
// stand-in (a close glyph, or '?'), the nearest of the 16 colours for the
// foreground and of the 8 for the background; reverse swaps them, blink
// sets bit 7, bold brightens the standard colours.
PcCell pcCell(const Cell& cell);

// Where the PC's screen lies on the terminal: its top-left cell, and how
// many of its rows and columns the terminal has.
struct MirrorWindow {
    int top = 0;
    int left = 0;
    int rows = 0;
    int cols = 0;
    bool operator==(const MirrorWindow&) const = default;
};

// The top-left corner when the cursor lies in the PC's 80x25 there;
// otherwise placed so the cursor is as central as the screen allows.
MirrorWindow placeMirror(int screenRows, int screenCols, int cursorRow, int cursorCol);

}  // namespace host
