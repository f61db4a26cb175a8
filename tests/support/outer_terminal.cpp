/*
 * Plays the terminal around the program under test: bytes written to it pass through feed, which
 * handles the kitty sequences itself and gives the rest to libvterm. libvterm calls back with
 * replies, titles, selections, unknown sequences and changed cells, and these fill the answers and
 * the link table. The state getters partly work by sending libvterm a query and catching its
 * answer, for which the asking_ flag diverts output. Replies meant for the program collect until
 * takeReplies is called.
 */
#include "tests/support/outer_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "unicode/utf8.h"

namespace host::test {

// GoogleTest finds this by its name and namespace and uses it to show a state when a comparison
// fails. The clipboard is not among the things printed.
void PrintTo(const OuterState& s, std::ostream* os) {
    *os << "cursor " << s.cursorRow << "," << s.cursorCol << (s.cursorVisible ? " visible" : " hidden") << " style "
        << s.cursorStyle << (s.altScreen ? " alt-screen" : " main-screen") << " mouse " << s.mouse << "/"
        << s.mouseEncoding << (s.bracketedPaste ? " paste" : "") << (s.focusEvents ? " focus" : "")
        << (s.reverseVideo ? " reverse" : "") << (s.keypad ? " keypad" : "")
        << (s.modifyOtherKeys ? " modifyOtherKeys" : "") << " kitty-depth " << s.kittyDepth << " title '" << s.title
        << "'\n";
    // A blank row prints as a bare bar: find_last_not_of gives npos, and npos + 1 is 0.
    for (const std::string& row : s.text) *os << "|" << row.substr(0, row.find_last_not_of(' ') + 1) << "\n";
}

// Meant for cells made by cells(), whose colours are already RGB; libvterm takes an indexed colour
// and an RGB one as different even when they look the same.
bool OuterCell::operator==(const OuterCell& o) const {
    return ch == o.ch && vterm_color_is_equal(&fg, &o.fg) && vterm_color_is_equal(&bg, &o.bg);
}

OuterTerminal::OuterTerminal(int rows, int cols, Replies replies) : replies_(replies) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, output, this);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer and not a copy; the same holds for the two tables
    // below.
    static const VTermScreenCallbacks callbacks = {.damage = damage,
                                                   .moverect = moverect,
                                                   .movecursor = nullptr,
                                                   .settermprop = settermprop,
                                                   .bell = nullptr,
                                                   .resize = nullptr,
                                                   .sb_pushline = nullptr,
                                                   .sb_popline = nullptr,
                                                   .sb_clear = nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Damage cell by cell, as each is written: what is written while a link
    // is open is the link's.
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_CELL);
    cellLinks_.resize(size_t(rows) * size_t(cols));
    static const VTermStateFallbacks fallbacks = {
        .control = nullptr, .csi = csi, .osc = osc, .dcs = nullptr, .apc = nullptr, .pm = nullptr, .sos = nullptr};
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
    static const VTermSelectionCallbacks selection = {.set = selectionSet, .query = nullptr};
    // libvterm decodes the base64 of a clipboard sequence into this buffer and hands it on in
    // fragments.
    vterm_state_set_selection_callbacks(vterm_obtain_state(vt_), &selection, this, selectionBuffer_,
                                        sizeof selectionBuffer_);
    // Without this libvterm has no second buffer for the alternate screen.
    vterm_screen_enable_altscreen(screen_, 1);
    // The screen has to be reset once before use. The callbacks and the link table are ready by
    // then.
    vterm_screen_reset(screen_, 1);
}

// Frees the screen and state layers too, as they belong to the VTerm.
OuterTerminal::~OuterTerminal() { vterm_free(vt_); }

void OuterTerminal::write(std::string_view bytes) { feed(bytes); }

// Links are not kept across a resize.
void OuterTerminal::resize(int rows, int cols) {
    // Sized before libvterm is told, so that callbacks raised by the resize find the table in its
    // new size.
    cellLinks_.assign(size_t(rows) * size_t(cols), "");
    vterm_set_size(vt_, rows, cols);
}

