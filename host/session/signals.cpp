#include "host/session/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace host {

namespace {
// The handler's copy of the pipe's write end, lent by the CaughtSignals
// that owns it while its handlers are in place.
int handlerPipe = -1;

// Async-signal-safe work only: the byte wakes the poll, and errno is kept
// for the code the signal interrupted.
void onSignal(int signal) {
    int saved = errno;
    if (signal != SIGALRM) {
        unsigned char byte = static_cast<unsigned char>(signal);
        ssize_t ignored = write(handlerPipe, &byte, 1);  // a full pipe already holds a wake-up
        (void)ignored;
    }
    // The next interruption of a call that may still block.
    if (signal == SIGALRM || endsSession(signal)) alarm(1);
    errno = saved;
}
}  // namespace

CaughtSignals::CaughtSignals() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    handlerPipe = writeEnd_.get();
    for (size_t i = 0; i < std::size(CAUGHT); i++) {
        struct sigaction action {};
        action.sa_handler = CAUGHT[i] == SIGPIPE ? SIG_IGN : onSignal;
        sigemptyset(&action.sa_mask);
        bool interrupts = endsSession(CAUGHT[i]) || CAUGHT[i] == SIGALRM;
        action.sa_flags = interrupts ? 0 : SA_RESTART;
        sigaction(CAUGHT[i], &action, &previous_[i]);
    }
    caught_ = true;
}

void CaughtSignals::release() {
    if (!caught_) return;
    alarm(0);
    for (size_t i = 0; i < std::size(CAUGHT); i++) sigaction(CAUGHT[i], &previous_[i], nullptr);
    caught_ = false;
    // No handler of ours is left to write to the pipe; it closes with this.
    handlerPipe = -1;
}

bool endsSession(int signal) { return signal == SIGTERM || signal == SIGHUP || signal == SIGINT || signal == SIGQUIT; }

}  // namespace host
