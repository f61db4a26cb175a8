/*
 * Drives a tmux server of its own through the tmux command line and uses a FIFO to learn when the
 * pane writes. The constructor opens the FIFO for reading, starts the session, then has tmux copy
 * the pane's output into it. waitFor sleeps on that descriptor and tests its condition again when
 * bytes arrive. Commands go through run, which selects the server by its socket name.
 */
#include "tests/support/tmux_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/process.h"

namespace {
int serial = 0;
}

TmuxServer::TmuxServer(const std::string& shell)
    : name_("dz-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++)) {
    std::string fifo = (folder_ / "written").string();
    // Open before anyone writes: a reader that no writer has come to yet
    // is not at an end.
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    // O_NONBLOCK lets the open return before there is a writer, and lets the draining read in
    // waitFor stop once the FIFO is empty.
    written_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    run({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "24", shell});
    run({"pipe-pane", "cat > '" + fifo + "'"});
}

TmuxServer::~TmuxServer() {
    run({"kill-server"});
    if (written_ >= 0) close(written_);
}

std::string TmuxServer::run(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"-L", name_};
    all.insert(all.end(), args.begin(), args.end());
    ProcessResult result = runProcess("tmux", all);
    return result.out + result.err;
}

std::string TmuxServer::capture(bool colours) const {
    return colours ? run({"capture-pane", "-p", "-e"}) : run({"capture-pane", "-p"});
}

std::string TmuxServer::display(const std::string& format) const { return run({"display", "-p", format}); }

bool TmuxServer::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // tmux shows what a program wrote before it pipes it on.
        pollfd p{written_, POLLIN, 0};
        // A timeout goes round once more, so the condition gets a last look before the limit
        // returns false.
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        char bytes[4096];
        ssize_t n = 0;
        // Emptied completely, or the next poll would return at once for old output.
        while ((n = read(written_, bytes, sizeof bytes)) > 0) {
        }
        if (n == 0) return done();  // the pipe ended with the server
    }
    return true;
}

bool TmuxServer::waitForText(const std::string& text) const {
    return waitFor([&] { return capture().find(text) != std::string::npos; });
}
