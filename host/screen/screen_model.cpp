#include "host/screen/screen_model.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/screen/screen_strings.h"

namespace host {

namespace {

Color colorOf(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return {};
    if (VTERM_COLOR_IS_INDEXED(&c)) return Color::indexed(c.indexed.idx);
    return Color::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// libvterm's rectangle, within the grid; what is left may be empty.
Rect rectOf(const VTermRect& r, int rows, int cols) {
    return {std::clamp(r.start_row, 0, rows), std::clamp(r.end_row, 0, rows), std::clamp(r.start_col, 0, cols),
            std::clamp(r.end_col, 0, cols)};
}

// libvterm decodes the old five- and six-byte forms too; what lies beyond
// Unicode, a surrogate or a control cannot be drawn on a terminal.
char32_t unicodeOrReplacement(uint32_t c) {
    bool control = (c > 0 && c < 0x20) || (c >= 0x7F && c < 0xA0);
    return c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) || control ? U'\uFFFD' : char32_t(c);
}

// The longest title kept; the rest of a longer one is left out.
constexpr size_t TITLE_MAX = 4096;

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
        // The grid has no cell off the screen.
        if (pos.row < 0 || pos.row >= m.rows() || pos.col < 0 || pos.col >= m.cols()) return 1;
        Cell& at = m.grid_.row(pos.row)[pos.col];
        if (info->width == 1 && at.width == 1 && info->chars[1] == 0) {
            // One narrow character over a narrow one, by far the most common
            // case, cuts no wide character.
            at.chars[0] = unicodeOrReplacement(info->chars[0]);
            std::fill(at.chars + 1, at.chars + MAX_CHARS_PER_CELL, 0);
            at.style = m.pen_;
            at.link = m.link_;
            m.damage(pos.row, pos.col, pos.col + 1);
            return 1;
        }
        Cell cell;
        for (int i = 0; i < MAX_CHARS_PER_CELL; ++i) {
            cell.chars[i] = unicodeOrReplacement(info->chars[i]);
            if (info->chars[i] == 0) break;
        }
        cell.width = static_cast<uint8_t>(info->width);
        cell.style = m.pen_;
        cell.link = m.link_;
        m.grid_.put(pos.row, pos.col, cell);
        m.damage(pos.row, pos.col - 1, pos.col + info->width + 1);
        return 1;
    }