// Hands the replies over and empties the store, so a reply is seen once.
std::string OuterTerminal::takeReplies() { return std::exchange(answers_, {}); }

// libvterm does not know the kitty keyboard protocol's sequences
// (CSI ? u, CSI > flags u, CSI < u, CSI = flags u): they are taken out here
// and answered or counted as a terminal that speaks it would. xterm's
// modifyOtherKeys, which libvterm passes over too, is noted.
void OuterTerminal::feed(std::string_view bytes) {
    // A sequence may be split between writes. After "ESC [ > 1" nothing is fed; a following "u"
    // completes it, giving depth 1 and flags 1.
    pending_ += bytes;
    size_t done = 0, unfinished = std::string::npos;
    for (size_t at; (at = pending_.find("\x1b[", done)) != std::string::npos;) {
        // Past the "ESC [" the scan looks for the final byte, which lies in 0x40-0x7E; parameters
        // and intermediates are below that.
        size_t end = at + 2;
        while (end < pending_.size() && (pending_[end] < 0x40 || pending_[end] > 0x7E)) end++;
        if (end >= pending_.size()) {
            unfinished = at;
            break;
        }
        std::string_view seq(pending_.data() + at, end + 1 - at);
        if (seq == "\x1b[>4;2m") modifyOtherKeys_ = true;
        if (seq == "\x1b[>4m") modifyOtherKeys_ = false;
        char kind = seq[2];
        if (seq == "\x1b[?1049l") {
            // libvterm's saved cursor holds the cursor's style too, which
            // xterm's does not: leaving the alternate screen keeps the style.
            vterm_input_write(vt_, pending_.data(), at);
            std::string style = "\x1b[" + std::to_string(cursorStyle()) + " q";
            vterm_input_write(vt_, seq.data(), seq.size());
            vterm_input_write(vt_, style.data(), style.size());
            // Erasing ends the life of what seq points at, so it comes after the last use of seq.
            pending_.erase(0, end + 1);
            done = 0;
            continue;
        }
        // Anything else stays in pending_ for libvterm, and the search goes on behind it.
        if (seq.back() != 'u' || (kind != '?' && kind != '>' && kind != '<' && kind != '=')) {
            done = end + 1;
            continue;
        }
        // Earlier output is fed first to keep the order; the kitty sequence itself is then erased
        // and never reaches libvterm.
        vterm_input_write(vt_, pending_.data(), at);
        if (kind == '?' && replies_ == Replies::Kitty) answers_ += "\x1b[?" + std::to_string(kittyFlags_) + "u";
        if (kind == '>') {
            kittyDepth_++;
            // The number starts at the fourth character: "ESC [ > 5 u" gives 5, and a missing
            // number gives 0.
            kittyFlags_ = std::atoi(std::string(seq.substr(3)).c_str());
        }
        // The depth stops at 0 when there are more pops than pushes.
        if (kind == '<' && kittyDepth_ > 0) kittyDepth_--;
        if (kittyDepth_ == 0) kittyFlags_ = 0;
        pending_.erase(0, end + 1);
        done = 0;
    }
    // A lone ESC at the end may be the first half of "ESC [", so it waits for the next write.
    if (unfinished == std::string::npos && !pending_.empty() && pending_.back() == '\x1b')
        unfinished = pending_.size() - 1;
    size_t fed = unfinished == std::string::npos ? pending_.size() : unfinished;
    vterm_input_write(vt_, pending_.data(), fed);
    pending_.erase(0, fed);
}

int OuterTerminal::rows() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    return rows;
}

int OuterTerminal::cols() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    return cols;
}

VTermScreenCell OuterTerminal::cell(int r, int c) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, {r, c}, &cell);
    return cell;
}

