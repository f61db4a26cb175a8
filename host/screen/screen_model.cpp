#include "host/screen/screen_model.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace host {

namespace {

// The default colours are kept as such, so the terminal shows its own.
Color colorOf(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return {};
    if (VTERM_COLOR_IS_INDEXED(&c)) return Color::indexed(c.indexed.idx);
    return Color::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// libvterm's rectangle, within the grid: libvterm 0.1.4 can hand one that
// lies partly or wholly off the screen (see keepCursorOnScreen); what is
// left may be empty.
Rect rectOf(const VTermRect& r, int rows, int cols) {
    return {std::clamp(r.start_row, 0, rows), std::clamp(r.end_row, 0, rows), std::clamp(r.start_col, 0, cols),
            std::clamp(r.end_col, 0, cols)};
}

// libvterm decodes the old five- and six-byte forms too, and hands on C1
// controls written in UTF-8 as glyphs; what lies beyond Unicode, a surrogate
// or a control cannot be drawn on a terminal (a C1 control is acted on).
char32_t unicodeOrReplacement(uint32_t c) {
    bool control = (c > 0 && c < 0x20) || (c >= 0x7F && c < 0xA0);
    return c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) || control ? U'\uFFFD' : char32_t(c);
}

}  // namespace

// libvterm's state layer calls these with the model as its user pointer.
struct ModelCallbacks {
    static ScreenModel& of(void* user) { return *static_cast<ScreenModel*>(user); }

    // What an erase or a scroll leaves: blanks in the pen's background, as
    // xterm's erase does.
    static Cell blank(const ScreenModel& m) {
        Style s;
        s.bg = m.pen_.bg;
        return blankCell(s);
    }

    static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        ScreenModel& m = of(user);
        m.lastGlyphWidth_ = info->width;
        // libvterm can place a glyph left of column 0 (a replacement
        // character for a malformed byte, combined with a cell before the
        // first); the grid has no cell there.
        if (pos.row < 0 || pos.row >= m.rows() || pos.col < 0 || pos.col >= m.cols()) return 1;
        Cell& at = m.grid_.row(pos.row)[pos.col];
        if (info->width == 1 && at.width == 1 && info->chars[1] == 0) {
            // One narrow character over a narrow one, by far the most common
            // case, cuts no wide character.
            at.chars[0] = unicodeOrReplacement(info->chars[0]);
            std::fill(at.chars + 1, at.chars + MAX_CHARS_PER_CELL, 0);
            at.style = m.pen_;
            m.damage(pos.row, pos.col, pos.col + 1);
            return 1;
        }
        Cell cell;
        for (int i = 0; i < MAX_CHARS_PER_CELL; ++i) {
            cell.chars[i] = unicodeOrReplacement(info->chars[i]);
            if (info->chars[i] == 0) break;
        }
        // A glyph of negative width (a C1 control) covers one column here.
        cell.width = static_cast<uint8_t>(info->width < 0 ? 1 : info->width);
        cell.style = m.pen_;
        m.grid_.put(pos.row, pos.col, cell);
        m.damage(pos.row, pos.col - 1, pos.col + info->width + 1);
        return 1;
    }

    static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
        ScreenModel& m = of(user);
        m.cursor_.row = pos.row;
        m.cursor_.col = pos.col;
        m.cursor_.visible = visible != 0;
        return 1;
    }

    static int scrollrect(VTermRect rect, int downward, int rightward, void* user) {
        ScreenModel& m = of(user);
        Rect area = rectOf(rect, m.rows(), m.cols());
        if (area.top >= area.bottom || area.left >= area.right) return 1;
        m.grid_.scroll(area, downward, rightward, blank(m));
        if (rightward == 0 && area.top == 0 && area.bottom == m.rows() && area.left == 0 && area.right == m.cols())
            m.damage_.scrolled += downward;
        for (int r = area.top; r < area.bottom; ++r) m.damage(r, area.left - 1, area.right + 1);
        return 1;
    }

    static int erase(VTermRect rect, int, void* user) {
        ScreenModel& m = of(user);
        Rect area = rectOf(rect, m.rows(), m.cols());
        if (area.top >= area.bottom || area.left >= area.right) return 1;
        m.grid_.fill(area, blank(m));
        for (int r = area.top; r < area.bottom; ++r) m.damage(r, area.left - 1, area.right + 1);
        return 1;
    }

    // libvterm starts a new pen only when the terminal is reset, which
    // turns off mouse reports as xterm's reset does (libvterm 0.1.4 keeps
    // them, unseen by its callbacks).
    static int initpen(void* user) {
        of(user).pen_ = Style{};
        of(user).mouse_ = MouseTracking::Off;
        return 1;
    }

    static int setpenattr(VTermAttr attr, VTermValue* val, void* user) {
        Style& pen = of(user).pen_;
        switch (attr) {
            case VTERM_ATTR_BOLD: pen.bold = val->boolean != 0; break;
            case VTERM_ATTR_UNDERLINE: pen.underline = static_cast<Underline>(std::clamp(val->number, 0, 3)); break;
            case VTERM_ATTR_ITALIC: pen.italic = val->boolean != 0; break;
            case VTERM_ATTR_BLINK: pen.blink = val->boolean != 0; break;
            case VTERM_ATTR_REVERSE: pen.reverse = val->boolean != 0; break;
            case VTERM_ATTR_STRIKE: pen.strike = val->boolean != 0; break;
            case VTERM_ATTR_FOREGROUND: pen.fg = colorOf(val->color); break;
            case VTERM_ATTR_BACKGROUND: pen.bg = colorOf(val->color); break;
            default: break;
        }
        return 1;
    }

    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        ScreenModel& m = of(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE: m.cursor_.visible = val->boolean != 0; break;
            case VTERM_PROP_CURSORBLINK: m.cursor_.blink = val->boolean != 0; break;
            case VTERM_PROP_CURSORSHAPE:
                m.cursor_.shape = val->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                                  : val->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                                   : CursorShape::Block;
                break;
            case VTERM_PROP_TITLE: m.title_ = val->string ? val->string : ""; break;
            case VTERM_PROP_MOUSE:
                m.mouse_ = val->number == VTERM_PROP_MOUSE_CLICK  ? MouseTracking::Click
                           : val->number == VTERM_PROP_MOUSE_DRAG ? MouseTracking::Drag
                           : val->number == VTERM_PROP_MOUSE_MOVE ? MouseTracking::Move
                                                                  : MouseTracking::Off;
                break;
            case VTERM_PROP_ALTSCREEN: m.switchScreen(val->boolean != 0); break;
            case VTERM_PROP_REVERSE: m.reverseVideo_ = val->boolean != 0; break;
            default: break;
        }
        return 1;
    }

    static int bell(void* user) {
        ++of(user).bells_;
        return 1;
    }

    static int resize(int rows, int cols, VTermPos* delta, void* user) {
        ScreenModel& m = of(user);
        // A shrinking screen keeps the cursor's row, as xterm does: the
        // rows above it go.
        int drop = std::max(0, m.cursor_.row - rows + 1);
        m.grid_.resize(rows, cols, drop);
        if (m.altScreen_) m.savedMain_.resize(rows, cols, 0);
        delta->row = -drop;
        m.damageAll();
        return 1;
    }

    static void output(const char* s, size_t len, void* user) {
        ScreenModel& m = of(user);
        (m.probing_ ? m.probe_ : m.replies_).append(s, len);
    }
};

