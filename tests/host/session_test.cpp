// The session as a user meets it: dizerod in a pty whose other end is a
// libvterm screen standing for the outer terminal, bash hosted inside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/support/host_files.h"
#include "tests/support/installed_copy.h"
#include "tests/support/process.h"
#include "tests/support/session_harness.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {
constexpr std::string_view PROMPT = "dz$ ";
constexpr std::string_view FRAME_TOP = "Corvane help system";
constexpr std::string_view PRINTF_TOPIC = "PRINTF  formatted output";
constexpr std::string_view NOTICE = "This terminal ";
constexpr std::string_view PRINTF_PAGE_2 = "printf(\"%s is %d years old";

// A session at bash's prompt, with the state of the outer terminal before
// dizerod took it.
struct AtPrompt {
    SessionHarness h;
    OuterState before;
    explicit AtPrompt(HarnessOptions options = {}) : h(capture(options)), before(h.state()) {}

    static HarnessOptions capture(HarnessOptions options) { return options; }
    void ready() {
        EXPECT_TRUE(h.waitFor([&] { return h.rowWith(PROMPT) > h.rowWith("* Installed *"); })) << h.screenText();
    }
};

// Where two captures of the screen first differ, or "" when they do not.
std::string firstDifference(const std::vector<OuterCell>& a, const std::vector<OuterCell>& b, int cols) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i]) continue;
        char text[160];
        std::snprintf(text, sizeof text,
                      "row %d col %d: U+%04X fg %d,%d,%d bg %d,%d,%d against U+%04X fg %d,%d,%d bg %d,%d,%d",
                      int(i) / cols, int(i) % cols, a[i].ch, a[i].fg.rgb.red, a[i].fg.rgb.green, a[i].fg.rgb.blue,
                      a[i].bg.rgb.red, a[i].bg.rgb.green, a[i].bg.rgb.blue, b[i].ch, b[i].fg.rgb.red, b[i].fg.rgb.green,
                      b[i].fg.rgb.blue, b[i].bg.rgb.red, b[i].bg.rgb.green, b[i].bg.rgb.blue);
        return text;
    }
    return "";
}

bool popupShown(const SessionHarness& h) { return h.screenText().find(FRAME_TOP) != std::string::npos; }

// The cursor right after `text` on its row: all that bash echoed is shown.
bool cursorAfter(const SessionHarness& h, std::string_view text) {
    size_t at = h.row(h.terminal().cursorRow()).rfind(text);
    return at != std::string::npos && int(at + text.size()) == h.terminal().cursorCol();
}

// The state and cells of the terminal as they were: waited for, then
// compared, so that a failure shows where they differ.
void expectScreenBack(SessionHarness& h, const OuterState& before, const std::vector<OuterCell>& cellsBefore) {
    int cols = h.terminal().cols();
    h.waitFor([&] { return h.state() == before && firstDifference(h.cells(), cellsBefore, cols).empty(); });
    EXPECT_EQ(h.state(), before);
    EXPECT_EQ(firstDifference(h.cells(), cellsBefore, cols), "") << h.screenText();
}

// Right, then Left in the window: the viewer's cursor, which the terminal
// shows, steps right and back.
void stepRightAndBack(SessionHarness& h) {
    int col = h.terminal().cursorCol();
    h.type(xterm::RIGHT);
    ASSERT_TRUE(h.waitFor([&] { return h.terminal().cursorCol() == col + 1; })) << h.screenText();
    h.type(xterm::LEFT);
    ASSERT_TRUE(h.waitFor([&] { return h.terminal().cursorCol() == col; })) << h.screenText();
}

// Keys to the window and back twice: once they are answered, the session
// has dealt with every key typed before and with what came to it before
// those keys. Twice, as a signal that came just before keys may be read
// just after them, never after keys that came later.
void roundTripInWindow(SessionHarness& h) {
    ASSERT_NO_FATAL_FAILURE(stepRightAndBack(h));
    ASSERT_NO_FATAL_FAILURE(stepRightAndBack(h));
}
}  // namespace

