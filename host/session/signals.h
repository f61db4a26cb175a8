// The signals a session waits for, turned into bytes on a pipe that the
// session's poll() watches, so that no handler does any work of its own.
#pragma once
#include <csignal>
#include <iterator>

#include "host/system/fd.h"

namespace host {

// SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH and SIGCHLD caught onto the
// pipe and SIGPIPE ignored, for as long as this lives; one at a time in a
// process. Only dispositions it has set are ever put back.
//
// A signal that ends the session must end it whatever the PC is doing, also
// inside a host call that blocks (an open of a FIFO): those signals do not
// restart an interrupted call, and once one has come SIGALRM interrupts
// whatever blocks each second, until the session has seen the pipe.
class CaughtSignals {
public:
    // Throws std::runtime_error, having caught nothing, when there is no pipe.
    CaughtSignals();
    ~CaughtSignals() { release(); }
    CaughtSignals(const CaughtSignals&) = delete;
    CaughtSignals& operator=(const CaughtSignals&) = delete;

    // Non-blocking: one byte a signal, the signal's number.
    int readEnd() const { return readEnd_.get(); }
    // Puts the dispositions back as they were found, now; later calls and
    // the destructor find nothing left to do.
    void release();

private:
    static constexpr int CAUGHT[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGCHLD, SIGPIPE, SIGALRM};
    Fd readEnd_;
    Fd writeEnd_;
    struct sigaction previous_[std::size(CAUGHT)] = {};
    bool caught_ = false;
};

// Whether the signal ends the session.
bool endsSession(int signal);

}  // namespace host
