// The hosted program's screen: its output parsed by libvterm's state layer
// into a grid of cells, with the cursor, the modes the program set, the
// window title, which cells changed since last asked, and the replies the
// terminal owes the program (device attributes, cursor reports).
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys/program_keyboard.h"
#include "host/screen/link_table.h"
#include "host/screen/screen_cell.h"
#include "host/screen/screen_grid.h"

struct VTerm;
struct VTermState;

namespace host {

enum class MouseTracking : uint8_t { Off, Click, Drag, Move };  // 1000, 1002, 1003
enum class MouseEncoding : uint8_t { X10, Utf8, Sgr, Urxvt };   // default, 1005, 1006, 1015

// Modes of the hosted program's terminal that change what the terminal sends
// it: the outer terminal mirrors the mouse, paste and focus ones; the key
// encoder honours cursor keys and keypad.
struct TerminalModes {
    MouseTracking mouse = MouseTracking::Off;
    MouseEncoding mouseEncoding = MouseEncoding::X10;
    bool bracketedPaste = false;  // 2004
    bool focusEvents = false;     // 1004
    bool cursorKeys = false;      // DECCKM: cursor keys send SS3 forms
    bool keypad = false;          // DECKPAM: keypad sends SS3 forms
    int kittyFlags = 0;           // the kitty keyboard flags in force on the screen shown
    bool operator==(const TerminalModes&) const = default;
};

// Cells changed since damage was last taken: a column span for each row.
// `scrolled`: rows the whole screen scrolled up (negative: down) in that
// time, a hint that lets the renderer scroll the outer terminal instead of
// redrawing.
struct Damage {
    std::vector<Span> rows;
    int scrolled = 0;
    bool any() const;
};
// A damage of `rows` rows with every cell of `cols` columns changed.
Damage fullDamage(int rows, int cols);
// Adds `more` to `into`; a row count that differs makes `into` full damage
// of `more`'s size, without a scroll hint.
void mergeDamage(Damage& into, const Damage& more, int cols);

// What the model answers a program that asks after the terminal's colours
// (OSC 10, 11 and 4 with "?") and its size in pixels (CSI 14 t, 16 t): the
// outer terminal's, where it said, else xterm's. Colours are in xterm's
// reply form, "rgb:RRRR/GGGG/BBBB".
struct TerminalLooks {
    std::string foreground = "rgb:0000/0000/0000";
    std::string background = "rgb:ffff/ffff/ffff";
    std::array<std::string, 16> palette;  // empty: xterm's own
    int cellWidth = 0;                    // pixels; 0 when the terminal did not say
    int cellHeight = 0;
};
// xterm's colour `index` of the 256, in its reply form.
std::string xtermColor(int index);

// A write to the clipboard that the program asked for (OSC 52): the
// selections it names ("c", "p", ...) and the text, decoded.
struct ClipboardWrite {
    std::string targets;
    std::string text;
};

class ScreenModel {
public:
    ScreenModel(int rows, int cols);
    ~ScreenModel();
    ScreenModel(const ScreenModel&) = delete;
    ScreenModel& operator=(const ScreenModel&) = delete;

    // Takes the hosted program's output; a character, sequence or string
    // split between writes is carried over.
    void write(std::string_view bytes);
    // New size; contents are kept where they fit and everything is damaged.
    void resize(int rows, int cols);

    int rows() const { return grid_.rows(); }
    int cols() const { return grid_.cols(); }
    // The `cols()` cells of row `r` of the screen shown (main or alternate).
    const Cell* row(int r) const { return grid_.row(r); }
    const Cell& cell(int r, int c) const { return grid_.row(r)[c]; }
    // Whether the program's text wrapped from the row above onto row r, as
    // a terminal keeps it for copying the line whole.
    bool continued(int r) const { return grid_.continued(r); }
    const Cursor& cursor() const { return cursor_; }
    TerminalModes modes() const;
    const std::string& title() const { return title_; }
    // The hyperlinks that cells' `link` numbers stand for.
    const LinkTable& links() const { return links_; }
    bool altScreen() const { return altScreen_; }
    // The whole screen shown in reverse video (DECSCNM), as a visual bell.
    bool reverseVideo() const { return reverseVideo_; }

    // Cells changed since the last call; the damage starts afresh.
    Damage takeDamage();
    // The same, merged into `into` (as mergeDamage does) without a new
    // allocation, for callers that gather damage over many writes.
    void takeDamage(Damage& into);
    // Bytes the terminal sends back to the program (DA and DSR replies),
    // collected since the last call.
    std::string takeReplies();
    // Bells rung since the last call.
    int takeBells();
    // The colours and cell size the model answers queries with.
    void setLooks(const TerminalLooks& looks) { looks_ = looks; }
    // Clipboard writes are kept for takeClipboardWrite only once allowed;
    // a read is never answered.
    void allowClipboardWrites(bool allow) { clipboardAllowed_ = allow; }
    // The last clipboard write since the last call: each replaces the one
    // before, as it would on the clipboard.
    std::optional<ClipboardWrite> takeClipboardWrite();

private:
    friend struct ModelCallbacks;
    friend struct ModelStrings;
    void damage(int r, int begin, int end) {
        Span& s = damage_.rows[static_cast<size_t>(r)];
        if (begin < 0) begin = 0;
        if (end > cols()) end = cols();
        if (s.empty()) {
            s = {begin, end};
        } else {
            if (begin < s.begin) s.begin = begin;
            if (end > s.end) s.end = end;
        }
    }
    void damageAll();
    void takeContinuation();
    void switchScreen(bool alternate);

    VTerm* vt_ = nullptr;
    VTermState* state_ = nullptr;
    ScreenGrid grid_;
    ScreenGrid savedMain_;  // the main screen while the alternate one shows
    bool altScreen_ = false;
    bool reverseVideo_ = false;
    Cursor cursor_;
    Style pen_;
    Color underlineColor_;  // the pen's, underlined or not
    std::string title_;
    Damage damage_;
    std::string replies_;
    // libvterm hands a title on in pieces, as they come: the title is the
    // whole of them once the string ends.
    std::string titleSoFar_;
    int bells_ = 0;
    TerminalLooks looks_;
    LinkTable links_;
    uint16_t link_ = 0;  // the link text written now is part of, as the pen is its style
    // An OSC string that the model reads itself, gathered as it comes, and
    // its command; -1 while none is under way.
    int stringCommand_ = -1;
    std::string stringSoFar_;
    bool clipboardAllowed_ = false;
    std::string clipboardTargets_;
    std::string clipboardSoFar_;
    std::optional<ClipboardWrite> clipboard_;
    char selectionBuffer_[1024] = {};
    MouseTracking mouse_ = MouseTracking::Off;
    ProgramKeyboard keyboard_;
    // Key and paste probes write to the output callback; their bytes are
    // not replies.
    mutable bool probing_ = false;
    mutable std::string probe_;
};

}  // namespace host
