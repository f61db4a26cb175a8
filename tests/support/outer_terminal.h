// The terminal a user runs dizerod in, for tests: a libvterm screen that
// takes what is written to it and answers the queries in it as a terminal
// does. Its cells, cursor and modes are read back as the terminal reports
// them when asked (DECRQM, DECRQSS), so that a test compares them with what
// it expects in the terminal's own terms.
#pragma once
#include <vterm.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace host::test {

// The queries the terminal answers: libvterm's (device attributes, cursor
// reports, modes) with its colours (OSC 10, 11, 4) and a cell of 9x18 pixels
// (CSI 16 t) as xterm gives them, those and the kitty keyboard protocol's,
// or none.
enum class Replies : uint8_t { Xterm, Kitty, None };

// What the terminal shows and is set to, as far as a test compares it.
struct OuterState {
    std::vector<std::string> text;  // every row, UTF-8, trailing blanks kept
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = true;
    int cursorStyle = 1;  // as DECSCUSR sets it: 1 blinking block, 2 steady; 3, 4 underline; 5, 6 bar
    bool altScreen = false;
    int mouse = 0;          // the mouse tracking mode on (1000, 1002, 1003), 0 for none
    int mouseEncoding = 0;  // the mouse encoding mode on (1005, 1006, 1015), 0 for X10's
    bool bracketedPaste = false, focusEvents = false;
    bool reverseVideo = false;     // DECSCNM: the whole screen
    bool keypad = false;           // DECKPAM
    bool modifyOtherKeys = false;  // xterm's, at level 2
    int kittyDepth = 0;            // kitty keyboard flags pushed and not yet popped
    std::string title;
    std::string clipboard;  // the text last written to the clipboard (OSC 52), decoded
    bool operator==(const OuterState&) const = default;
};
// NOLINTNEXTLINE(readability-identifier-naming): gtest's name
void PrintTo(const OuterState& s, std::ostream* os);

// One cell's character and colours as the terminal holds them, the colours
// as RGB.
struct OuterCell {
    uint32_t ch = 0;
    VTermColor fg{}, bg{};
    bool operator==(const OuterCell& o) const;
};

class OuterTerminal {
public:
    OuterTerminal(int rows, int cols, Replies replies = Replies::Xterm);
    ~OuterTerminal();
    OuterTerminal(const OuterTerminal&) = delete;
    OuterTerminal& operator=(const OuterTerminal&) = delete;

    // Bytes as the program in the terminal writes them; a sequence split
    // between writes is carried over.
    void write(std::string_view bytes);
    void resize(int rows, int cols);
    // The answers to queries written since the last call, for the program.
    std::string takeReplies();

    int rows() const;
    int cols() const;
    VTermScreenCell cell(int r, int c) const;
    // A row as UTF-8, the right halves of wide characters left out.
    std::string row(int r) const;
    std::string screenText() const;
    // The URI of the hyperlink (OSC 8) the cell was written in, "" for none.
    // A blank cell is taken to have none, as an erase leaves it.
    std::string linkAt(int r, int c) const;
    // The first row that holds `text`, or -1.
    int rowWith(std::string_view text) const;
    // The row that holds exactly `text`, trailing blanks aside, or -1.
    int rowEqualTo(std::string_view text) const;
    // Every cell, row by row; the right half of a wide character in the
    // colours of its left.
    std::vector<OuterCell> cells() const;
    // Whether the terminal wrapped text from row r - 1 onto row r, so that
    // a copy takes the two rows as one line.
    bool continued(int r) const;
    int cursorRow() const;
    int cursorCol() const;
    OuterState state() const;
    // A key of the keypad (Num Lock off) as the terminal sends it in the
    // keypad mode it was left in, as xterm does.
    std::string keypadKey(VTermKey key) const;

private:
    void feed(std::string_view bytes);
    bool modeOn(int mode) const;
    int cursorStyle() const;
    // The terminal's answer to `query`, kept from the program.
    std::string ask(std::string_view query) const;

    static OuterTerminal& of(void* user) { return *static_cast<OuterTerminal*>(user); }
    static void output(const char* s, size_t len, void* user);
    static int settermprop(VTermProp prop, VTermValue* val, void* user);
    static int osc(int command, VTermStringFragment frag, void* user);
    static int damage(VTermRect rect, void* user);
    static int moverect(VTermRect dest, VTermRect src, void* user);
    static int csi(const char* leader, const long args[], int argc, const char* intermed, char command, void* user);
    static int selectionSet(VTermSelectionMask mask, VTermStringFragment frag, void* user);
    std::string colorReply(int command, int index) const;

    VTerm* vt_;
    VTermScreen* screen_;
    Replies replies_;
    std::string pending_;  // the start of a sequence that the next write ends
    std::string answers_;
    mutable std::string asked_;
    mutable bool asking_ = false;
    int kittyDepth_ = 0, kittyFlags_ = 0;
    bool modifyOtherKeys_ = false;
    std::string title_;
    std::string oscSoFar_;
    std::string link_;                    // the URI of the link open now
    std::vector<std::string> cellLinks_;  // each cell's, row by row
    std::string clipboard_, clipboardSoFar_;
    char selectionBuffer_[256] = {};
};

}  // namespace host::test
