// The session as a user meets it: dizerod in a pty whose other end is a
// libvterm screen standing for the outer terminal, bash hosted inside.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/host/session_harness.h"

using namespace session_test;

namespace {
constexpr std::string_view PROMPT = "dz$ ";
constexpr std::string_view FRAME_TOP = "Corvane help system";
constexpr std::string_view PRINTF_TOPIC = "PRINTF  formatted output";
constexpr std::string_view PRINTF_PAGE_2 = "printf(\"%s is %d years old";

// A session at bash's prompt, with the state of the outer terminal before
// dizerod took it.
struct AtPrompt {
    SessionHarness h;
    OuterState before;
    explicit AtPrompt(HarnessOptions options = {}) : h(capture(options)), before(h.state()) {}

    static HarnessOptions capture(HarnessOptions options) { return options; }
    void ready() { EXPECT_TRUE(h.waitFor([&] { return h.rowWith(PROMPT) > h.rowWith("* Installed *"); })) << h.screenText(); }
};

// Where two captures of the screen first differ, or "" when they do not.
std::string firstDifference(const std::vector<OuterCell>& a, const std::vector<OuterCell>& b, int cols) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i]) continue;
        char text[160];
        std::snprintf(text, sizeof text, "row %d col %d: U+%04X fg %d,%d,%d bg %d,%d,%d against U+%04X fg %d,%d,%d bg %d,%d,%d",
                      int(i) / cols, int(i) % cols, a[i].ch, a[i].fg.rgb.red, a[i].fg.rgb.green, a[i].fg.rgb.blue,
                      a[i].bg.rgb.red, a[i].bg.rgb.green, a[i].bg.rgb.blue, b[i].ch, b[i].fg.rgb.red,
                      b[i].fg.rgb.green, b[i].fg.rgb.blue, b[i].bg.rgb.red, b[i].bg.rgb.green, b[i].bg.rgb.blue);
        return text;
    }
    return "";
}

bool popupShown(const SessionHarness& h) { return h.screenText().find(FRAME_TOP) != std::string::npos; }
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
    h.type("exit\r");
    EXPECT_EQ(h.waitExit(), 0);
    OuterState after = h.state();
    EXPECT_EQ(after, before);
}

TEST(Session, APopUpOverAnEchoedWordAndEscPutsTheScreenBackExactly) {
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT));
    // Colours and a wide character the PC has no glyph for, around the word.
    h.type("printf '\\e[31mred\\e[0m \\xe4\\xb8\\xad \\e[38;2;1;2;3mtrue\\e[0m\\n'\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith(" true") >= 0; })) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitFor([&] { return h.row(h.state().cursorRow).find("dz$ printf") != std::string::npos; }));
    h.settle(100ms);
    auto cellsBefore = h.cells();
    OuterState before = h.state();

    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.type(xterm::PAGE_DOWN);
    ASSERT_TRUE(h.waitForText(PRINTF_PAGE_2)) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    h.settle(100ms);
    EXPECT_EQ(h.state(), before);
    EXPECT_EQ(firstDifference(h.cells(), cellsBefore, 80), "") << h.screenText();
}
