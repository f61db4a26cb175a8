// The box of the viewer's later keys, opened with F2: in the style and the
// place of the Key Usage box, gone at the next key, which then acts.
#pragma once

#include "viewer/key_usage.h"

namespace viewer {

constexpr int MORE_KEYS_LINE_COUNT = 11;
constexpr int MORE_KEYS_LINE_LENGTH = KEY_USAGE_LINE_LENGTH;  // drawn by the Key Usage box's code
constexpr char MORE_KEYS_LINES[MORE_KEYS_LINE_COUNT][MORE_KEYS_LINE_LENGTH + 1] = {
    "       More keys:            ", " type -Filter the help index ", "  ~   -Search all topics     ",
    "F3/^F -Find in topic         ", "n,F3 N,ShF3 -Next/prior find ", "BkSp  -Back  (Alt/^Left too) ",
    "^Right-Forward (Alt+Right)   ", "F5    -Zoom window           ", "Tab   -Next reference        ",
    "ShTab -Prior reference       ", "      Press any key...       ",
};

// Draws the box unless it is open; returns at once.
void openMoreKeys();
// Puts the screen under the box back when it is open.
void closeMoreKeys();

}  // namespace viewer
