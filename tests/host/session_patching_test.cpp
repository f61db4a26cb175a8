// A session whose start patched its executable behaves as one that did
// not: a pop-up opened while a job of an interactive bash runs in the
// background, with the job's output coming under the window, closes on Esc
// and keys reach bash after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/installed_copy.h"
#include "tests/support/session_harness.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {

constexpr std::string_view FRAME_TOP = "Corvane help system";

bool popupShown(const SessionHarness& h) { return h.screenText().find(FRAME_TOP) != std::string::npos; }

TEST(SessionPatching, EscClosesAPopUpOverABackgroundJobWhateverTheStartPatched) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {{"no option", {}}, {"a text colour", {"-TW"}}, {"a screen type", {"-SC"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledCopy copy;
        std::string go = (copy.root / "go").string(), written = (copy.root / "written").string();
        ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
        int goFd = open(go.c_str(), O_RDWR | O_CLOEXEC);  // held open: what is written waits for the job
        HarnessOptions options;
        options.exe = copy.exe;
        options.args = c.args;
        options.command = {"bash", "--norc", "--noprofile", "-i"};
        SessionHarness h(options);
        ASSERT_TRUE(h.waitForText("dz$ ")) << h.screenText();
        h.type("(read < " + go + "; echo $((6*7))LATE; : > " + written + ") &\r");
        h.type("printf");
        h.type(xterm::SHIFT_F1);
        ASSERT_TRUE(h.waitFor([&] { return popupShown(h); })) << h.screenText();
        ASSERT_EQ(write(goFd, "\n", 1), 1);
        ASSERT_TRUE(h.waitFor([&] { return std::filesystem::exists(written); })) << "the job did not write";
        h.type(xterm::ESC);
        EXPECT_TRUE(h.waitFor([&] { return !popupShown(h) && h.rowWith("42LATE") >= 0; })) << h.screenText();
        h.type(
            "\x15"
            "echo $((6*8))after\r");
        EXPECT_TRUE(h.waitFor([&] { return h.rowEqualTo("48after") >= 0; })) << h.screenText();
        close(goFd);
    }
}

}  // namespace
