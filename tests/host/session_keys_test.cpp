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
    EXPECT_EQ(h.state(), before);
}

}  // namespace
