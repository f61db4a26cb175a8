// Framed boxes over the screen: the rectangle under a box and the cursor
// are saved first and put back when the box goes.
#pragma once
#include <cstdint>

#include "viewer/save_area.h"
#include "viewer/screen_pos.h"

namespace viewer {

// Box-character set number in the low byte, frame attribute in the high.
using FrameSpec = uint16_t;

constexpr FrameSpec frameSpec(uint8_t setNumber, uint8_t attribute) { return FrameSpec(attribute << 8 | setNumber); }
constexpr uint8_t frameSetNumber(FrameSpec frame) { return uint8_t(frame); }
constexpr uint8_t frameAttribute(FrameSpec frame) { return uint8_t(frame >> 8); }

// Places in a box-character set.
enum BoxChar : uint8_t {
    BOX_TOP_LEFT,
    BOX_TOP,
    BOX_TOP_RIGHT,
    BOX_SIDE,
    BOX_BOTTOM_LEFT,
    BOX_BOTTOM,
    BOX_BOTTOM_RIGHT,
    BOX_CHARS_PER_SET
};

// Code page 437: single lines; double lines; double top and bottom with
// single sides; single top and bottom with double sides.
constexpr uint8_t BOX_CHAR_SETS[4][BOX_CHARS_PER_SET] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD},
};

// The set a set number draws: 0 and 1 the first; 2 to 4 their own; any
// other number (only a damaged configuration holds one) the first again.
const uint8_t* boxCharSet(uint8_t setNumber);

// Saves the rectangle and the cursor into `save`, blanks the rectangle and
// draws the frame on its outermost rows and columns. The inside is left
// blank in attribute 0x07.
void frameWindow(ScreenPos topLeft, ScreenPos bottomRight, FrameSpec frame, const SaveArea& save);

// frameWindow without the saving: the rectangle blanked and framed.
void drawFrame(ScreenPos topLeft, ScreenPos bottomRight, FrameSpec frame);

// Writes the saved cells back and puts the cursor where it was.
void restoreWindow(ScreenPos topLeft, ScreenPos bottomRight, const SaveArea& save);

}  // namespace viewer