TEST(Session, ShowsTheStartUpReportThenThePrompt) {
    SessionHarness h({});
    OuterState before = h.state();
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    OuterState now = h.state();
    EXPECT_TRUE(now.altScreen);
    int installed = h.rowWith("* Installed *");
    EXPECT_GE(installed, 0) << h.screenText();
    EXPECT_EQ(h.rowWith("Hotkey combo: Either Shift+F1"), installed - 5) << h.screenText();
    EXPECT_NE(h.row(0).find("Corvane Help System"), std::string::npos) << h.screenText();
    EXPECT_GT(h.rowWith(PROMPT), installed);
    EXPECT_EQ(before.text[0].substr(0, 20), "user@host:~$ dizerod");
    // The program's environment names its terminal and the session.
    h.type("echo \"[$TERM] [$DIZEROD_SESSION]\"\r");
    // The session's socket: a name of its own in the user's folder.
    std::string expected =
        "[xterm-256color] [/tmp/dizerod-" + std::to_string(geteuid()) + "/dizerod-" + std::to_string(h.pid()) + "-";
    EXPECT_TRUE(h.waitFor([&] {
        int at = h.rowWith(expected);
        return at >= 0 && h.row(at).find("]", expected.size()) == expected.size() + 8;
    })) << h.screenText();
    h.type("exit\r");
    EXPECT_EQ(h.waitExit(), 0);
    OuterState after = h.state();
    EXPECT_EQ(after, SessionHarness::leftAfterSession(before));
}

TEST(Session, APopUpOverAnEchoedWordAndEscPutsTheScreenBackExactly) {
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT));
    // Colours and a wide character the PC has no glyph for, around the word.
    h.type("printf '\\e[31mred\\e[0m \\xe4\\xb8\\xad \\e[38;2;1;2;3mtrue\\e[0m\\n'\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith(" true") >= 0; })) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ printf"); })) << h.screenText();
    auto cellsBefore = h.cells();
    OuterState before = h.state();

    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.type(xterm::PAGE_DOWN);
    ASSERT_TRUE(h.waitForText(PRINTF_PAGE_2)) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    expectScreenBack(h, before, cellsBefore);
}

namespace {
// Bash at its prompt with "printf" typed after it.
void typeWordAtPrompt(SessionHarness& h) {
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ printf"); })) << h.screenText();
}
}  // namespace

TEST(Session, F1LeavesTheHelpTextUntilTheProgramDrawsOverIt) {
    SessionHarness h({});
    typeWordAtPrompt(h);
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.type(xterm::F1);
    // The next keys reach bash, which redraws its line: the help text under
    // it goes, the rest stays.
    h.type(" x");
    ASSERT_TRUE(h.waitForText("dz$ printf x")) << h.screenText();
    EXPECT_TRUE(popupShown(h)) << h.screenText();
    h.type("\x0c");  // Ctrl+L: bash clears the screen
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    EXPECT_EQ(h.rowWith("dz$ printf x"), 0) << h.screenText();
}

TEST(Session, KittyShiftKeysAndAShiftOnlyHotKey) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string hotKey;
    } cases[] = {
        {"left Shift+F1", {}, kitty::shiftF1(kitty::LEFT_SHIFT)},
        {"right Shift+F1", {}, kitty::shiftF1(kitty::RIGHT_SHIFT)},
        {"left Shift alone as the hot key",
         {"-hl"},
         kitty::key(kitty::LEFT_SHIFT, 2, 1) + kitty::key(kitty::LEFT_SHIFT, 1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledCopy copy;
        HarnessOptions options;
        options.kitty = true;
        options.exe = copy.exe;
        options.args = c.args;
        SessionHarness h(options);
        OuterState before = h.state();
        typeWordAtPrompt(h);
        EXPECT_EQ(h.state().kittyDepth, 1);
        EXPECT_EQ(h.rowWith(NOTICE), -1) << "a notice where the terminal reports every key";
        h.type(c.hotKey);
        ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
        h.type(kitty::escape());
        ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
        h.type("\r");
        ASSERT_TRUE(h.waitForText("printf: usage")) << h.screenText();
        h.type("exit\r");
        EXPECT_EQ(h.waitExit(), 2) << "bash's printf without arguments";
        EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(before));
    }
}

