// dizerod run as a user runs it: in a pty whose other end is a libvterm
// screen standing for the outer terminal. The harness answers the terminal's
// queries (the kitty keyboard query only when a test asks for a kitty
// terminal), tracks the modes the session sets so that a test can compare
// them before and after, and types keys as xterm or kitty would send them.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace session_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::filesystem::path BUILT_DIZEROD = std::filesystem::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod";

struct HarnessOptions {
    int rows = 24;
    int cols = 80;
    bool kitty = false;   // answer the kitty keyboard query
    bool silent = false;  // answer no query at all
    std::filesystem::path exe = BUILT_DIZEROD;
    std::vector<std::string> args;  // dizerod's own, then "--" and the command
    std::vector<std::string> command = {"bash", "--norc", "--noprofile"};
    std::vector<std::string> env;  // NAME=value, added, or in place of the harness's own of that name
};

// What the outer terminal shows and is set to, as far as a test compares it.
struct OuterState {
    std::vector<std::string> text;  // every row, UTF-8, trailing blanks kept
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = true;
    int cursorShape = 0;
    bool cursorBlink = true;
    bool altScreen = false;
    int mouse = 0;
    bool bracketedPaste = false, focusEvents = false;
    int kittyDepth = 0;
    std::string title;
    bool operator==(const OuterState&) const = default;
};

inline void PrintTo(const OuterState& s, std::ostream* os) {
    *os << "cursor " << s.cursorRow << "," << s.cursorCol << (s.cursorVisible ? " visible" : " hidden") << " shape "
        << s.cursorShape << (s.cursorBlink ? " blink" : "") << (s.altScreen ? " alt-screen" : " main-screen")
        << " mouse " << s.mouse << (s.bracketedPaste ? " paste" : "") << (s.focusEvents ? " focus" : "")
        << " kitty-depth " << s.kittyDepth << " title '" << s.title << "'\n";
    for (const std::string& row : s.text) {
        std::string trimmed = row.substr(0, row.find_last_not_of(' ') + 1);
        *os << "|" << trimmed << "\n";
    }
}

// One cell's character and colours as the outer terminal holds them.
struct OuterCell {
    uint32_t ch = 0;
    VTermColor fg{}, bg{};
    bool operator==(const OuterCell& o) const {
        return ch == o.ch && vterm_color_is_equal(&fg, &o.fg) && vterm_color_is_equal(&bg, &o.bg);
    }
};