namespace {

const VTermStateCallbacks stateCallbacks = {
    ModelCallbacks::putglyph,
    ModelCallbacks::movecursor,
    ModelCallbacks::scrollrect,
    nullptr,
    ModelCallbacks::erase,
    ModelCallbacks::initpen,
    ModelCallbacks::setpenattr,
    ModelCallbacks::settermprop,
    ModelCallbacks::bell,
    ModelCallbacks::resize,
    nullptr,
};

}  // namespace

bool Damage::any() const {
    return std::any_of(rows.begin(), rows.end(), [](const Span& s) { return !s.empty(); });
}

Damage fullDamage(int rows, int cols) {
    Damage d;
    d.rows.assign(static_cast<size_t>(rows), Span{0, cols});
    return d;
}

// Damage gathered over several writes; a change of size makes all of it
// damaged, as the rows no longer line up.
void mergeDamage(Damage& into, const Damage& more, int cols) {
    if (into.rows.size() != more.rows.size()) {
        into = fullDamage(static_cast<int>(more.rows.size()), cols);
        return;
    }
    into.scrolled += more.scrolled;
    for (size_t r = 0; r < more.rows.size(); ++r) {
        const Span& m = more.rows[r];
        if (m.empty()) continue;
        Span& s = into.rows[r];
        s = s.empty() ? m : Span{std::min(s.begin, m.begin), std::max(s.end, m.end)};
    }
}

ScreenModel::ScreenModel(int rows, int cols) : grid_(rows, cols), damage_(fullDamage(rows, cols)) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, ModelCallbacks::output, this);
    state_ = vterm_obtain_state(vt_);
    vterm_state_set_callbacks(state_, &stateCallbacks, this);
    vterm_state_reset(state_, 1);
    // The mouse encoding is read from a report at a column past 94, where
    // the X10 and UTF-8 forms differ; the model's pointer is never used
    // otherwise.
    probing_ = true;
    vterm_mouse_move(vt_, 0, 200, VTERM_MOD_NONE);
    probing_ = false;
    probe_.clear();
}

