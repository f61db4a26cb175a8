#include "host/session/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "host/keys/kitty_keyboard.h"

namespace host {

namespace {
constexpr std::string_view ALT_SCREEN_ON = "\x1b[?1049h";
constexpr std::string_view ALT_SCREEN_OFF = "\x1b[?1049l";
constexpr std::string_view TITLE_PUSH = "\x1b[22;0t";
constexpr std::string_view TITLE_POP = "\x1b[23;0t";

// Waits as long as the terminal takes to take it all: these are the bytes
// that put the terminal back, and a full buffer must not lose them.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 1000);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the terminal is gone: nothing more to restore on it
        }
    }
}
}  // namespace

bool haveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void openTerminal(OuterTerminal& term) {
    term.in = STDIN_FILENO;
    const char* name = ttyname(STDOUT_FILENO);
    term.out.reset(name ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1);
    if (!term.out) throw std::runtime_error("cannot open the terminal");
    if (tcgetattr(term.in, &term.saved) != 0) throw std::runtime_error("cannot read the terminal's settings");
    termios raw = term.saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(term.in, TCSADRAIN, &raw) != 0) throw std::runtime_error("cannot put the terminal in raw mode");
    term.raw = true;
}

void terminalSize(const OuterTerminal& term, int& rows, int& cols) {
    winsize size{};
    if (ioctl(term.out.get(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    } else {
        rows = 24;
        cols = 80;
    }
}

void takeScreen(OuterTerminal& term) {
    term.pending += ALT_SCREEN_ON;
    term.pending += TITLE_PUSH;
    term.altScreen = true;
}

void pushKitty(OuterTerminal& term, int flags) {
    term.pending += kittyPush(flags);
    term.kittyPushed = true;
}

bool flushSome(OuterTerminal& term) {
    while (!term.pending.empty()) {
        ssize_t n = write(term.out.get(), term.pending.data(), term.pending.size());
        if (n > 0) {
            term.pending.erase(0, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return false;
        } else {
            term.pending.clear();  // the terminal is gone
        }
    }
    return true;
}

void restoreTerminal(OuterTerminal& term) {
    if (!term.out) return;
    std::string bytes = std::move(term.pending);
    term.pending.clear();
    if (term.altScreen) {
        if (term.kittyPushed) bytes += KITTY_POP;
        bytes += ALT_SCREEN_OFF;
        bytes += TITLE_POP;
    }
    term.kittyPushed = false;
    term.altScreen = false;
    writeAll(term.out.get(), bytes);
    // Signals that end the session interrupt the drain; the settings must
    // come back all the same.
    while (term.raw && tcsetattr(term.in, TCSADRAIN, &term.saved) != 0 && errno == EINTR) {
    }
    term.raw = false;
    term.out.reset();
}

}  // namespace host