// Takes the first code point of a cell, so combining marks are left out. A position in the
// returned bytes is not a column once the row holds wide or non-ASCII characters.
std::string OuterTerminal::row(int r) const {
    std::string text;
    for (int c = 0; c < cols(); c++) {
        VTermScreenCell one = cell(r, c);
        if (one.chars[0] == uint32_t(-1)) continue;  // the right half of a wide character
        unicode::appendUtf8(text, char32_t(one.chars[0] ? one.chars[0] : ' '));
    }
    return text;
}

std::string OuterTerminal::screenText() const {
    std::string all;
    for (int r = 0; r < rows(); r++) all += row(r) + "\n";
    return all;
}

int OuterTerminal::rowWith(std::string_view text) const {
    for (int r = 0; r < rows(); r++)
        if (row(r).find(text) != std::string::npos) return r;
    return -1;
}

// Trailing blanks are cut from the screen's row but not from `text`, so a text ending in a blank
// is never found. An empty text finds the first blank row. -1 means no match.
int OuterTerminal::rowEqualTo(std::string_view text) const {
    for (int r = 0; r < rows(); r++) {
        std::string line = row(r);
        if (line.substr(0, line.find_last_not_of(' ') + 1) == text) return r;
    }
    return -1;
}

// Row by row: the cell at r, c is at index r * cols() + c.
std::vector<OuterCell> OuterTerminal::cells() const {
    std::vector<OuterCell> all;
    for (int r = 0; r < rows(); r++)
        for (int c = 0; c < cols(); c++) {
            VTermScreenCell one = cell(r, c);
            OuterCell o;
            o.ch = one.chars[0] ? one.chars[0] : ' ';  // an erased cell shows as a blank
            o.fg = one.fg;
            o.bg = one.bg;
            // Default and palette colours become RGB, so that cells compare by the colour shown
            // and not by how it was set.
            vterm_screen_convert_color_to_rgb(screen_, &o.fg);
            vterm_screen_convert_color_to_rgb(screen_, &o.bg);
            // The right half of a wide character is shown in the left
            // half's colours, whatever libvterm keeps there.
            if (o.ch == uint32_t(-1)) {
                o.fg = all.back().fg;
                o.bg = all.back().bg;
            }
            all.push_back(o);
        }
    return all;
}

// True when the row carries on a line that wrapped from the row above.
bool OuterTerminal::continued(int r) const {
    return vterm_state_get_lineinfo(vterm_obtain_state(vt_), r)->continuation != 0;
}

int OuterTerminal::cursorRow() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int OuterTerminal::cursorCol() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

// Several of these values are asked of libvterm as a program would ask, which leaves the collected
// replies untouched.
OuterState OuterTerminal::state() const {
    OuterState s;
    for (int r = 0; r < rows(); r++) s.text.push_back(row(r));
    s.cursorRow = cursorRow();
    s.cursorCol = cursorCol();
    s.cursorVisible = modeOn(25);
    s.cursorStyle = cursorStyle();
    s.altScreen = modeOn(1047);
    // With none of the modes on, the field keeps its initial value; if several answered as set,
    // the last in the list would win. The encodings work the same way.
    for (int mode : {1000, 1002, 1003})
        if (modeOn(mode)) s.mouse = mode;
    for (int mode : {1005, 1006, 1015})
        if (modeOn(mode)) s.mouseEncoding = mode;
    s.bracketedPaste = modeOn(2004);
    s.focusEvents = modeOn(1004);
    s.reverseVideo = modeOn(5);
    // In application keypad mode the 0 key sends ESC O p; otherwise it sends a plain "0".
    s.keypad = keypadKey(VTERM_KEY_KP_0) == "\x1bOp";
    s.modifyOtherKeys = modifyOtherKeys_;
    s.kittyDepth = kittyDepth_;
    s.title = title_;
    s.clipboard = clipboard_;
    return s;
}

// Asks with DECRQM. For mode 25 the answer "ESC [ ? 25 ; 1 $ y" means set; a 2 (reset) or 0 (not
// known) in place of the 1 gives false.
bool OuterTerminal::modeOn(int mode) const {
    return ask("\x1b[?" + std::to_string(mode) + "$p") == "\x1b[?" + std::to_string(mode) + ";1$y";
}