ScreenModel::~ScreenModel() { vterm_free(vt_); }

namespace {

// The longest string held back whole; a title is far shorter.
constexpr size_t STRING_HELD_MAX = 4096;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of a UTF-8 sequence its first byte announces; 1 for others.
size_t sequenceLength(char first) {
    auto b = static_cast<unsigned char>(first);
    return b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// How many bytes at the end begin a UTF-8 character that is not complete.
size_t incompleteTail(std::string_view bytes) {
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        char c = bytes[bytes.size() - back];
        if (isContinuation(c)) continue;
        return sequenceLength(c) > back ? back : 0;
    }
    return 0;
}

}  // namespace

// Feeds libvterm in pieces cut where the guard found a sequence it mishandles,
// so each piece can be set right before the next goes in.
void ScreenModel::write(std::string_view bytes) {
    bytes = guardSequences(guard_, bytes, guarded_, cuts_);
    // A string left open last time comes first; no cut lies within one.
    size_t held = heldString_.size();
    if (held > 0) {
        joined_.assign(heldString_).append(bytes);
        heldString_.clear();
        for (GuardCutAt& cut : cuts_) cut.at += held;
        bytes = joined_;
    }
    size_t end = bytes.size();
    bool cutString = false;
    if (guard_.inString()) {
        size_t start = guard_.stringOpenedHere ? guard_.stringOpenedAt + held : 0;
        if (end - start <= STRING_HELD_MAX) {
            heldString_.assign(bytes.substr(start));
            end = start;
        } else {
            cutString = true;
        }
    }
    size_t from = 0;
    for (const GuardCutAt& cut : cuts_) {
        feed(bytes.substr(from, cut.at - from));
        from = cut.at;
        switch (cut.kind) {
            case GuardCut::BeforeRepeat:
                // libvterm repeats the last glyph by stepping its width: of
                // no width (none yet, or a zero-width one) it never gets
                // there. CAN ends the sequence with no effect.
                if (lastGlyphWidth_ <= 0) {
                    feed("\x18");
                    ++from;
                }
                break;
            case GuardCut::BeforeAlignment: {
                // The screen filled with "E" leaves the glyph a repeat takes
                // as it was.
                int width = lastGlyphWidth_;
                feed(bytes.substr(from, 1));
                ++from;
                lastGlyphWidth_ = width;
                break;
            }
            case GuardCut::AfterCursorRestore:
            case GuardCut::BeforeTabStop: keepCursorOnScreen(); break;
        }
    }
    if (cutString) {
        // Longer than any title: what came is taken, ended in the same
        // write, and the rest left out.
        std::string ended(bytes.substr(from, end - from));  // bytes may be joined_ itself
        ended.push_back('\x07');
        feed(ended);
        guard_.discarding = true;
    } else {
        feed(bytes.substr(from, end - from));
    }
    keepCursorOnScreen();
    syncCursor();
}

void ScreenModel::keepCursorOnScreen() {
    // A cursor saved on a larger screen comes back past the end of this one,
    // and a glyph of negative width that got through steps it left of the
    // first column; there libvterm writes outside its tables (a tab stop
    // set or cleared). On the screen's edge instead, as xterm puts it.
    VTermPos at;
    vterm_state_get_cursorpos(state_, &at);
    if (at.row >= 0 && at.row < rows() && at.col >= 0 && at.col < cols()) return;
    moveCursorTo(std::clamp(at.row, 0, rows() - 1), std::clamp(at.col, 0, cols() - 1));
}

void ScreenModel::syncCursor() {
    // Leaving the alternate screen, libvterm 0.1.4 reports the restored
    // cursor where it was saved, past the end of a screen made smaller
    // since, while its own stays on the screen: its own is the one to show.
    VTermPos at;
    vterm_state_get_cursorpos(state_, &at);
    cursor_.row = at.row;
    cursor_.col = at.col;
}

void ScreenModel::feed(std::string_view bytes) {
    // libvterm 0.1.4 takes a character split between two writes for two
    // broken ones, and reads from a pty split anywhere: a character's start
    // waits here for its end.
    if (!heldUtf8_.empty()) {
        size_t missing = sequenceLength(heldUtf8_[0]) - heldUtf8_.size();
        size_t taken = 0;
        while (taken < missing && taken < bytes.size() && isContinuation(bytes[taken])) ++taken;
        heldUtf8_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (taken < missing && bytes.empty()) return;
        input(heldUtf8_);
        heldUtf8_.clear();
    }
    size_t held = incompleteTail(bytes);
    input(bytes.substr(0, bytes.size() - held));
    heldUtf8_.assign(bytes.substr(bytes.size() - held));
}

