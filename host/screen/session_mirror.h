// The PC's video buffer as a mirror of the hosted program's screen, both
// ways: the 80x25 part around the cursor copied in (cell by cell as the
// program changes it), and what the PC draws there (the window, the text F1
// leaves) shown over the program's screen until the program draws over it.
#pragma once
#include <array>
#include <vector>

#include "host/screen/pc_cells.h"
#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "platform/controls.h"

namespace host {

struct Mirror {
    MirrorWindow place;
    bool placed = false;
    // What the session last wrote to each cell of the video buffer, as
    // [row * PC_COLS + column]; a cell that differs now was drawn by the PC.
    std::array<PcCell, size_t(PC_ROWS) * PC_COLS> written{};
    // The video buffer and the BIOS cursor as the session last saw them
    // (mirrored in, or shown in a frame).
    std::array<PcCell, size_t(PC_ROWS) * PC_COLS> framed{};  // laid out as the buffer's bytes
    platform::BiosCursor framedCursor;
    // Whether PC-drawn cells stand in the buffer: looked for only when the
    // PC has changed it, or the session has written over what it drew.
    bool pcDrawn = false;
    // The BIOS cursor the session last wrote.
    platform::BiosCursor writtenCursor;
    // Rows of the frame that hold PC-drawn cells, composed here.
    std::vector<std::vector<Cell>> composed;
};

// At the top level: places the mirror around the model's cursor and
// copies the cells `damage` names (all of them when the place moved) into
// the video buffer, with the BIOS cursor in step. A PC-drawn cell the
// program did not draw over stays. With nothing damaged and nothing moved,
// nothing is looked at.
void mirrorModel(Mirror& mirror, const ScreenModel& model, const Damage& damage);
// Whether the PC has drawn anything that is still shown.
bool pcDrawingShown(const Mirror& mirror);
// Notes in `pcDrawn` whether it has, once the PC has changed the buffer.
void notePcDrawing(Mirror& mirror);
// Whether the PC changed the video buffer or the BIOS cursor since the
// session last mirrored into them or composed a frame.
bool pcScreenChanged(const Mirror& mirror);
// The frame: the model's screen with the PC's drawing over it, cut to
// `rows` x `cols`. Inside a window the cursor is the BIOS cursor, shown
// where the PC's screen lies; otherwise the model's.
Frame composeFrame(Mirror& mirror, const ScreenModel& model, int rows, int cols, bool insideWindow);

}  // namespace host
