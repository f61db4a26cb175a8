// Text typed into the status line: the index filter's query and the find
// prompt, shown in place of the status text with the cursor behind them.
#pragma once
#include <cstdint>

namespace viewer {

// Shows "[ label text" padded to the status line's 54 characters, the tail
// of a text too long to fit; with `cursor`, the hardware cursor stands
// behind the text.
void drawPrompt(const char* label, const char* text, bool cursor);

// Edits `text` (of `size` bytes, `length` in use) by one keystroke:
// Backspace takes the last character away, a character from `accepted` is
// added. True when the keystroke was one of these.
bool editText(char* text, uint8_t& length, int size, uint16_t key, bool (*accepted)(char));

// Characters a find or a text search can hold: the printable ASCII ones.
bool isPrintable(char c);

}  // namespace viewer
