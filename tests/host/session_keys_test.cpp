// Keys as the hosted program asked its terminal for them: the kitty
// keyboard protocol's flags it pushed, and the keypad's application mode,
// each read by the program as the bare terminal would send them.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/session_harness.h"

using namespace session_test;

namespace {

// A program that sets up its terminal with `setup`, then shows each read's
// bytes as od -c does, one read a line.
std::vector<std::string> keyReader(const std::string& setup) {
    return {"sh", "-c",
            "printf '" + setup + "READY'; stty raw -echo; " +
                "while :; do dd bs=64 count=1 2>/dev/null | od -An -c; printf '\\r'; done"};
}

struct KeyCase {
    const char* name;
    std::string typed;  // as the outer terminal sends it
    std::string read;   // what the program shows of the bytes it read, as od -c does
};

TEST(SessionKeys, UnderKittyTheProgramsFlagsTellKeysApart) {
    HarnessOptions options;
    options.kitty = true;
    options.command = keyReader("\\033[>1u");
    SessionHarness h(options);
    ASSERT_TRUE(h.waitForText("READY")) << h.screenText();
    const KeyCase cases[] = {
        {"Shift+Enter",
         kitty::key(kitty::LEFT_SHIFT, 2, 1) + kitty::key(13, 2, 1) + kitty::key(13, 2, 3) +
             kitty::key(kitty::LEFT_SHIFT, 1, 3),
         "033   [   1   3   ;   2   u"},
        {"Ctrl+Enter", kitty::key(13, 5, 1) + kitty::key(13, 5, 3), "033   [   1   3   ;   5   u"},
        {"Ctrl+I", kitty::key(105, 5, 1) + kitty::key(105, 5, 3), "033   [   1   0   5   ;   5   u"},
        {"Esc", kitty::escape(), "033   [   2   7   u"},
    };
    for (const KeyCase& c : cases) {
        h.type(c.typed);
        EXPECT_TRUE(h.waitForText(c.read)) << c.name << "\n" << h.screenText();
    }
}

// xterm is asked to tell chords apart (modifyOtherKeys) while the program
// asks for that, and sends them as CSI 27;m;c ~; once the program pops its
// flags the terminal is as it was.
TEST(SessionKeys, UnderXtermTheProgramsFlagsTellChordsApart) {
    HarnessOptions options;
    options.command = {"sh", "-c",
                       "printf '\\033[>1uREADY'; stty raw -echo; dd bs=64 count=1 2>/dev/null | od -An -c; "
                       "printf '\\033[<uPOPPED'; sleep 10"};
    SessionHarness h(options);
    OuterState before = h.state();
    ASSERT_TRUE(h.waitForText("READY")) << h.screenText();
    ASSERT_TRUE(h.waitFor([&] { return h.state().modifyOtherKeys; }));
    h.type("\x1b[27;2;13~");  // Shift+Enter
    EXPECT_TRUE(h.waitForText("033   [   1   3   ;   2   u")) << h.screenText();
    ASSERT_TRUE(h.waitForText("POPPED")) << h.screenText();
    EXPECT_TRUE(h.waitFor([&] { return !h.state().modifyOtherKeys; }));
    const KeyCase cases[] = {
        {"Ctrl+Enter", "\x1b[27;5;13~", "033   [   1   3   ;   5   u"},
        {"Ctrl+I", "\x1b[27;5;105~", "033   [   1   0   5   ;   5   u"},
    };
    for (const KeyCase& c : cases) {
        SessionHarness chord(options);
        ASSERT_TRUE(chord.waitForText("READY")) << chord.screenText();
        chord.type(c.typed);
        EXPECT_TRUE(chord.waitForText(c.read)) << c.name << "\n" << chord.screenText();
    }
    kill(h.pid(), SIGTERM);
    h.waitExit();
    EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(before));
}

// xterm in its normal keypad mode sends the keypad's + as the main
// keyboard's; in the application mode the program set, as ESC O k.
TEST(SessionKeys, UnderXtermTheKeypadInTheModeTheProgramSet) {
    HarnessOptions options;
    options.command = keyReader("\\033=");
    SessionHarness h(options);
    OuterState before = h.state();
    ASSERT_TRUE(h.waitForText("READY")) << h.screenText();
    EXPECT_TRUE(h.state().keypad);
    h.type(h.terminal().keypadKey(VTERM_KEY_KP_PLUS));
    EXPECT_TRUE(h.waitForText("033   O   k")) << h.screenText();
    h.type(h.terminal().keypadKey(VTERM_KEY_KP_ENTER));
    EXPECT_TRUE(h.waitForText("033   O   M")) << h.screenText();
    kill(h.pid(), SIGTERM);
    h.waitExit();
    EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(before));
}

}  // namespace