// libvterm passes over the protocol's pop and set (a leader it does not
// know) and has no fallback for them: the requests are read here, and each
// is carried out once libvterm has taken what came before it, on the screen
// that left and with its answer after the replies owed before it.
void ScreenModel::input(std::string_view bytes) {
    while (!bytes.empty()) {
        std::optional<KeyboardRequest> request;
        size_t n = scanProgramOutput(keyboard_, bytes, request);
        vterm_input_write(vt_, bytes.data(), n);
        bytes.remove_prefix(n);
        if (request) applyKeyboardRequest(keyboard_, *request, altScreen_, replies_);
    }
}

void ScreenModel::moveCursorTo(int row, int col) {
    char cup[32];
    int n = std::snprintf(cup, sizeof cup, "\x1b[%d;%dH", row + 1, col + 1);
    vterm_input_write(vt_, cup, static_cast<size_t>(n));
    keyboard_.scan = OutputScan::Ground;  // a sequence of the program's under way ended in libvterm too
}

void ScreenModel::resize(int rows, int cols) {
    if (rows == this->rows() && cols == this->cols()) return;
    vterm_set_size(vt_, rows, cols);
    // libvterm keeps the scroll region's top and left margin through a
    // resize: past the end of a smaller screen they make the region upside
    // down, and its next scroll moves a negative number of lines. As xterm
    // and tmux do, a resize makes the whole screen the region (which puts
    // the cursor home) and the cursor stays where the resize left it. A
    // sequence or string of the program's that is under way is cut off.
    static constexpr std::string_view WHOLE_SCREEN = "\x18\x1b[r\x1b[s";
    const Cursor at = cursor_;
    vterm_input_write(vt_, WHOLE_SCREEN.data(), WHOLE_SCREEN.size());
    heldString_.clear();
    if (guard_.state != VtermGuard::State::Ground) guard_.discarding = true;
    moveCursorTo(at.row, at.col);
    syncCursor();
}

TerminalModes ScreenModel::modes() const {
    // libvterm keeps these modes to itself; what it sends for a key, a
    // paste, a focus change and a mouse report shows them.
    auto probe = [this](auto send) {
        probing_ = true;
        probe_.clear();
        send();
        probing_ = false;
        return probe_;
    };
    TerminalModes m;
    m.mouse = mouse_;
    m.cursorKeys = probe([&] { vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); }) == "\x1bOA";
    m.keypad = probe([&] { vterm_keyboard_key(vt_, VTERM_KEY_KP_0, VTERM_MOD_NONE); }) == "\x1bOp";
    m.bracketedPaste = !probe([&] { vterm_keyboard_start_paste(vt_); }).empty();
    m.focusEvents = !probe([&] { vterm_state_focus_in(state_); }).empty();
    m.kittyFlags = programKittyFlags(keyboard_, altScreen_);
    std::string report = probe([&] { vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE); });
    if (report.rfind("\x1b[<", 0) == 0) m.mouseEncoding = MouseEncoding::Sgr;
    else if (report.rfind("\x1b[M", 0) == 0)
        m.mouseEncoding = report.size() > 6 ? MouseEncoding::Utf8 : MouseEncoding::X10;
    else if (report.rfind("\x1b[", 0) == 0) m.mouseEncoding = MouseEncoding::Urxvt;
    return m;
}

Damage ScreenModel::takeDamage() {
    Damage taken = std::move(damage_);
    damage_.rows.assign(static_cast<size_t>(rows()), Span{});
    damage_.scrolled = 0;
    return taken;
}

void ScreenModel::takeDamage(Damage& into) {
    mergeDamage(into, damage_, cols());
    std::fill(damage_.rows.begin(), damage_.rows.end(), Span{});
    damage_.scrolled = 0;
}

std::string ScreenModel::takeReplies() { return std::exchange(replies_, {}); }

int ScreenModel::takeBells() { return std::exchange(bells_, 0); }

void ScreenModel::damageAll() { damage_ = fullDamage(rows(), cols()); }

void ScreenModel::switchScreen(bool alternate) {
    if (alternate == altScreen_) return;
    altScreen_ = alternate;
    if (alternate) {
        savedMain_ = grid_;
        // libvterm erases the alternate screen after switching to it.
    } else {
        grid_ = std::move(savedMain_);
        savedMain_ = ScreenGrid{};
    }
    damageAll();
}

}  // namespace host
