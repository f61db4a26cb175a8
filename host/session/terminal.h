// The outer terminal the session runs in: raw mode, our own non-blocking
// way to write to it, and putting back everything the session changed.
#pragma once
#include <termios.h>

#include <string>
#include <string_view>

#include "host/screen/screen_model.h"
#include "host/system/fd.h"

namespace host {

struct OuterTerminal {
    int in = -1;  // the session's standard input, never closed
    Fd out;       // a descriptor of its own on the terminal, non-blocking
    termios saved{};
    bool raw = false;
    bool altScreen = false;
    bool kittyPushed = false;
    std::string pending;  // written when the terminal takes it
    // What the terminal said of itself when asked at the start: its colours
    // and cell size, and its cursor style (DECSCUSR's number, -1 unsaid).
    TerminalLooks looks;
    int cursorStyle = -1;
};

// Whether standard input and output are both a terminal.
bool haveTerminal();
// Opens the terminal of standard output anew (so that making it
// non-blocking leaves the shell's descriptor alone) and puts standard
// input in raw mode. Throws std::runtime_error when it cannot, with raw
// mode not yet set: there is nothing to restore.
void openTerminal(OuterTerminal& term);
// The size of the terminal: rows and columns, 24x80 when it does not say.
void terminalSize(const OuterTerminal& term, int& rows, int& cols);
// Takes the screen: the alternate screen, the title kept on the terminal's
// stack.
void takeScreen(OuterTerminal& term);
void pushKitty(OuterTerminal& term, int flags);
// Asks the terminal, by TERM's `name`, for its cursor style, colours and
// cell size, before the query whose answer ends the start's wait; the
// Linux console, which would print them, is not asked.
void askLooks(OuterTerminal& term, std::string_view name);
// Takes the terminal's reply to those queries (a DCS or OSC string, a CSI t
// report, as it came); true when `looks` changed by it.
bool takeReply(OuterTerminal& term, std::string_view reply);
// Writes what the terminal takes now without waiting; true when nothing
// is left.
bool flushSome(OuterTerminal& term);
// Everything pending (the renderer's leaving bytes last), the keyboard
// protocol popped, the main screen, the title, the cursor style and the
// termios as they were found; waits until the terminal has taken it all, then closes `out`. Safe
// to call twice.
void restoreTerminal(OuterTerminal& term);

}  // namespace host