TEST(Session, UnderXtermAShiftOnlyHotKeyIsNoticedOnceAndShiftF1Works) {
    InstalledCopy copy;
    {
        HarnessOptions options;
        options.exe = copy.exe;
        options.args = {"-hl"};
        SessionHarness h(options);
        ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
        int notice = h.rowWith(NOTICE);
        EXPECT_GE(notice, 0) << h.screenText();
        EXPECT_EQ(h.state().kittyDepth, 0);
        h.type("exit\r");
        EXPECT_EQ(h.waitExit(), 0);
    }
    HarnessOptions options;
    options.exe = copy.exe;
    options.args = {"-he+f1"};
    SessionHarness h(options);
    typeWordAtPrompt(h);
    EXPECT_EQ(h.rowWith(NOTICE), -1) << h.screenText();
    h.type(xterm::SHIFT_F1);
    EXPECT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
}

TEST(Session, KeysReachTheProgramInOrderAcrossAPopUp) {
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    // Typed in one go: keys before the hot key go to bash, keys between it
    // and the window's opening go to the window (an Esc closes it), the
    // rest to bash again.
    h.type("echo ab printf");
    h.type(std::string(xterm::SHIFT_F1) + "\x1b[B");
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    h.type(" cd\r");
    ASSERT_TRUE(h.waitForText("\nab printf cd ")) << h.screenText();
    EXPECT_GE(h.rowWith("dz$ echo ab printf cd"), 0) << h.screenText();
}

TEST(Session, OutputWrittenDuringAPopUpIsShownAfterIt) {
    // bash waits on a FIFO that the test writes to once the window is up,
    // then writes and makes a file to say it has.
    TempFolder folder;
    std::string go = (folder / "go").string(), written = (folder / "written").string();
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    int goFd = open(go.c_str(), O_RDWR | O_CLOEXEC);  // held open: what is written waits for bash
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("echo $((1+1))waiting; read < " + go + "; echo $((6*7))late; : > " + written + "\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("2waiting") >= 0; })) << h.screenText();
    h.type("printf");  // typed ahead; the cursor stays after the command line
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, "printf"); })) << h.screenText();
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitFor([&] { return popupShown(h); })) << h.screenText();
    ASSERT_EQ(write(goFd, "\n", 1), 1);
    ASSERT_TRUE(h.waitFor([&] { return std::filesystem::exists(written); })) << "bash did not write";
    ASSERT_NO_FATAL_FAILURE(roundTripInWindow(h));
    EXPECT_EQ(h.rowWith("42late"), -1) << "output reached the screen while the window was up\n" << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith("42late") >= 0; })) << h.screenText();
    EXPECT_FALSE(popupShown(h)) << h.screenText();
    close(goFd);
}

TEST(Session, OnALargeTerminalTheWindowOpensNearTheCursor) {
    HarnessOptions options;
    options.rows = 60;
    options.cols = 200;
    SessionHarness h(options);
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("seq 70; printf '%150s'\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("70") >= 0; })) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ printf"); })) << h.screenText();
    OuterState before = h.state();
    ASSERT_GT(before.cursorRow, 50);
    ASSERT_GT(before.cursorCol, 150);
    auto cellsBefore = h.cells();
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    int top = h.rowWith(FRAME_TOP);
    EXPECT_GE(top, before.cursorRow - 24);
    size_t column = h.row(top).find("╒");
    EXPECT_GE(column, size_t(before.cursorCol - 79));
    EXPECT_EQ(h.row(h.rowWith(PRINTF_TOPIC) + 30).find(PRINTF_TOPIC), std::string::npos);
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    expectScreenBack(h, before, cellsBefore);
}

namespace {
// Rows that show a side of the window's frame.
int frameRows(const SessionHarness& h) {
    int n = 0;
    for (int r = 0; r < h.terminal().rows(); ++r) n += h.row(r).find("\u2502") != std::string::npos ? 1 : 0;
    return n;
}
}  // namespace