int OuterTerminal::cursorStyle() const {
    // DECRQSS answers DCS 1 $ r Ps SP q ST.
    std::string answer = ask("\x1bP$q q\x1b\\");
    // The prefix is five characters long, so atoi starts at the style number and stops at the
    // blank: "2 q" gives 2. Any other answer gives 0.
    return answer.rfind("\x1bP1$r", 0) == 0 ? std::atoi(answer.c_str() + 5) : 0;
}

std::string OuterTerminal::keypadKey(VTermKey key) const {
    asked_.clear();
    asking_ = true;
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
    asking_ = false;
    return asked_;
}

// libvterm answers through output() before vterm_input_write returns, so asked_ is complete here.
// The query does not cut into a half-written CSI sequence, because feed() holds those back.
std::string OuterTerminal::ask(std::string_view query) const {
    asked_.clear();
    asking_ = true;
    vterm_input_write(vt_, query.data(), query.size());
    asking_ = false;
    return asked_;
}

void OuterTerminal::output(const char* s, size_t len, void* user) {
    OuterTerminal& t = of(user);
    // Answers to our own questions are kept apart and are collected even with Replies::None;
    // without a question that setting drops the output.
    if (t.asking_) t.asked_.append(s, len);
    else if (t.replies_ != Replies::None) t.answers_.append(s, len);
}

int OuterTerminal::settermprop(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_TITLE) {
        // In pieces, as they come.
        OuterTerminal& t = of(user);
        // A title may come in several fragments, and the first of them starts it afresh.
        if (val->string.initial) t.title_.clear();
        t.title_.append(val->string.str, val->string.len);
    }
    return 1;
}

// xterm's colour reply: OSC command ; [index ;] rgb:RRRR/GGGG/BBBB ST.
std::string OuterTerminal::colorReply(int command, int index) const {
    VTermState* state = vterm_obtain_state(vt_);
    VTermColor fg, bg, color;
    vterm_state_get_default_colors(state, &fg, &bg);
    // Command 4 asks for a palette entry, 10 for the default foreground and 11 for the background;
    // index counts for command 4 alone.
    if (command == 4) vterm_state_get_palette_color(state, index, &color);
    else color = command == 10 ? fg : bg;
    vterm_state_convert_color_to_rgb(state, &color);
    char text[64];
    // Each 8-bit part is written twice to make the 16-bit form: 0x1F becomes 1f1f and 0xFF becomes
    // ffff.
    std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", color.rgb.red, color.rgb.red, color.rgb.green,
                  color.rgb.green, color.rgb.blue, color.rgb.blue);
    std::string reply = "\x1b]" + std::to_string(command) + ";";
    if (command == 4) reply += std::to_string(index) + ";";
    return reply + text + "\x1b\\";
}

// Links, and colour queries: "10;?", "11;?" and "4;n;?" pairs, each
// answered apart.
int OuterTerminal::osc(int command, VTermStringFragment frag, void* user) {
    OuterTerminal& t = of(user);
    // Returning 0 tells libvterm that the command was not handled here.
    if (command != 4 && command != 8 && command != 10 && command != 11) return 0;
    if (frag.initial) t.oscSoFar_.clear();
    t.oscSoFar_.append(frag.str, frag.len);
    if (command == 8) {
        // The text is "parameters;target", and what follows the first semicolon is the link:
        // "id=a;x" opens x. A bare ";" leaves an empty link, which closes the open one.
        if (frag.final) t.link_ = t.oscSoFar_.substr(std::min(t.oscSoFar_.size(), t.oscSoFar_.find(';') + 1));
        return 1;
    }
    if (!frag.final || t.replies_ == Replies::None) return 1;
    std::vector<std::string> fields;
    // Splits at semicolons: "1;?;2;?" gives four fields. After the last semicolon the length runs
    // past the end, and substr cuts it there.
    for (size_t at = 0;; at = t.oscSoFar_.find(';', at) + 1) {
        fields.push_back(t.oscSoFar_.substr(at, t.oscSoFar_.find(';', at) - at));
        if (t.oscSoFar_.find(';', at) == std::string::npos) break;
    }
    if (command == 4) {
        // Steps through index and value pairs. A value other than "?" would set a colour and gets
        // no answer; a lone last field is passed over.
        for (size_t i = 0; i + 1 < fields.size(); i += 2)
            if (fields[i + 1] == "?") t.answers_ += t.colorReply(4, std::atoi(fields[i].c_str()));
    } else if (fields[0] == "?") {
        t.answers_ += t.colorReply(command, 0);
    }
    return 1;
}

