// dizerod run as a user runs it: in a pty whose other end is an outer
// terminal (outer_terminal.h). The harness types keys as the terminal sends
// them, shows the terminal what dizerod draws and sends back its answers.
// A test waits on what the screen or the processes come to show, with a
// deadline that only a failure reaches, never for a set time.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/outer_terminal.h"

namespace session_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using host::test::OuterCell;
using host::test::OuterState;

inline const std::filesystem::path BUILT_DIZEROD = std::filesystem::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod";

// How long a wait goes on before it counts as failed: long enough for a
// loaded machine and a sanitizer build.
constexpr std::chrono::milliseconds PATIENCE = 30000ms;

struct HarnessOptions {
    int rows = 24;
    int cols = 80;
    bool kitty = false;   // answer the kitty keyboard query
    bool silent = false;  // answer no query at all
    std::filesystem::path exe = BUILT_DIZEROD;
    std::vector<std::string> args;  // dizerod's own, then "--" and the command
    std::vector<std::string> command = {"bash", "--norc", "--noprofile"};
    std::vector<std::string> env;  // NAME=value, added, or in place of the harness's own of that name
    std::string setBefore;         // what the user's terminal was set to before dizerod, as bytes
};

class SessionHarness {
public:
    explicit SessionHarness(HarnessOptions options);
    ~SessionHarness();
    SessionHarness(const SessionHarness&) = delete;
    SessionHarness& operator=(const SessionHarness&) = delete;

    pid_t pid() const { return pid_; }

    // Bytes as the outer terminal sends them for keys, all of them, reading
    // what dizerod draws meanwhile.
    void type(std::string_view bytes);
    // Reads what dizerod draws until `done` holds; false after `limit`.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = PATIENCE);
    bool waitForText(std::string_view text, std::chrono::milliseconds limit = PATIENCE);

    const host::test::OuterTerminal& terminal() const { return terminal_; }
    std::string row(int r) const { return terminal_.row(r); }
    std::string screenText() const { return terminal_.screenText(); }
    int rowWith(std::string_view text) const { return terminal_.rowWith(text); }
    int rowEqualTo(std::string_view text) const { return terminal_.rowEqualTo(text); }
    std::vector<OuterCell> cells() const { return terminal_.cells(); }
    OuterState state() const { return terminal_.state(); }

    // The terminal as a session that went resident leaves it: as it was
    // before, with the line saying which help it showed where the cursor
    // stood.
    static OuterState leftAfterSession(
        OuterState before, const std::string& notice = "dizerod: help: the bundled help file (no manual pages found)") {
        std::string& row = before.text.at(size_t(before.cursorRow));
        row = notice + std::string(row.size() > notice.size() ? row.size() - notice.size() : 0, ' ');
        before.cursorRow++;
        before.cursorCol = 0;
        return before;
    }

    // The pty's settings now, and as they were before dizerod started.
    termios terminalSettings() const;
    const termios& settingsBefore() const { return before_; }

    // The terminal's new size; the kernel signals dizerod.
    void resize(int rows, int cols);

    // Waits for dizerod to end and reads what it wrote last: its exit code,
    // 128 + a signal that ended it, or -1 when it did not end in time.
    int waitExit(std::chrono::milliseconds limit = PATIENCE);

    // Everything dizerod wrote, as it came.
    const std::string& transcript() const { return transcript_; }

private:
    void start();
    // Waits up to `wait` for what dizerod writes, then reads all there is.
    void pump(std::chrono::milliseconds wait);
    // Reads what dizerod wrote; false once the pty has no writer left.
    bool readAvailable();
    // Sends what waits to be sent, as much as the pty takes now.
    void sendSome();

    HarnessOptions options_;
    host::test::OuterTerminal terminal_;
    int master_ = -1, slave_ = -1, processFd_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    termios before_{};
    std::string transcript_, unsent_;
};

// Keys as xterm sends them, and as kitty does with the session's flags.
namespace xterm {
constexpr std::string_view SHIFT_F1 = "\x1b[1;2P";
constexpr std::string_view F1 = "\x1bOP";
constexpr std::string_view ESC = "\x1b";
constexpr std::string_view UP = "\x1b[A";
constexpr std::string_view LEFT = "\x1b[D";
constexpr std::string_view RIGHT = "\x1b[C";
constexpr std::string_view PAGE_DOWN = "\x1b[6~";
constexpr std::string_view F8 = "\x1b[19~";
}  // namespace xterm
namespace kitty {
// CSI code;mods:event u, and F1 as CSI 1;mods:event P.
std::string key(int code, int mods, int event, char final = 'u');
constexpr int LEFT_SHIFT = 57441;
constexpr int RIGHT_SHIFT = 57447;
constexpr int ESCAPE = 27;
// A shift key with F1: the shift pressed, F1 pressed and released, the
// shift released.
std::string shiftF1(int shiftKey);
std::string escape();
}  // namespace kitty

}  // namespace session_test