// A resize that leaves no room for the PC's 80x25 screen closes the window
// as Esc would, and the program has its resize at once.
TEST(Session, AResizeDuringAPopUpThatLeavesNoRoomClosesTheWindow) {
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("n=0; trap 'n=$((n+1)); echo $((6*7))winch$n' WINCH\r");
    h.type("printf");
    ASSERT_TRUE(h.waitForText("dz$ printf")) << h.screenText();
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.resize(20, 70);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h) && h.rowWith("42winch1") >= 0; })) << h.screenText();
    EXPECT_EQ(frameRows(h), 0) << "nothing of the window's frame stays\n" << h.screenText();
    h.type("\x15stty size\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("20 70") >= 0; })) << h.screenText();
    // bash's next prompt: it has the pty back from stty, so the signal of
    // the next resize is bash's and not stty's as it exits.
    ASSERT_TRUE(h.waitFor([&] { return h.row(h.rowEqualTo("20 70") + 1).starts_with(PROMPT); })) << h.screenText();
    // With no window up, at once: bash's trap says when it came.
    h.resize(30, 100);
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith("42winch2") >= 0; })) << h.screenText();
    h.type("stty size\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("30 100") >= 0; })) << h.screenText();
}

// At 200x60 a shrink that still holds the PC's screen keeps the window up
// and whole, moved to where the terminal has room; the program has the
// resize once it closes, and then the screen is the program's alone.
TEST(Session, AResizeDuringAPopUpKeepsTheWindowWholeAndReachesTheProgramWhenItCloses) {
    HarnessOptions large;
    large.rows = 60;
    large.cols = 200;
    SessionHarness h(large);
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("n=0; trap 'n=$((n+1)); echo $((6*7))winch$n' WINCH; seq 100 150\r");
    ASSERT_TRUE(h.waitForText("150")) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ printf"); })) << h.screenText();
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    int sides = frameRows(h);
    ASSERT_GT(sides, 5) << h.screenText();
    h.resize(30, 100);
    ASSERT_NO_FATAL_FAILURE(roundTripInWindow(h));
    EXPECT_GE(h.rowWith(FRAME_TOP), 0) << h.screenText();
    EXPECT_EQ(frameRows(h), sides) << "the window whole\n" << h.screenText();
    EXPECT_EQ(h.rowWith("42winch"), -1) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h) && h.rowWith("42winch1") >= 0; })) << h.screenText();
    EXPECT_EQ(frameRows(h), 0) << "nothing of the window's frame stays\n" << h.screenText();
    h.type("\x15stty size\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("30 100") >= 0; })) << h.screenText();
}

