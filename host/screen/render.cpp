#include "host/screen/render.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "unicode/utf8.h"

namespace host {

namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// Appends without a temporary string; rendering runs for every frame.
void number(std::string& out, int n) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// "ESC [ n X", with n left out when it is 1.
void csi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) number(out, n);
    out += final;
}

// A DEC private mode, the switches the hosted program sets, set (h) or
// reset (l).
void decMode(std::string& out, int mode, bool on) {
    out += "\x1b[?";
    number(out, mode);
    out += on ? 'h' : 'l';
}

// A cell the terminal may show in any way, as after half of a wide
// character was overwritten; it differs from every cell of a frame.
Cell unknownCell() {
    Cell c;
    c.width = 0xFF;
    return c;
}

// A direct colour's three numbers, in the separator of its form.
void rgbParams(std::string& p, const Color& c, char separator) {
    number(p, c.red);
    p += separator;
    number(p, c.green);
    p += separator;
    number(p, c.blue);
}

// The shortest SGR form of a colour: the 16 by their own numbers, which every
// terminal takes, the 256 and direct colours by xterm's.
void colorParams(std::string& p, const Color& c, bool fg) {
    if (!p.empty()) p += ';';
    switch (c.kind) {
        case Color::Kind::Default: p += fg ? "39" : "49"; return;
        case Color::Kind::Indexed:
            if (c.index < 8) number(p, (fg ? 30 : 40) + c.index);
            else if (c.index < 16) number(p, (fg ? 90 : 100) + c.index - 8);
            else {
                p += fg ? "38;5;" : "48;5;";
                number(p, c.index);
            }
            return;
        case Color::Kind::Rgb:
            p += fg ? "38;2;" : "48;2;";
            rgbParams(p, c, ';');
            return;
    }
}

// An attribute only when it changes, to keep the bytes a frame costs down.
void flagParam(std::string& p, bool from, bool to, const char* on, const char* off) {
    if (from == to) return;
    if (!p.empty()) p += ';';
    p += to ? on : off;
}

// The styles in the colon form that terminals with them read; elsewhere
// ECMA-48's double underline, and a plain one for the rest.
const char* underlineParam(Underline u, bool styled) {
    switch (u) {
        case Underline::None: return "24";
        case Underline::Single: return "4";
        case Underline::Double: return styled ? "4:2" : "21";
        case Underline::Curly: return styled ? "4:3" : "4";
        case Underline::Dotted: return styled ? "4:4" : "4";
        case Underline::Dashed: return styled ? "4:5" : "4";
    }
    return "24";
}

// SGR 58 in the colon forms of ITU T.416, which every terminal that has an
// underline colour reads.
void underlineColorParams(std::string& p, const Color& c) {
    if (!p.empty()) p += ';';
    switch (c.kind) {
        case Color::Kind::Default: p += "59"; return;
        case Color::Kind::Indexed:
            p += "58:5:";
            number(p, c.index);
            return;
        case Color::Kind::Rgb:
            p += "58:2::";
            rgbParams(p, c, ':');
            return;
    }
}

// SGR 22 ends bold and faint alike: turning one off puts back the other.
void intensityParams(std::string& p, const Style& from, const Style& to) {
    if ((from.bold && !to.bold) || (from.dim && !to.dim)) {
        if (!p.empty()) p += ';';
        p += "22";
        if (to.bold) p += ";1";
        if (to.dim) p += ";2";
        return;
    }
    flagParam(p, from.bold, to.bold, "1", "22");
    flagParam(p, from.dim, to.dim, "2", "22");
}

