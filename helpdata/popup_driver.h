// One pop-up from start to end: video and colours, the window placed away
// from the application's cursor, the files opened, the word under that
// cursor looked up, the viewer, and the clean-up.
#pragma once
#include <cstdint>

#include "viewer/screen_pos.h"

namespace helpdata {

constexpr uint16_t POPUP_CURSOR_SHAPE = 0x0007;  // scan lines 0 to 7

// The frame's corners for an application cursor on `cursorRow`: the half
// of the 25-row screen that does not hold it.
viewer::ScreenPos windowTopLeftFor(uint8_t cursorRow);
viewer::ScreenPos windowBottomRightFor(uint8_t cursorRow);

// The highlight for entries of the help index on a colour screen: the text
// colour's foreground and background swapped, blink off, and the
// foreground dropped when it would show the background's own colour.
uint8_t selectAttrFor(uint8_t textColour);

void runPopup();
// Resolves SCREEN_AUTO from the video mode, keeps the application's cursor
// shape and sets the pop-up's own.
void prepareVideo();
void setCursorShape(uint16_t shape);
// The cursor of page 0: row in the high byte, column in the low.
viewer::ScreenPos readCursorPosition();
// Closes what this pop-up opened and deletes the TMP file if it was made.
void closeHelpFiles();

}  // namespace helpdata