namespace {
bool termiosEqual(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The hosted bash's process id, as it says.
pid_t hostedPid(SessionHarness& h) {
    h.type("echo pid=$$=\r");
    pid_t pid = -1;
    h.waitFor([&] {
        std::string text = h.screenText();
        size_t at = text.find("\npid=");
        if (at == std::string::npos) return false;
        // Only the whole number: a frame can end inside it.
        size_t end = text.find_first_not_of("0123456789", at + 5);
        if (end == std::string::npos || end == at + 5 || text[end] != '=') return false;
        pid = pid_t(std::atoi(text.c_str() + at + 5));
        return true;
    });
    return pid;
}
}  // namespace

TEST(Session, EveryWayOutLeavesTheTerminalAsItWas) {
    struct Case {
        const char* name;
        bool inWindow;
        std::function<void(SessionHarness&, pid_t bash)> leave;
        int exitCode;
    } cases[] = {
        {"exit", false, [](SessionHarness& h, pid_t) { h.type("exit\r"); }, 0},
        {"exit 3", false, [](SessionHarness& h, pid_t) { h.type("exit 3\r"); }, 3},
        {"the program killed", false, [](SessionHarness&, pid_t bash) { kill(bash, SIGKILL); }, 128 + SIGKILL},
        {"SIGTERM", false, [](SessionHarness& h, pid_t) { kill(h.pid(), SIGTERM); }, 128 + SIGTERM},
        {"SIGHUP", false, [](SessionHarness& h, pid_t) { kill(h.pid(), SIGHUP); }, 128 + SIGHUP},
        {"SIGINT", false, [](SessionHarness& h, pid_t) { kill(h.pid(), SIGINT); }, 128 + SIGINT},
        {"SIGTERM in a window", true, [](SessionHarness& h, pid_t) { kill(h.pid(), SIGTERM); }, 128 + SIGTERM},
        {"the program killed in a window, then Esc", true,
         [](SessionHarness& h, pid_t bash) {
             kill(bash, SIGKILL);
             ASSERT_TRUE(waitProcessGone(bash, PATIENCE));
             ASSERT_NO_FATAL_FAILURE(roundTripInWindow(h));
             EXPECT_TRUE(popupShown(h)) << "the session ended under the window";
             h.type(xterm::ESC);
         },
         128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h({});
        OuterState before = h.state();
        ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
        pid_t bash = hostedPid(h);
        ASSERT_GT(bash, 0);
        if (c.inWindow) {
            h.type("printf");
            h.type(xterm::SHIFT_F1);
            ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
        }
        c.leave(h, bash);
        EXPECT_EQ(h.waitExit(), c.exitCode);
        EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(before));
        EXPECT_TRUE(termiosEqual(h.terminalSettings(), h.settingsBefore()));
        EXPECT_TRUE(waitProcessGone(bash, PATIENCE)) << "the hosted program outlived the session";
    }
}

// What the program learns of the terminal by asking, and what it may do to
// its clipboard, as the terminal itself would answer and allow: the model
// answers with the colours and cell size the outer terminal gave at the
// start, or xterm's colours when it gave none. The cursor style the user had
// comes back at the end, as the terminal answered it, or as its default.
TEST(Session, QueriesClipboardAndCursorStyleAsTheTerminalHasThem) {
    // The colours, the size in cells and pixels, the version, a clipboard
    // read and write, then device attributes, whose 'c' ends the read.
    // Echo off before the queries: answers that come before read does are
    // not echoed by the pty then.
    const std::string ask =
        "stty -echo; printf '\\e]11;?\\e\\\\\\e[18t\\e[14t\\e[16t\\e[>q\\e]52;c;?\\a\\e]52;c;aGk=\\a\\e[c'; "
        "read -r -d c r; stty echo; echo \"R:${r//$'\\e'/E}:R\"\r";
    struct Case {
        const char* name;
        bool answers;
        std::vector<std::string> args;
        std::string replies;
        std::string clipboard;
        int cursorStyle;
    } cases[] = {
        {"a terminal that answers",
         true,
         {},
         "E]11;rgb:0000/0000/0000E\\E[8;24;120tE[4;432;1080tE[6;18;9tEP>|libvterm(0.3)E\\E[?1;2",
         "",
         2},
        {"clipboard writes allowed",
         true,
         {"--clipboard-write"},
         "E]11;rgb:0000/0000/0000E\\E[8;24;120tE[4;432;1080tE[6;18;9tEP>|libvterm(0.3)E\\E[?1;2",
         "hi",
         2},
        {"a terminal that answers nothing",
         false,
         {"--clipboard-write"},
         "E]11;rgb:ffff/ffff/ffffE\\E[8;24;120tEP>|libvterm(0.3)E\\E[?1;2",
         "hi",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions options;
        options.cols = 120;
        options.silent = !c.answers;
        options.setBefore = "\x1b[2 q";  // a steady block
        options.args = c.args;
        SessionHarness h(options);
        ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
        h.type(ask);
        ASSERT_TRUE(h.waitFor([&] { return h.rowWith("R:E") >= 0; })) << h.screenText();
        int row = h.rowWith("R:E");
        std::string line = h.row(row);
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), "R:" + c.replies + ":R");
        EXPECT_EQ(h.state().clipboard, c.clipboard);
        h.type("exit\r");
        EXPECT_EQ(h.waitExit(), 0);
        EXPECT_EQ(h.state().cursorStyle, c.cursorStyle);
    }
}

TEST(Session, WithoutATerminalTheStartSaysNoSessionWasStarted) {
    ProcessResult result = runProcess(BUILT_DIZEROD, {});
    std::string output = result.out + result.err;
    EXPECT_EQ(result.exitCode, 0) << output;
    EXPECT_NE(output.find("* Installed *"), std::string::npos) << output;
    EXPECT_NE(output.find("dizerod: no terminal, so no session was started\n"), std::string::npos) << output;
}