class SessionHarness {
public:
    explicit SessionHarness(HarnessOptions options) : options_(std::move(options)) {
        vt_ = vterm_new(options_.rows, options_.cols);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, answer, this);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, settermprop,
                                                       nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        // What the terminal held before: a line of the user's shell.
        feed("user@host:~$ dizerod\r\n");
        start();
    }
    ~SessionHarness() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        vterm_free(vt_);
    }
    SessionHarness(const SessionHarness&) = delete;
    SessionHarness& operator=(const SessionHarness&) = delete;

    pid_t pid() const { return pid_; }

    // Bytes as the outer terminal sends them for keys.
    void type(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = write(master_, bytes.data(), bytes.size());
            if (n > 0) bytes.remove_prefix(size_t(n));
            pump(5ms);
        }
    }

    // Reads what dizerod draws until `done` holds; false after `limit`.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= end) return false;
            pump(10ms);
        }
        return true;
    }
    bool waitForText(std::string_view text, std::chrono::milliseconds limit = 5000ms) {
        return waitFor([&] { return screenText().find(text) != std::string::npos; }, limit);
    }
    // Reads for a while, for what comes without a visible sign.
    void settle(std::chrono::milliseconds time = 200ms) {
        auto end = Clock::now() + time;
        while (Clock::now() < end) pump(10ms);
    }

    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < cols_(); c++) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen_, {r, c}, &cell);
            if (cell.chars[0] == uint32_t(-1)) continue;  // the right half of a wide character
            uint32_t ch = cell.chars[0] ? cell.chars[0] : ' ';
            platform::appendUtf8(text, char32_t(ch));
        }
        return text;
    }
    std::string screenText() const {
        std::string all;
        for (int r = 0; r < rows_(); r++) all += row(r) + "\n";
        return all;
    }
    int rowWith(std::string_view text) const {
        for (int r = 0; r < rows_(); r++)
            if (row(r).find(text) != std::string::npos) return r;
        return -1;
    }
    // The row that holds exactly `text`, trailing blanks aside, or -1.
    int rowEqualTo(std::string_view text) const {
        for (int r = 0; r < rows_(); r++) {
            std::string line = row(r);
            if (line.substr(0, line.find_last_not_of(' ') + 1) == text) return r;
        }
        return -1;
    }
    std::vector<OuterCell> cells() const {
        std::vector<OuterCell> all;
        for (int r = 0; r < rows_(); r++)
            for (int c = 0; c < cols_(); c++) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen_, {r, c}, &cell);
                OuterCell o;
                o.ch = cell.chars[0] ? cell.chars[0] : ' ';  // an erased cell shows as a blank
                o.fg = cell.fg;
                o.bg = cell.bg;
                vterm_screen_convert_color_to_rgb(screen_, &o.fg);
                vterm_screen_convert_color_to_rgb(screen_, &o.bg);
                // The right half of a wide character is shown in the left
                // half's colours, whatever libvterm keeps there.
                if (o.ch == uint32_t(-1)) {
                    o.fg = all.back().fg;
                    o.bg = all.back().bg;
                }
                all.push_back(o);
            }
        return all;
    }
    VTermScreenCell cellAt(int r, int c) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, {r, c}, &cell);
        return cell;
    }

    OuterState state() const {
        OuterState s;
        for (int r = 0; r < rows_(); r++) s.text.push_back(row(r));
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        s.cursorRow = pos.row;
        s.cursorCol = pos.col;
        s.cursorVisible = cursorVisible_;
        s.cursorShape = cursorShape_;
        s.cursorBlink = cursorBlink_;
        s.altScreen = altScreen_;
        s.mouse = mouse_;
        s.bracketedPaste = probeMode(2004);
        s.focusEvents = probeMode(1004);
        s.kittyDepth = kittyDepth_;
        s.title = title_;
        return s;
    }
    // The terminal as a session that went resident leaves it: as it was
    // before, with the line saying which help it showed where the cursor
    // stood.
    static OuterState leftAfterSession(OuterState before) {
        std::string& row = before.text.at(size_t(before.cursorRow));
        const std::string notice = "dizerod: help: the bundled help file (no manual pages found)";
        row = notice + std::string(row.size() > notice.size() ? row.size() - notice.size() : 0, ' ');
        before.cursorRow++;
        before.cursorCol = 0;
        return before;
    }
    termios terminalSettings() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }

    void resize(int rows, int cols) {
        vterm_set_size(vt_, rows, cols);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &size);  // the kernel signals the foreground group
    }

    // Waits for dizerod to end: its exit code, 128 + a signal that ended it,
    // or -1 when it did not end in time.
    int waitExit(std::chrono::milliseconds limit = 5000ms) {
        auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            pump(10ms);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                pump(50ms);
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
                return -1;
            }
        }
        return -1;
    }

    // Everything dizerod wrote, as it came.
    const std::string& transcript() const { return transcript_; }

