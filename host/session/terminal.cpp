#include "host/session/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <stdexcept>

#include "host/keys/kitty_keyboard.h"

namespace host {

namespace {
constexpr std::string_view ALT_SCREEN_ON = "\x1b[?1049h";
constexpr std::string_view ALT_SCREEN_OFF = "\x1b[?1049l";
constexpr std::string_view TITLE_PUSH = "\x1b[22;0t";
constexpr std::string_view TITLE_POP = "\x1b[23;0t";
// DECRQSS for the cursor style; the default colours and the 16 of the
// palette; a cell's size in pixels.
constexpr std::string_view LOOKS_QUERY =
    "\x1bP$q q\x1b\\"
    "\x1b]10;?\x1b\\\x1b]11;?\x1b\\"
    "\x1b]4;0;?;1;?;2;?;3;?;4;?;5;?;6;?;7;?;8;?;9;?;10;?;11;?;12;?;13;?;14;?;15;?\x1b\\"
    "\x1b[16t";
constexpr std::string_view ST = "\x1b\\";

// A number that is all of `text`, or -1.
int numberOf(std::string_view text) {
    int n = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc{} && end == text.data() + text.size() ? n : -1;
}

// A colour as xterm replies it, "rgb:" and three groups of hex digits;
// anything else is not passed on to the program.
bool colorSpec(std::string_view text) {
    if (!text.starts_with("rgb:") || text.size() > 18) return false;
    int slashes = 0;
    for (char c : text.substr(4)) {
        if (c == '/') slashes++;
        else if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return slashes == 2;
}

// An OSC colour reply's body ("10;rgb:...", "4;3;rgb:...") into `looks`.
bool takeColor(TerminalLooks& looks, std::string_view body) {
    size_t semi = body.find(';');
    if (semi == std::string_view::npos) return false;
    int command = numberOf(body.substr(0, semi));
    std::string_view rest = body.substr(semi + 1);
    std::string* into = command == 10 ? &looks.foreground : command == 11 ? &looks.background : nullptr;
    if (command == 4) {
        size_t at = rest.find(';');
        int index = at == std::string_view::npos ? -1 : numberOf(rest.substr(0, at));
        if (index < 0 || index > 15) return false;
        into = &looks.palette[size_t(index)];
        rest = rest.substr(at + 1);
    }
    if (!into || !colorSpec(rest)) return false;
    *into = std::string(rest);
    return true;
}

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

void askLooks(OuterTerminal& term, std::string_view name) {
    if (name.starts_with("linux")) return;
    term.pending += LOOKS_QUERY;
}

bool takeReply(OuterTerminal& term, std::string_view reply) {
    if (reply.starts_with("\x1bP1$r") && reply.ends_with(" q" + std::string(ST))) {
        int style = numberOf(reply.substr(5, reply.size() - 5 - 2 - ST.size()));
        if (style >= 0 && style <= 6) term.cursorStyle = style;
        return false;
    }
    if (reply.starts_with("\x1b]")) {
        reply.remove_prefix(2);
        if (reply.ends_with(ST)) reply.remove_suffix(ST.size());
        else if (reply.ends_with('\x07')) reply.remove_suffix(1);
        else return false;
        return takeColor(term.looks, reply);
    }
    if (reply.starts_with("\x1b[6;") && reply.ends_with('t')) {
        std::string_view size = reply.substr(4, reply.size() - 5);
        size_t semi = size.find(';');
        int height = numberOf(size.substr(0, semi)),
            width = semi == std::string_view::npos ? -1 : numberOf(size.substr(semi + 1));
        if (height <= 0 || width <= 0) return false;
        term.looks.cellHeight = height;
        term.looks.cellWidth = width;
        return true;
    }
    return false;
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
    // After the renderer's default style, the style the user had.
    if (term.cursorStyle >= 0) {
        bytes += "\x1b[";
        bytes += char('0' + term.cursorStyle);
        bytes += " q";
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