TEST(Session, EachClickOfTheSpeakerIsOneBell) {
    SessionHarness h({});
    typeWordAtPrompt(h);
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    // Up at the top of the topic clicks; the window's first rows are the
    // cursor's way up.
    for (int i = 0; i < 12; i++) h.type(xterm::UP);
    ASSERT_NO_FATAL_FAILURE(roundTripInWindow(h));
    size_t mark = h.transcript().size();
    auto bells = [&] {
        std::string after = h.transcript().substr(mark);
        return std::count(after.begin(), after.end(), '\a');
    };
    for (int i = 0; i < 5; i++) h.type(xterm::UP);
    // A frame apart, the last some frames after the keys.
    ASSERT_TRUE(h.waitFor([&] { return bells() >= 5; })) << bells();
    ASSERT_NO_FATAL_FAILURE(roundTripInWindow(h));
    EXPECT_EQ(bells(), 5);
}

TEST(Session, APasteReachesTheProgramWholeAndNeverFiresTheHotKey) {
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    // Bash takes a paste as it stands, showing the Esc of Shift+F1's bytes
    // as ^[.
    h.type(std::string("\x1b[200~echo printf") + std::string(xterm::SHIFT_F1) + " pasted\x1b[201~");
    ASSERT_TRUE(h.waitForText("dz$ echo printf^[[1;2P pasted")) << h.screenText();
    // A key after the paste reaches bash, not a window.
    h.type("X");
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, " pastedX"); })) << h.screenText();
    EXPECT_FALSE(popupShown(h)) << h.screenText();
}

TEST(Session, NestedTheInnerSessionTakesTheHotKey) {
    SessionHarness h({});
    OuterState before = h.state();
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("clear; PS1='in$ ' " + BUILT_DIZEROD.string() + " -- bash --norc --noprofile\r");
    ASSERT_TRUE(h.waitForText("in$ ")) << h.screenText();
    EXPECT_EQ(h.rowWith("Corvane Help System"), 0) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitFor([&] { return cursorAfter(h, "in$ printf"); })) << h.screenText();
    auto cellsBefore = h.cells();
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    h.waitFor([&] { return firstDifference(h.cells(), cellsBefore, 80).empty(); });
    EXPECT_EQ(firstDifference(h.cells(), cellsBefore, 80), "");
    h.type(
        "\x15"
        "exit\r");
    // The inner session's line on which help it showed stays above.
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("dz$") == 1; })) << h.screenText();
    EXPECT_EQ(h.rowWith("dizerod: help: the bundled help file"), 0) << h.screenText();
    h.type("exit\r");
    EXPECT_EQ(h.waitExit(), 0);
    EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(before));
}

TEST(Session, AProgramThatCannotBeRunIsSaidSoWithTheTerminalLeftAlone) {
    HarnessOptions options;
    options.command = {"no-such-program-dizerod"};
    SessionHarness h(options);
    OuterState before = h.state();
    EXPECT_EQ(h.waitExit(), 127);
    EXPECT_GE(h.rowWith("dizerod: cannot run no-such-program-dizerod: no such program"), 0) << h.screenText();
    OuterState after = h.state();
    EXPECT_FALSE(after.altScreen);
    EXPECT_EQ(after.kittyDepth, before.kittyDepth);
    EXPECT_TRUE(termiosEqual(h.terminalSettings(), h.settingsBefore()));
}

TEST(Session, AStalledTerminalDoesNotHoldTheProgramBack) {
    HarnessOptions options;
    options.rows = 60;
    options.cols = 200;  // frames large enough to fill the terminal's pty
    SessionHarness h(options);
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    TempFolder folder;
    std::filesystem::path done = folder / "done";
    h.type("seq 1 3000000; touch " + done.string() + "\r");
    // The outer terminal reads nothing meanwhile: its pty fills up.
    EXPECT_TRUE(waitForHostFile(done, PATIENCE)) << "the program waited for the terminal";
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("3000000") >= 0; })) << h.screenText();
}