private:
    void start() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
        std::string slaveName = ptsname(master_);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(options_.rows);
        size.ws_col = static_cast<unsigned short>(options_.cols);
        ioctl(master_, TIOCSWINSZ, &size);
        slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        before_ = terminalSettings();

        std::vector<std::string> words{options_.exe.string()};
        words.insert(words.end(), options_.args.begin(), options_.args.end());
        words.push_back("--");
        words.insert(words.end(), options_.command.begin(), options_.command.end());
        std::vector<std::string> env = {"TERM=xterm-256color", "PS1=dz$ ", "INPUTRC=/dev/null", "HOME=/tmp",
                                        "PATH=/usr/local/bin:/usr/bin:/bin",
                                        // No manual pages: the session shows the bundled file.
                                        "LANG=C.UTF-8", "MANPATH=/nonexistent/dizerod-test-man"};
        for (const std::string& setting : options_.env) {
            const std::string name = setting.substr(0, setting.find('=') + 1);
            auto same =
                std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            if (same != env.end()) {
                *same = setting;
            } else {
                env.push_back(setting);
            }
        }
        std::vector<char*> argv, envp;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int tty = open(slaveName.c_str(), O_RDWR);
            ioctl(tty, TIOCSCTTY, 0);
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(tty, 2);
            close(tty);
            close(master_);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    // Reads from dizerod for up to `wait`, feeding the screen and answering
    // the kitty query when asked to.
    void pump(std::chrono::milliseconds wait) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, int(wait.count())) <= 0) return;
        char buffer[65536];
        for (;;) {
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            transcript_.append(buffer, size_t(n));
            feed(std::string_view(buffer, size_t(n)));
        }
    }

    // The bytes, with the sequences libvterm does not know (the kitty
    // keyboard protocol's) taken out and acted on here.
    void feed(std::string_view bytes) {
        pending_ += bytes;
        size_t done = 0, unfinished = std::string::npos;
        for (size_t at; (at = pending_.find("\x1b[", done)) != std::string::npos;) {
            size_t end = at + 2;
            while (end < pending_.size() && (pending_[end] < 0x40 || pending_[end] > 0x7E)) end++;
            if (end >= pending_.size()) {
                unfinished = at;
                break;
            }
            std::string_view seq(pending_.data() + at, end + 1 - at);
            char kind = seq[2];
            if (seq.back() != 'u' || (kind != '?' && kind != '>' && kind != '<' && kind != '=')) {
                done = end + 1;
                continue;
            }
            vterm_input_write(vt_, pending_.data(), at);
            if (kind == '?' && options_.kitty && !options_.silent) reply("\x1b[?" + std::to_string(kittyFlags_) + "u");
            if (kind == '>') {
                kittyDepth_++;
                kittyFlags_ = std::atoi(std::string(seq.substr(3)).c_str());
            }
            if (kind == '<' && kittyDepth_ > 0) kittyDepth_--;
            if (kittyDepth_ == 0) kittyFlags_ = 0;
            pending_.erase(0, end + 1);
            done = 0;
        }
        if (unfinished == std::string::npos && !pending_.empty() && pending_.back() == '\x1b')
            unfinished = pending_.size() - 1;
        size_t fed = unfinished == std::string::npos ? pending_.size() : unfinished;
        vterm_input_write(vt_, pending_.data(), fed);
        pending_.erase(0, fed);
    }

    void reply(std::string_view bytes) {
        if (master_ < 0) return;
        ssize_t ignored = write(master_, bytes.data(), bytes.size());
        (void)ignored;
    }

    bool probeMode(int mode) const {
        // DECRQM through libvterm's own answer.
        std::string query = "\x1b[?" + std::to_string(mode) + "$p";
        auto* self = const_cast<SessionHarness*>(this);
        self->probe_.clear();
        self->probing_ = true;
        vterm_input_write(vt_, query.data(), query.size());
        self->probing_ = false;
        return self->probe_.find(";1$y") != std::string::npos;
    }

    static SessionHarness& of(void* user) { return *static_cast<SessionHarness*>(user); }
    static void answer(const char* s, size_t len, void* user) {
        SessionHarness& h = of(user);
        if (h.probing_) {
            h.probe_.append(s, len);
            return;
        }
        if (h.options_.silent) return;
        h.reply(std::string_view(s, len));
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        SessionHarness& h = of(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE: h.cursorVisible_ = val->boolean != 0; break;
            case VTERM_PROP_CURSORBLINK: h.cursorBlink_ = val->boolean != 0; break;
            case VTERM_PROP_CURSORSHAPE: h.cursorShape_ = val->number; break;
            case VTERM_PROP_ALTSCREEN: h.altScreen_ = val->boolean != 0; break;
            case VTERM_PROP_MOUSE: h.mouse_ = val->number; break;
            case VTERM_PROP_TITLE: h.title_ = val->string; break;
            default: break;
        }
        return 1;
    }

    int rows_() const {
        int rows = 0, cols = 0;
        vterm_get_size(vt_, &rows, &cols);
        return rows;
    }
    int cols_() const {
        int rows = 0, cols = 0;
        vterm_get_size(vt_, &rows, &cols);
        return cols;
    }

    HarnessOptions options_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string pending_, transcript_, probe_;
    bool probing_ = false;
    bool cursorVisible_ = true, cursorBlink_ = true, altScreen_ = false;
    int cursorShape_ = 1, mouse_ = 0, kittyDepth_ = 0, kittyFlags_ = 0;
    std::string title_;

public:
    termios before_{};
};

// Keys as xterm sends them, and as kitty does with the session's flags.
namespace xterm {
constexpr std::string_view SHIFT_F1 = "\x1b[1;2P";
constexpr std::string_view F1 = "\x1bOP";
constexpr std::string_view ESC = "\x1b";
constexpr std::string_view PAGE_DOWN = "\x1b[6~";
constexpr std::string_view F8 = "\x1b[19~";
}  // namespace xterm
namespace kitty {
// CSI code;mods:event u, and F1 as CSI 1;mods:event P.
inline std::string key(int code, int mods, int event, char final = 'u') {
    std::string s = "\x1b[" + std::to_string(code);
    if (mods > 1 || event > 1) s += ";" + std::to_string(mods);
    if (event > 1) s += ":" + std::to_string(event);
    return s + final;
}
constexpr int LEFT_SHIFT = 57441;
constexpr int RIGHT_SHIFT = 57447;
constexpr int ESCAPE = 27;
// A shift key with F1: the shift pressed, F1 pressed and released, the
// shift released.
inline std::string shiftF1(int shiftKey) {
    return key(shiftKey, 2, 1) + key(1, 2, 1, 'P') + key(1, 2, 3, 'P') + key(shiftKey, 1, 3);
}
inline std::string escape() { return key(ESCAPE, 1, 1) + key(ESCAPE, 1, 3); }
}  // namespace kitty

}  // namespace session_test
