// What a session changes in its process on the way in, the outer terminal's
// modes and screen and the signals' dispositions, put back on every way out.
#pragma once
#include "host/session/signals.h"
#include "host/session/terminal.h"

namespace host {

class SessionGuard {
public:
    // Catches the session's signals, then opens the terminal in raw mode
    // (openTerminal). Throws std::runtime_error when either cannot be done,
    // with what was done undone.
    SessionGuard();
    ~SessionGuard() { restore(); }
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    OuterTerminal& terminal() { return term_; }
    const CaughtSignals& signals() const { return signals_; }
    // The terminal as it was found (restoreTerminal), then the signals'
    // dispositions. The way out that does not unwind, a signal raised again,
    // calls it first; on every other the destructor does.
    void restore();

private:
    CaughtSignals signals_;
    OuterTerminal term_;
};

}  // namespace host
