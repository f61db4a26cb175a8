// The Key Usage box: the viewer's keys listed over its window until the
// next key, which then acts as usual.
#pragma once

namespace viewer {

constexpr int KEY_USAGE_LINE_COUNT = 11;
constexpr int KEY_USAGE_LINE_LENGTH = 29;
constexpr char KEY_USAGE_LINES[KEY_USAGE_LINE_COUNT][KEY_USAGE_LINE_LENGTH + 1] = {
    "       Key Usage:            ", " ?    -Show help index       ", "Esc   -Exit (restore screen) ",
    "F1    -Exit (leave screen)   ", "F7    -Prior Help Topic      ", "F8    -Next  Help Topic      ",
    "F10   -Gives you this screen ", "Enter -Gives help on word    ", "Cursor/ Home/ End/ PgUp/Dn   ",
    "                             ", "      Press any key...       ",
};

constexpr unsigned char KEY_USAGE_FRAME_ATTR = 0x70;
constexpr unsigned char KEY_USAGE_TEXT_ATTR = 0x34;

// A box of key lines in the Key Usage box's style and place, over the
// viewer's frame, its screen kept in the Key Usage save area (one such box
// is open at a time).
void drawKeyBox(const char (*lines)[KEY_USAGE_LINE_LENGTH + 1], int count);
// Puts the screen under that box back.
void restoreKeyBox();

// Draws the box unless it is already open; returns at once.
void openKeyUsage();
// Puts the screen under the box back when it is open.
void closeKeyUsage();

}  // namespace viewer