// The SGR parameters that take the pen from `from` to `to` on a terminal
// with `features`.
std::string penChanges(const Style& from, const Style& to, const OuterFeatures& features) {
    std::string p;
    intensityParams(p, from, to);
    flagParam(p, from.italic, to.italic, "3", "23");
    const char* underline = underlineParam(to.underline, features.styledUnderlines);
    if (underline != underlineParam(from.underline, features.styledUnderlines)) {
        if (!p.empty()) p += ';';
        p += underline;
    }
    if (features.styledUnderlines && from.underlineColor != to.underlineColor)
        underlineColorParams(p, to.underlineColor);
    flagParam(p, from.blink, to.blink, "5", "25");
    flagParam(p, from.reverse, to.reverse, "7", "27");
    if (features.conceal) flagParam(p, from.conceal, to.conceal, "8", "28");
    flagParam(p, from.strike, to.strike, "9", "29");
    if (from.fg != to.fg) colorParams(p, to.fg, true);
    if (from.bg != to.bg) colorParams(p, to.bg, false);
    return p;
}

// Terminals keep a bounded number of a sequence's parameters (libvterm 16,
// tmux 24) and drop the rest: a pen of many changes goes out in several
// SGRs, each attribute whole in one (38;2;R;G;B and 58:2::R:G:B alike).
constexpr int SGR_ARGUMENTS_MAX = 16;

