// Text areas on the screen through the video BIOS. An area is given by two
// corners (ScreenPos, inclusive); the text goes strictly inside them.
#pragma once
#include <cstdint>

#include "viewer/screen_pos.h"

namespace viewer {

// Places the cursor of page 0.
void setCursor(uint8_t row, uint8_t column);

// Clears the rectangle one cell inside the corners in the textColour.
void clearInterior(ScreenPos topLeft, ScreenPos bottomRight);

// Brings the cursor back into the area strictly inside the corners: past
// the right edge it goes to the first column of the next row, left of the
// area to its first column, above it to its first row; on or below the
// bottom edge the area scrolls up one line (at most once a call).
void keepCursorInArea(ScreenPos topLeft, ScreenPos bottomRight);

// Writes `text` (zero-terminated) at the cursor by BIOS teletype, keeping
// the cursor inside the area strictly inside the corners before every
// character and once after the last. The cells keep their attributes.
void areaWrite(ScreenPos topLeft, ScreenPos bottomRight, const char* text);

}  // namespace viewer