    // A run of printable ASCII on one row, the bulk of most output.
    static int putascii(const char* bytes, size_t len, VTermPos pos, void* user) {
        ScreenModel& m = of(user);
        int count = static_cast<int>(len);
        if (pos.row < 0 || pos.row >= m.rows() || pos.col < 0 || count > m.cols() - pos.col) return 0;
        Span changed = m.grid_.putAscii(pos.row, pos.col, bytes, count, m.pen_, m.link_);
        m.damage(pos.row, changed.begin, changed.end);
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
    // turns off mouse reports and ends a link without a word to its
    // callbacks.
    static int initpen(void* user) {
        of(user).pen_ = Style{};
        of(user).underlineColor_ = Color{};
        of(user).link_ = 0;
        of(user).mouse_ = MouseTracking::Off;
        return 1;
    }

    // Cells that are not underlined compare equal whatever colour an
    // underline would have had: the pen's colour is kept apart.
    static void underlineWith(ScreenModel& m, Underline u, const Color& color) {
        m.pen_.underline = u;
        m.underlineColor_ = color;
        m.pen_.underlineColor = u == Underline::None ? Color{} : color;
    }

    static int setpenattr(VTermAttr attr, VTermValue* val, void* user) {
        ScreenModel& m = of(user);
        Style& pen = m.pen_;
        switch (attr) {
            case VTERM_ATTR_BOLD: pen.bold = val->boolean != 0; break;
            case VTERM_ATTR_UNDERLINE:
                underlineWith(m, static_cast<Underline>(std::clamp(val->number, 0, int(Underline::Dashed))),
                              m.underlineColor_);
                break;
            case VTERM_ATTR_UNDERLINE_COLOR: underlineWith(m, pen.underline, colorOf(val->color)); break;
            case VTERM_ATTR_DIM: pen.dim = val->boolean != 0; break;
            case VTERM_ATTR_CONCEAL: pen.conceal = val->boolean != 0; break;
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
            case VTERM_PROP_TITLE: takeTitle(m, val->string); break;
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

    static void takeTitle(ScreenModel& m, const VTermStringFragment& piece) {
        if (piece.initial) m.titleSoFar_.clear();
        if (piece.len > 0)
            m.titleSoFar_.append(piece.str, std::min<size_t>(piece.len, TITLE_MAX - m.titleSoFar_.size()));
        if (piece.final) m.title_ = std::exchange(m.titleSoFar_, {});
    }

    static int bell(void* user) {
        ++of(user).bells_;
        return 1;
    }

    static int resize(int rows, int cols, VTermStateFields* fields, void* user) {
        ScreenModel& m = of(user);
        // A shrinking screen keeps the cursor's row, as xterm does: the
        // rows above it go.
        int drop = std::max(0, m.cursor_.row - rows + 1);
        // libvterm keeps its line table from the top: the rows dropped go
        // from it too, so that it stays the grid's.
        if (drop > 0) {
            VTermLineInfo* lines = fields->lineinfos[m.altScreen_ ? 1 : 0];
            std::memmove(lines, lines + drop, sizeof(VTermLineInfo) * size_t(m.rows() - drop));
        }
        m.grid_.resize(rows, cols, drop);
        if (m.altScreen_) m.savedMain_.resize(rows, cols, 0);
        fields->pos.row -= drop;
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
    .putglyph = ModelCallbacks::putglyph,
    .movecursor = ModelCallbacks::movecursor,
    .scrollrect = ModelCallbacks::scrollrect,
    .moverect = nullptr,
    .erase = ModelCallbacks::erase,
    .initpen = ModelCallbacks::initpen,
    .setpenattr = ModelCallbacks::setpenattr,
    .settermprop = ModelCallbacks::settermprop,
    .bell = ModelCallbacks::bell,
    .resize = ModelCallbacks::resize,
    .setlineinfo = nullptr,
    .sb_clear = nullptr,
    .putascii = ModelCallbacks::putascii,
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
    attachModelStrings(*this, state_);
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

// libvterm passes over the protocol's pop and set (a leader it does not
// know) and has no fallback for them: the requests are read here, and each
// is carried out once libvterm has taken what came before it, on the screen
// that left and with its answer after the replies owed before it.
void ScreenModel::write(std::string_view bytes) {
    while (!bytes.empty()) {
        std::optional<KeyboardRequest> request;
        size_t n = scanProgramOutput(keyboard_, bytes, request);
        vterm_input_write(vt_, bytes.data(), n);
        bytes.remove_prefix(n);
        if (request) applyKeyboardRequest(keyboard_, *request, altScreen_, replies_);
    }
    takeContinuation();
}

// libvterm marks a row when text wraps onto it and unmarks it when the row
// above is erased to its end; its table moves with scrolls and switches
// with the screen, so the grid takes it as it stands after each write.
void ScreenModel::takeContinuation() {
    for (int r = 0; r < rows(); ++r) grid_.setContinued(r, vterm_state_get_lineinfo(state_, r)->continuation != 0);
}

void ScreenModel::resize(int rows, int cols) {
    if (rows == this->rows() && cols == this->cols()) return;
    // libvterm makes the whole screen the region and leaves the cursor
    // where the resize put it, as xterm and tmux do.
    vterm_set_size(vt_, rows, cols);
    takeContinuation();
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

std::optional<ClipboardWrite> ScreenModel::takeClipboardWrite() { return std::exchange(clipboard_, std::nullopt); }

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