void appendSgr(std::string& out, std::string_view params) {
    std::vector<std::string_view> tokens;
    for (size_t at = 0;;) {
        size_t end = params.find(';', at);
        tokens.push_back(params.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    std::string sequence;
    int held = 0;
    for (size_t i = 0; i < tokens.size();) {
        // One attribute: a colour of the semicolon form takes its arguments
        // along.
        size_t parts = 1;
        if ((tokens[i] == "38" || tokens[i] == "48") && i + 1 < tokens.size())
            parts = tokens[i + 1] == "5" ? 3 : tokens[i + 1] == "2" ? 5 : 1;
        parts = std::min(parts, tokens.size() - i);
        int arguments = int(parts);
        for (size_t k = i; k < i + parts; k++) arguments += int(std::count(tokens[k].begin(), tokens[k].end(), ':'));
        if (held > 0 && held + arguments > SGR_ARGUMENTS_MAX) {
            out += "\x1b[" + sequence + "m";
            sequence.clear();
            held = 0;
        }
        for (size_t k = i; k < i + parts; k++) {
            if (!sequence.empty()) sequence += ';';
            sequence += tokens[k];
        }
        held += arguments;
        i += parts;
    }
    out += "\x1b[" + sequence + "m";
}

// Moves the terminal's pen to `to` from what it holds, or from a reset where
// that is shorter.
void setPen(OuterScreen& s, const Style& to, std::string& out) {
    if (s.pen == to) return;
    std::string changes = penChanges(s.pen, to, s.features);
    std::string fromReset = penChanges(Style{}, to, s.features);
    // What the terminal cannot show needs no change of its own.
    if (changes.empty()) {
        s.pen = to;
        return;
    }
    if (fromReset.size() + 2 <= changes.size()) appendSgr(out, fromReset.empty() ? std::string("0") : "0;" + fromReset);
    else appendSgr(out, changes);
    s.pen = to;
}

// Opens the link of number `to` in the frame's table, or closes the one
// open for 0.
void setLink(OuterScreen& s, const Frame& next, uint16_t to, std::string& out) {
    if (!next.links) to = 0;
    if (s.link == to) return;
    linkSequence(to ? &next.links->at(to) : nullptr, out);
    s.link = to;
}

// Moves the terminal's cursor by the shortest of the absolute and the
// relative forms.
void moveTo(OuterScreen& s, int row, int col, std::string& out) {
    if (s.atRow == row && s.atCol == col) return;
    std::string best = "\x1b[";
    if (row != 0 || col != 0) number(best, row + 1);
    if (col != 0) {
        best += ';';
        number(best, col + 1);
    }
    best += 'H';
    if (s.atRow >= 0 && s.atCol >= 0) {
        std::string rel;
        int fromCol = s.atCol;
        if (fromCol >= s.cols || col == 0) {
            if (col != 0 || fromCol != 0) rel += '\r';
            fromCol = 0;
        }
        if (row == s.atRow + 1) rel += '\n';
        else if (row > s.atRow) csi(rel, row - s.atRow, 'B');
        else if (row < s.atRow) csi(rel, s.atRow - row, 'A');
        if (col > fromCol) csi(rel, col - fromCol, 'C');
        else if (col < fromCol) csi(rel, fromCol - col, 'D');
        if (rel.size() < best.size()) best = rel;
    }
    out += best;
    s.atRow = row;
    s.atCol = col;
}

// A blank that an erase to the end of the line can draw: only its
// background differs from the default pen.
bool erasable(const Cell& c) {
    Style plain;
    plain.bg = c.style.bg;
    return c.width == 1 && c.chars[0] == U' ' && c.chars[1] == 0 && c.link == 0 && c.style == plain;
}

void drawCell(OuterScreen& s, const Frame& next, Cell* have, const Cell* want, int c, std::string& out) {
    setPen(s, want[c].style, out);
    setLink(s, next, want[c].link, out);
    if (want[c].width == 0) {
        // A right half without its left: the terminal can show a blank.
        out += ' ';
        have[c] = want[c];
        s.atCol = std::min(c + 1, s.cols);
        return;
    }
    int width = want[c].width == 2 ? 2 : 1;
    if (want[c].style.conceal && !s.features.conceal) {
        out.append(size_t(width), ' ');
    } else {
        for (char32_t ch : want[c].chars) {
            if (ch == 0) break;
            if (ch < 0x80) out += static_cast<char>(ch);
            else unicode::appendUtf8(out, ch);
        }
    }
    // Half of a wide character overwritten: what the terminal leaves of
    // the other half is its own choice.
    if (have[c].width == 2 && width == 1 && c + 1 < s.cols) have[c + 1] = unknownCell();
    if (width == 2 && c + 2 < s.cols && have[c + 1].width == 2) have[c + 2] = unknownCell();
    for (int i = 0; i < width && c + i < s.cols; ++i) have[c + i] = want[c + i];
    s.atCol = std::min(c + width, s.cols);
}

// Plain ASCII cells in the pen, cheaper rewritten than stepped over.
bool cheapToRewrite(const OuterScreen& s, const Cell* want, int from, int to) {
    if (to - from > 3 || (s.pen.conceal && !s.features.conceal)) return false;
    for (int c = from; c < to; ++c)
        if (want[c].width != 1 || want[c].chars[0] >= 0x80 || want[c].chars[1] != 0 || want[c].style != s.pen ||
            want[c].link != s.link)
            return false;
    return true;
}

// What an erase from column c to the end of row r leaves of the rows'
// joins: xterm and libvterm unjoin the row below from it; tmux only on an
// erase of the whole line, which unjoins the row from the one above too.
void erasedToEnd(OuterScreen& s, int r, int c) {
    if (r + 1 < s.rows) {
        uint8_t& below = s.joined[at(r + 1)];
        below = c == 0 || below == JOIN_NO ? JOIN_NO : JOIN_UNKNOWN;
    }
    if (c == 0 && s.joined[at(r)] == JOIN_YES) s.joined[at(r)] = JOIN_UNKNOWN;
}

// Sends only the cells of a row that differ from what the terminal shows,
// erasing a changed run of blanks at its end in one go.
void drawRow(OuterScreen& s, const Frame& next, int r, const Cell* want, std::string& out) {
    Cell* have = &s.cells[at(r) * at(s.cols)];
    // Rows the terminal shows were copied from frames, so a row unchanged
    // is usually the same bytes; bytes that differ are compared cell by cell.
    if (std::memcmp(have, want, at(s.cols) * sizeof(Cell)) == 0) return;
    int blankFrom = s.cols;
    while (blankFrom > 0 && erasable(want[blankFrom - 1]) && want[blankFrom - 1] == want[s.cols - 1]) --blankFrom;
    int c = 0;
    while (c < s.cols) {
        if (want[c] == have[c]) {
            ++c;
            continue;
        }
        if (want[c].width == 0 && c > 0 && want[c - 1].width == 2) --c;  // a right half is drawn with its left
        if (c >= blankFrom) {
            int changed = 0;
            for (int i = c; i < s.cols; ++i) changed += want[i] == have[i] ? 0 : 1;
            if (changed > 3) {
                moveTo(s, r, c, out);
                setPen(s, want[c].style, out);
                setLink(s, next, 0, out);
                out += "\x1b[K";
                std::fill(have + c, have + s.cols, want[c]);
                erasedToEnd(s, r, c);
                break;
            }
        }
        if (s.atRow == r && s.atCol < c && cheapToRewrite(s, want, s.atCol, c)) {
            for (int i = s.atCol; i < c; ++i) out += static_cast<char>(want[i].chars[0]);
            s.atCol = c;
        }
        moveTo(s, r, c, out);
        drawCell(s, next, have, want, c, out);
        c = s.atCol;
    }
}

// Rows of `shown` that equal the frame's when shifted up by `by` rows.
int rowsMatching(const Frame& next, const OuterScreen& shown, int by) {
    int matching = 0;
    for (int r = 0; r < next.rows; ++r) {
        int from = r + by;
        if (from < 0 || from >= shown.rows) continue;
        const Cell* have = &shown.cells[at(from) * at(shown.cols)];
        matching += std::equal(have, have + shown.cols, next.lines[at(r)]) ? 1 : 0;
    }
    return matching;
}

// Scrolls the outer terminal as the screen scrolled, where that leaves more
// rows in place than drawing them again; the rows it brings in are blank.
void scroll(const Frame& next, OuterScreen& s, int up, std::string& out) {
    if (up == 0 || std::abs(up) >= s.rows) return;
    if (rowsMatching(next, s, up) <= rowsMatching(next, s, 0) + 1) return;
    setPen(s, Style{}, out);
    csi(out, std::abs(up), up > 0 ? 'S' : 'T');
    auto rowAt = [&](int r) { return s.cells.begin() + static_cast<std::ptrdiff_t>(at(r) * at(s.cols)); };
    auto joinAt = [&](int r) { return s.joined.begin() + r; };
    if (up > 0) {
        std::copy(rowAt(up), s.cells.end(), rowAt(0));
        std::fill(rowAt(s.rows - up), s.cells.end(), Cell{});
        std::copy(joinAt(up), s.joined.end(), joinAt(0));
        std::fill(joinAt(s.rows - up), s.joined.end(), JOIN_NO);
    } else {
        std::copy_backward(rowAt(0), rowAt(s.rows + up), s.cells.end());
        std::fill(rowAt(0), rowAt(-up), Cell{});
        std::copy_backward(joinAt(0), joinAt(s.rows + up), s.joined.end());
        std::fill(joinAt(0), joinAt(-up), JOIN_NO);
    }
}

bool wantsJoin(const Frame& next, int r) { return at(r) < next.continued.size() && next.continued[at(r)] != 0; }

// Row r + 1 no longer goes on from row r: the whole of row r is erased,
// which every terminal takes as the end of the join, and drawn again.
void unjoin(OuterScreen& s, const Frame& next, int r, std::string& out) {
    moveTo(s, r, 0, out);
    setPen(s, Style{}, out);
    setLink(s, next, 0, out);
    out += "\x1b[K";
    Cell* have = &s.cells[at(r) * at(s.cols)];
    std::fill(have, have + s.cols, Cell{});
    erasedToEnd(s, r, 0);
}

// Row r goes on from row r - 1: the last character of the row above is
// written again and the first of row r after it, so that the terminal's
// own wrap joins them. No SGR may come between (libvterm takes any CSI as
// the end of a pending wrap): the first is written in the pen and link of
// the last, as a blank where they differ, and drawn again after.
void join(const Frame& next, OuterScreen& s, int r, std::string& out) {
    const Cell* above = next.lines[at(r - 1)];
    const Cell* below = next.lines[at(r)];
    Cell* haveAbove = &s.cells[at(r - 1) * at(s.cols)];
    Cell* haveBelow = &s.cells[at(r) * at(s.cols)];
    int last = s.cols - 1;
    if (above[last].width == 0 && last > 0 && above[last - 1].width == 2) --last;
    moveTo(s, r - 1, last, out);
    drawCell(s, next, haveAbove, above, last, out);
    Cell first[2] = {below[0], below[1]};
    bool sameLook = below[0].style == s.pen && below[0].link == s.link;
    if (!sameLook) {
        first[0] = blankCell(s.pen);
        first[0].link = s.link;
        first[1] = first[0];
    }
    s.atRow = r;
    drawCell(s, next, haveBelow, first, 0, out);
    if (!sameLook) {
        moveTo(s, r, 0, out);
        drawCell(s, next, haveBelow, below, 0, out);
    }
    s.joined[at(r)] = JOIN_YES;
}

// The mouse modes the hosted program asked for; before the terminal's state is
// known the defaults are sent too, so nothing left from before stays on.
void mouseModes(const OuterModes& from, const OuterModes& to, bool known, std::string& out) {
    static constexpr int TRACKING[] = {0, 1000, 1002, 1003};
    static constexpr int ENCODING[] = {0, 1005, 1006, 1015};
    auto tracking = [](MouseTracking m) { return TRACKING[static_cast<int>(m)]; };
    auto encoding = [](MouseEncoding e) { return ENCODING[static_cast<int>(e)]; };
    if (!known || from.mouseEncoding != to.mouseEncoding) {
        if (known && from.mouseEncoding != MouseEncoding::X10) decMode(out, encoding(from.mouseEncoding), false);
        if (!known && to.mouseEncoding == MouseEncoding::X10) decMode(out, 1006, false);
        if (to.mouseEncoding != MouseEncoding::X10) decMode(out, encoding(to.mouseEncoding), true);
    }
    if (!known || from.mouse != to.mouse) {
        if (known && from.mouse != MouseTracking::Off) decMode(out, tracking(from.mouse), false);
        if (!known && to.mouse == MouseTracking::Off) decMode(out, 1000, false);
        if (to.mouse != MouseTracking::Off) decMode(out, tracking(to.mouse), true);
    }
}

// The terminal's modes brought to the hosted program's, sending only changes
// once the terminal's are known.
void modes(const OuterModes& from, const OuterModes& to, bool known, std::string& out) {
    mouseModes(from, to, known, out);
    if (!known || from.bracketedPaste != to.bracketedPaste) decMode(out, 2004, to.bracketedPaste);
    if (!known || from.focusEvents != to.focusEvents) decMode(out, 1004, to.focusEvents);
    if (!known || from.reverseVideo != to.reverseVideo) decMode(out, 5, to.reverseVideo);
    if (!known || from.keypad != to.keypad) out += to.keypad ? "\x1b=" : "\x1b>";
    if (!known || from.modifyOtherKeys != to.modifyOtherKeys) out += to.modifyOtherKeys ? "\x1b[>4;2m" : "\x1b[>4m";
}

// The cursor's shape and visibility as the hosted program set them.
void cursorStyle(const Cursor& from, const Cursor& to, bool known, std::string& out) {
    if (!known || from.shape != to.shape || from.blink != to.blink) {
        // A blinking block is what libvterm starts with and what it makes
        // of a request for the terminal's default: sent as that request, so
        // the user's own cursor stays until the program asks for another.
        int shape = to.shape == CursorShape::Block ? 1 : to.shape == CursorShape::Underline ? 3 : 5;
        if (!to.blink) ++shape;
        out += "\x1b[";
        number(out, shape == 1 ? 0 : shape);
        out += " q";
    }
    if (!known || from.visible != to.visible) decMode(out, 25, to.visible);
}

// The title without controls, which would end it early or reach the
// terminal as commands.
void title(std::string_view text, std::string& out) {
    out += "\x1b]2;";
    printableUtf8(text, out);
    out += '\x07';
}

}  // namespace

Frame frameOf(const ScreenModel& model) {
    Frame f;
    f.rows = model.rows();
    f.cols = model.cols();
    f.lines.reserve(at(f.rows));
    f.continued.resize(at(f.rows));
    for (int r = 0; r < f.rows; ++r) {
        f.lines.push_back(model.row(r));
        f.continued[at(r)] = model.continued(r) ? 1 : 0;
    }
    f.cursor = model.cursor();
    TerminalModes m = model.modes();
    f.modes = {m.mouse, m.mouseEncoding, m.bracketedPaste, m.focusEvents, model.reverseVideo(), m.keypad};
    f.title = model.title();
    f.links = &model.links();
    return f;
}

void render(const Frame& next, OuterScreen& shown, std::string& out) {
    bool statusKnown = shown.drawn;
    uint32_t linkGeneration = next.links ? next.links->generation() : shown.linkGeneration;
    bool contentKnown =
        shown.drawn && shown.rows == next.rows && shown.cols == next.cols && shown.linkGeneration == linkGeneration;
    shown.linkGeneration = linkGeneration;
    if (!contentKnown) {
        shown.rows = next.rows;
        shown.cols = next.cols;
        shown.cells.assign(at(next.rows) * at(next.cols), Cell{});
        shown.pen = Style{};
        // Scrolls and line feeds are sent for the whole screen: no margins.
        out += "\x1b[0m\x1b[r\x1b[H\x1b[2J";
        shown.atRow = 0;
        shown.atCol = 0;
        shown.joined.assign(at(next.rows), JOIN_NO);
    }
    if (contentKnown && next.damage) scroll(next, shown, next.damage->scrolled, out);
    // Rows in order: a row's erases may undo the join below it, which is
    // made again once that row is drawn.
    for (int r = 0; r < next.rows; ++r) {
        bool unjoined = r + 1 < next.rows && !wantsJoin(next, r + 1) && shown.joined[at(r + 1)] != JOIN_NO;
        if (unjoined) unjoin(shown, next, r, out);
        bool undamaged =
            contentKnown && next.damage && at(r) < next.damage->rows.size() && next.damage->rows[at(r)].empty();
        if (unjoined || !undamaged) drawRow(shown, next, r, next.lines[at(r)], out);
        if (r > 0 && next.cols > 1 && wantsJoin(next, r) && shown.joined[at(r)] != JOIN_YES) join(next, shown, r, out);
    }
    setLink(shown, next, 0, out);
    modes(shown.modes, next.modes, statusKnown, out);
    shown.modes = next.modes;
    if ((statusKnown && shown.title != next.title) || (!statusKnown && !next.title.empty())) {
        title(next.title, out);
        shown.title = next.title;
    }
    cursorStyle(shown.cursor, next.cursor, statusKnown, out);
    // A cursor past the edge would be stopped there by the terminal, and
    // moves counted from where it was sent would go astray.
    moveTo(shown, std::clamp(next.cursor.row, 0, std::max(0, next.rows - 1)),
           std::clamp(next.cursor.col, 0, std::max(0, next.cols - 1)), out);
    shown.cursor = next.cursor;
    shown.drawn = true;
}

void redrawAll(OuterScreen& shown) { shown.drawn = false; }

// Hands the terminal back with its default modes, pen and cursor, whatever
// the hosted program left set.
void leave(OuterScreen& shown, std::string& out) {
    out += "\x1b[0m";
    modes(shown.modes, OuterModes{}, shown.drawn, out);
    out += "\x1b[0 q";
    decMode(out, 25, true);
    shown = OuterScreen{};
}

void clipboardWrite(const ClipboardWrite& write, std::string& out) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out += "\x1b]52;";
    out += write.targets;
    out += ';';
    const std::string& t = write.text;
    for (size_t i = 0; i < t.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(t[i])) << 16;
        if (i + 1 < t.size()) group |= uint32_t(uint8_t(t[i + 1])) << 8;
        if (i + 2 < t.size()) group |= uint8_t(t[i + 2]);
        out += DIGITS[group >> 18];
        out += DIGITS[(group >> 12) & 63];
        out += i + 1 < t.size() ? DIGITS[(group >> 6) & 63] : '=';
        out += i + 2 < t.size() ? DIGITS[group & 63] : '=';
    }
    out += "\x1b\\";
}

}  // namespace host
