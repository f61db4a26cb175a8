// The zoomed window: the frame on the screen's edge and 21 text rows, the
// seven of the line ring on top and the lines after them read ahead from
// the Help file below. F5 zooms and unzooms; the screen under the zoomed
// window (the half window with it) is kept and put back.
#pragma once
#include <cstdint>

#include "viewer/screen_pos.h"

namespace viewer {

constexpr int ZOOM_TEXT_ROWS = 21;

bool zoomed();
void toggleZoom();
// Puts back the half window as it was under the zoomed one; nothing when
// not zoomed.
void unzoom();
// The working corners of the half window, zoomed or not: where the boxes
// over the window are placed.
ScreenPos halfWindowTopLeft();
ScreenPos halfWindowBottomRight();

// drawLines for the zoomed window: the ring's seven lines, then the lines
// after them up to the topic's end, the rows beyond left blank.
void drawZoomedLines();

// The zoomed window's own scrolling: by one line when the cursor is on the
// bottom row and a line follows the last one shown, by 21 for the paging
// keys, and End with the topic's last line on the bottom row.
void zoomedLineDown();
void zoomedPageDown();
void zoomedPageUp();
void zoomedEnd();

}  // namespace viewer
