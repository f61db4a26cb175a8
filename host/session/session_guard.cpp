#include "host/session/session_guard.h"

namespace host {

SessionGuard::SessionGuard() { openTerminal(term_); }

void SessionGuard::restore() {
    // The terminal first: a signal that arrives meanwhile still only wakes
    // the session instead of ending it with the terminal raw.
    restoreTerminal(term_);
    signals_.release();
}

}  // namespace host
