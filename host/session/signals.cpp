#include "host/session/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace host {

namespace {
constexpr int CAUGHT[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGCHLD, SIGPIPE};
int writeEnd = -1;
struct sigaction previous[sizeof CAUGHT / sizeof CAUGHT[0]];

void onSignal(int signal) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    ssize_t ignored = write(writeEnd, &byte, 1);  // a full pipe already holds a wake-up
    (void)ignored;
    errno = saved;
}
}  // namespace

SignalPipe catchSessionSignals() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
    writeEnd = ends[1];
    for (size_t i = 0; i < sizeof CAUGHT / sizeof CAUGHT[0]; i++) {
        struct sigaction action {};
        action.sa_handler = CAUGHT[i] == SIGPIPE ? SIG_IGN : onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(CAUGHT[i], &action, &previous[i]);
    }
    return {ends[0]};
}

void releaseSessionSignals() {
    for (size_t i = 0; i < sizeof CAUGHT / sizeof CAUGHT[0]; i++) sigaction(CAUGHT[i], &previous[i], nullptr);
}

bool endsSession(int signal) { return signal == SIGTERM || signal == SIGHUP || signal == SIGINT || signal == SIGQUIT; }

}  // namespace host
