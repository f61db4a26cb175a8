// The signals a session waits for, turned into bytes on a pipe that the
// session's poll() watches, so that no handler does any work of its own.
#pragma once
#include <csignal>

namespace host {

struct SignalPipe {
    int readEnd = -1;  // non-blocking: one byte a signal, the signal's number
};

// Catches SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH and SIGCHLD onto the
// pipe and ignores SIGPIPE. One pipe per process.
SignalPipe catchSessionSignals();
// Puts the signals' dispositions back as they were.
void releaseSessionSignals();
// Whether the signal ends the session.
bool endsSession(int signal);

}  // namespace host