int OuterTerminal::csi(const char* leader, const long args[], int argc, const char*, char command, void* user) {
    OuterTerminal& t = of(user);
    // Takes just the plain CSI 16 t, the query for a character cell's size; the answer gives
    // height, then width: 18 by 9 pixels.
    if (command != 't' || (leader && leader[0]) || argc < 1 || CSI_ARG(args[0]) != 16) return 0;
    if (t.replies_ != Replies::None) t.answers_ += "\x1b[6;18;9t";
    return 1;
}

// A character written is damage of its one or two cells; a larger area is
// an erase (blanks, no link) or the screen shown again (links kept).
int OuterTerminal::damage(VTermRect rect, void* user) {
    OuterTerminal& t = of(user);
    bool written = rect.end_row - rect.start_row == 1 && rect.end_col - rect.start_col <= 2;
    for (int r = rect.start_row; r < rect.end_row; r++)
        for (int c = rect.start_col; c < rect.end_col; c++) {
            VTermScreenCell cell = t.cell(r, c);
            bool blank = cell.chars[0] == 0 || cell.chars[0] == ' ';
            // Row 2, column 5 of an 80-column screen is entry 165.
            size_t at = size_t(r * t.cols() + c);
            if (at >= t.cellLinks_.size()) continue;  // in a resize, before the new size
            std::string& link = t.cellLinks_[at];
            // A blank loses its link even when written while a link is open. Other characters take
            // the open link if just written, and keep theirs when a larger area is redrawn.
            if (blank) link.clear();
            else if (written) link = t.link_;
        }
    return 1;
}

int OuterTerminal::moverect(VTermRect dest, VTermRect src, void* user) {
    OuterTerminal& t = of(user);
    // Source and destination overlap when the screen scrolls, so the old table is read while a
    // copy is filled. Scrolling an 80-column screen up one row takes entry 80 to entry 0.
    std::vector<std::string> moved = t.cellLinks_;
    for (int r = 0; r < dest.end_row - dest.start_row; r++)
        for (int c = 0; c < dest.end_col - dest.start_col; c++) {
            size_t to = size_t((dest.start_row + r) * t.cols() + dest.start_col + c);
            size_t from = size_t((src.start_row + r) * t.cols() + src.start_col + c);
            if (to < moved.size() && from < moved.size()) moved[to] = t.cellLinks_[from];
        }
    t.cellLinks_ = std::move(moved);
    // Non-zero says the move was dealt with; otherwise libvterm would report the destination as
    // damage.
    return 1;
}

// The position must lie on the screen, as the index is not checked.
std::string OuterTerminal::linkAt(int r, int c) const { return cellLinks_[size_t(r * cols() + c)]; }

// The mask is ignored, so whichever selection is set ends up in the same clipboard text.
int OuterTerminal::selectionSet(VTermSelectionMask, VTermStringFragment frag, void* user) {
    OuterTerminal& t = of(user);
    if (frag.initial) t.clipboardSoFar_.clear();
    t.clipboardSoFar_.append(frag.str, frag.len);
    // The clipboard changes when the last fragment has come, so a half-received text is never seen
    // in state().
    if (frag.final) t.clipboard_ = std::move(t.clipboardSoFar_);
    return 1;
}

}  // namespace host::test
