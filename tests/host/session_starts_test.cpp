// dizerod typed in the shell a session hosts: each start runs on the
// session's PC and prints there what a PC prints, the hot key following
// what is resident; the session's socket is gone when it ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/session_harness.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {

constexpr std::string_view PROMPT = "dz$ ";
constexpr std::string_view FRAME_TOP = "Corvane help system";

bool popupShown(const SessionHarness& h) { return h.screenText().find(FRAME_TOP) != std::string::npos; }

// The cursor right after `text` on its row: all that bash echoed is shown.
bool cursorAfter(const SessionHarness& h, std::string_view text) {
    size_t at = h.row(h.terminal().cursorRow()).rfind(text);
    return at != std::string::npos && int(at + text.size()) == h.terminal().cursorCol();
}

// Shift+F1 over a word at the prompt: whether the window opened (it is
// closed again); the line is emptied either way. A letter typed after the
// hot key tells which: the window takes it and does nothing, bash shows it.
bool hotKeyPopsUp(SessionHarness& h) {
    // Typed before bash shows its prompt, the word would be echoed by the
    // pty where bash's line does not count it.
    EXPECT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ "); })) << h.screenText();
    h.type("puts");
    EXPECT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ puts"); })) << h.screenText();
    h.type(std::string(xterm::SHIFT_F1) + "Z");
    EXPECT_TRUE(h.waitFor([&] { return popupShown(h) || cursorAfter(h, "Z"); })) << h.screenText();
    bool shown = popupShown(h);
    if (shown) {
        h.type(xterm::ESC);
        EXPECT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    }
    h.type("\x15");  // Ctrl+U
    EXPECT_TRUE(h.waitFor([&] { return cursorAfter(h, "dz$ "); })) << h.screenText();
    return shown;
}

TEST(SessionStarts, DizerodTypedInTheSessionIsASecondStartOnItsPc) {
    TempFolder runtime;  // the session's socket folder: private, as mkdtemp makes it
    HarnessOptions options;
    options.env = {"XDG_RUNTIME_DIR=" + runtime.path().string()};
    SessionHarness h(options);
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith(PROMPT) > h.rowWith("* Installed *"); })) << h.screenText();
    EXPECT_FALSE(std::filesystem::is_empty(runtime.path()));
    ASSERT_TRUE(hotKeyPopsUp(h)) << h.screenText();
    struct Step {
        std::string args;
        std::string says;
        int exitCode;
        bool popsUp;
    } steps[] = {
        {"", "Failed to install - already loaded", 0, true},
        {"-R", "Program removed", 0, false},
        {"-R", "Can not remove, Program not loaded!", 2, false},
        {"", "* Installed *", 0, true},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("dizerod " + step.args + ": " + step.says);
        std::string mark = "[" + std::to_string(++n) + " exit ";
        h.type("clear; " + BUILT_DIZEROD.string() + " " + step.args + "; echo \"[$((" + std::to_string(n) +
               ")) exit $?]\"\r");
        ASSERT_TRUE(h.waitFor([&] { return h.rowWith(mark) >= 0; })) << h.screenText();
        EXPECT_GE(h.rowWith(step.says), 0) << h.screenText();
        EXPECT_GE(h.rowWith(mark + std::to_string(step.exitCode) + "]"), 0) << h.screenText();
        EXPECT_EQ(h.rowWith("no session"), -1) << h.screenText();
        EXPECT_EQ(hotKeyPopsUp(h), step.popsUp) << h.screenText();
    }
    h.type("exit\r");
    EXPECT_EQ(h.waitExit(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path())) << "the session's socket is left behind";
}

}  // namespace
