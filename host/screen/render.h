// Drawing frames on the outer terminal: the bytes that take it from what it
// shows to the next frame, sending only what changed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/screen/link_table.h"
#include "host/screen/screen_cell.h"
#include "host/screen/screen_model.h"

namespace host {

// The outer terminal's modes: the mouse, paste and focus reporting it is
// asked for, reverse video of the whole screen, and the keypad's mode,
// without which xterm sends the keypad's keys as the main keyboard's
// characters. Cursor-key mode is not sent: both its forms decode alike.
// The session asks for xterm's modifyOtherKeys while the hosted program
// asks for chords told apart and the terminal lacks the kitty protocol.
struct OuterModes {
    MouseTracking mouse = MouseTracking::Off;
    MouseEncoding mouseEncoding = MouseEncoding::X10;
    bool bracketedPaste = false;
    bool focusEvents = false;
    bool reverseVideo = false;
    bool keypad = false;           // DECKPAM
    bool modifyOtherKeys = false;  // xterm's level 2: chords as CSI 27;m;c ~, told apart
    bool operator==(const OuterModes&) const = default;
};

// What should be on the outer terminal. `lines[r]` points at the `cols`
// cells of row r (the session may point rows at cells of its own).
struct Frame {
    int rows = 0;
    int cols = 0;
    std::vector<const Cell*> lines;
    // continued[r]: the text wrapped from row r - 1 onto row r, which the
    // terminal is to wrap too, so that a copy takes the line whole; none
    // when empty.
    std::vector<uint8_t> continued;
    Cursor cursor;
    OuterModes modes;
    std::string_view title;
    // What the cells' link numbers stand for; null when no cell has a link.
    const LinkTable* links = nullptr;
    // Rows that may differ from the previous frame (null: any row may), and
    // the whole-screen scroll since then, sent as a scroll where it pays:
    // the model's damage merged over every write since the last frame.
    const Damage* damage = nullptr;
};

// The model's screen as a frame, with the mouse, paste, focus, reverse
// video and keypad modes the program asked for.
Frame frameOf(const ScreenModel& model);

// What the outer terminal can show beyond what every terminal does; what it
// cannot is drawn as near as it can.
struct OuterFeatures {
    bool styledUnderlines = false;  // 4:2 to 4:5 and an underline colour (58, 59); else a plain underline
    bool conceal = true;            // SGR 8; else concealed text is drawn as blanks
};

constexpr uint8_t JOIN_NO = 0, JOIN_YES = 1, JOIN_UNKNOWN = 2;

// What the outer terminal shows, as far as the renderer has drawn it.
struct OuterScreen {
    OuterFeatures features;
    bool drawn = false;  // false: nothing known; the next frame redraws all
    int rows = 0;
    int cols = 0;
    std::vector<Cell> cells;
    // Whether the terminal wrapped row r - 1 onto row r: JOIN_NO, JOIN_YES,
    // or JOIN_UNKNOWN where terminals differ on what the renderer sent.
    std::vector<uint8_t> joined;
    Cursor cursor;
    OuterModes modes;
    std::string title;
    // Where the terminal's cursor and pen are now, while drawing; col ==
    // cols after the last column (a wrap pending).
    int atRow = -1;
    int atCol = -1;
    Style pen;
    // The link open while drawing; every frame ends with none open, so that
    // nothing else written to the terminal joins it.
    uint16_t link = 0;
    // The link numbers' meaning that the cells were drawn with: when the
    // table gives numbers again, what was drawn with them is drawn anew.
    uint32_t linkGeneration = 0;
};

// Appends to `out` the bytes that make `shown` into `next`, and records
// them in `shown`.
void render(const Frame& next, OuterScreen& shown, std::string& out);
// The next frame is drawn whole (after a resize, at start, or when the
// terminal's content is no longer known).
void redrawAll(OuterScreen& shown);
// Appends the bytes that turn off the modes the renderer turned on and
// leave the pen at its default and the cursor visible in the terminal's own
// shape.
void leave(OuterScreen& shown, std::string& out);
// Appends the OSC 52 that puts `write` on the terminal's clipboard.
void clipboardWrite(const ClipboardWrite& write, std::string& out);

}  // namespace host
