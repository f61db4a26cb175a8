// A session over manual pages of the test's own: the first start makes
// the help before it takes the screen and later starts reuse it; Shift+F1
// opens the page the program in front means, a subcommand's page, and with
// a user's pair configured its topics first, also when a start inside the
// session installs a copy with other help files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "helpsource/help_writer.h"
#include "tests/manpages/man_folder.h"
#include "tests/support/installed_copy.h"
#include "tests/support/session_harness.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view PROMPT = "dz$ ";

struct SessionManTest : ::testing::Test {
    ManFolder man;
    TempFolder cache;
    TempFolder work;

    void SetUp() override {
        man.page("printf.1", "printf \\- format and print data", "Prints ARGUMENTS.");
        man.page("printf.3", "printf, snprintf \\- formatted output conversion", "Formats.");
        man.page("git-commit.1", "git-commit \\- record changes to the repository", "Records.");
        std::ofstream(work / "hello.c") << "printf";
    }
    HarnessOptions options() {
        HarnessOptions o;
        o.env = {"MANPATH=" + man.root.string(), "XDG_CACHE_HOME=" + cache.path().string()};
        return o;
    }
    // Shift+F1, the first line of the window, Esc.
    static std::string popUpHeading(SessionHarness& h) {
        h.type(xterm::SHIFT_F1);
        std::string heading;
        h.waitFor([&] {
            const int row = h.rowWith("(1)  - ") >= 0 ? h.rowWith("(1)  - ") : h.rowWith("(3)  - ");
            if (row >= 0) heading = h.row(row);
            return row >= 0;
        });
        h.type(xterm::ESC);
        h.waitFor([&] { return h.rowWith("╒") < 0; });
        // The window's left edge, then the heading's word.
        const size_t edge = heading.find("│");
        if (edge == std::string::npos) return "";
        const size_t from = heading.find_first_not_of(' ', edge + std::string("│").size());
        return heading.substr(from, heading.find("  -") - from);
    }
    // Shift+F1 over `line` typed at the prompt: the screen while the whole
    // window is up; Esc and an emptied line after it.
    static std::string windowOver(SessionHarness& h, const std::string& line) {
        h.type("\x15" + line);
        EXPECT_TRUE(h.waitForText(std::string(PROMPT) + line)) << h.screenText();
        h.type(xterm::SHIFT_F1);
        // The bottom edge comes last: the rows above it are drawn.
        EXPECT_TRUE(h.waitFor([&] { return h.rowWith("╘") >= 0; })) << h.screenText();
        const std::string shown = h.screenText();
        h.type(xterm::ESC);
        EXPECT_TRUE(h.waitFor([&] { return h.rowWith("╒") < 0; })) << h.screenText();
        h.type("\x15");
        return shown;
    }
};

TEST_F(SessionManTest, TheProgramInFrontAndTheWordBeforeChooseThePage) {
    {
        SessionHarness h(options());
        ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
        h.type("printf");
        ASSERT_TRUE(h.waitForText("dz$ printf"));
        EXPECT_EQ(popUpHeading(h), "printf(1)") << h.screenText();
        h.type("\x15git commit");
        ASSERT_TRUE(h.waitForText("dz$ git commit"));
        EXPECT_EQ(popUpHeading(h), "git-commit(1)") << h.screenText();
        // An editor on a C file, as /proc names it.
        h.type("\x15(cd '" + work.path().string() + "' && exec -a vim cat hello.c -)\r");
        ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("printf") >= 0; })) << h.screenText();
        EXPECT_EQ(popUpHeading(h), "printf(3)") << h.screenText();
        h.type("\x04");
        ASSERT_TRUE(h.waitForText(PROMPT));
        h.type("exit\r");
        EXPECT_EQ(h.waitExit(), 0);
        const std::string said =
            "dizerod: help: this machine's manual pages, kept in " + (cache.path() / "dizerod/man").string();
        EXPECT_NE(h.transcript().find("dizerod: making help of this machine's manual pages"), std::string::npos);
        EXPECT_NE(h.transcript().find(said), std::string::npos) << h.transcript();
    }
    // A later start reuses the help: no bar, no summary.
    SessionHarness again(options());
    ASSERT_TRUE(again.waitForText(PROMPT)) << again.screenText();
    EXPECT_EQ(again.transcript().find("making help"), std::string::npos);
    again.type("exit\r");
    EXPECT_EQ(again.waitExit(), 0);
}

TEST_F(SessionManTest, AUsersPairComesFirstAndThePagesAfterIt) {
    TempFolder installed;
    const fs::path exe = installed / "bin/dizerod";
    fs::create_directories(exe.parent_path());
    fs::create_directories(installed / "share/dizerod");
    fs::copy_file(BUILT_DIZEROD, exe);
    fs::create_directory_symlink(fs::path(DIZEROD_BINARY_DIR) / "share/dizerod/drive_c",
                                 installed / "share/dizerod/drive_c");
    helpsource::writeHelpFiles(
        helpsource::buildHelpFiles({{.keys = {{"printf"}}, .lines = {"%%printf(1)  - my own printf", "Mine."}}}),
        work.path(), "USER");
    HarnessOptions o = options();
    o.exe = exe;
    o.args = {"-F" + (work / "USER.HLP").string()};
    SessionHarness h(o);
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    h.type("printf");
    ASSERT_TRUE(h.waitForText("dz$ printf"));
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText("my own printf")) << h.screenText();
    h.type(xterm::F8);
    ASSERT_TRUE(h.waitForText("format and print data")) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith("╒") < 0; })) << h.screenText();
    h.type("\x15git commit");
    ASSERT_TRUE(h.waitForText("dz$ git commit"));
    EXPECT_EQ(popUpHeading(h), "git-commit(1)") << h.screenText();
    h.type(
        "\x15"
        "exit\r");
    EXPECT_EQ(h.waitExit(), 0);
    EXPECT_NE(
        h.transcript().find("dizerod: help: " + (work / "USER.HLP").string() + ", then this machine's manual pages"),
        std::string::npos)
        << h.transcript();
}

// A start in the session that installs a copy with other help files: the
// session chooses its help again, from the pages brought up to date
// quietly, and the start's output says which help it shows now.
TEST_F(SessionManTest, ACopyInstalledInTheSessionHasItsHelpFollowed) {
    InstalledCopy installed;
    TempFolder runtime;
    helpsource::writeHelpFiles(
        helpsource::buildHelpFiles({{.keys = {{"zed"}}, .lines = {"%%zed  - only in my file", "Mine."}}}), work.path(),
        "USER");
    const std::string user = (work / "USER.HLP").string();
    const fs::path merged = cache / "dizerod/merged";
    TempFolder elsewhere;
    HarnessOptions o = options();
    o.exe = installed.exe;
    o.cols = 132;  // the start's line on the help, long paths and all, on one row
    o.env.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
    SessionHarness h(o);
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    EXPECT_EQ(windowOver(h, "zed").find("only in my file"), std::string::npos) << h.screenText();
    // The pages change while the session runs.
    man.page("tar.1", "tar \\- an archiving utility", "Archives.");

    struct Step {
        std::string option;
        bool mergedALink;  // the merged pairs' folder is a link by then: no merge
        std::string says;
        bool mine;   // the user's topic opens
        bool pages;  // the pages' do
    } steps[] = {
        {"-F" + user, false, "dizerod: help: " + user + ", then this machine's manual pages", true, true},
        {"'-F\\corvane\\bin\\cvn.hlp'", false,
         "dizerod: help: this machine's manual pages, kept in " + (cache / "dizerod/man").string(), false, true},
        {"-F" + user, true, "dizerod: help: " + user + " alone (", true, false},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        n++;
        if (step.mergedALink) {
            fs::remove_all(merged);
            fs::create_directory_symlink(elsewhere.path(), merged);
        }
        const size_t before = h.transcript().size();
        const std::string mark = "[" + std::to_string(n) + " exit ";
        h.type(
            "\x15"
            "clear; " +
            installed.exe.string() + " -R; " + installed.exe.string() + " " + step.option + "; echo \"[$((" +
            std::to_string(n) + ")) exit $?]\"\r");
        ASSERT_TRUE(h.waitFor([&] { return h.rowWith(mark) >= 0; })) << h.screenText();
        EXPECT_GE(h.rowWith(mark + "0]"), 0) << h.screenText();
        EXPECT_GE(h.rowWith(step.says), 0) << h.screenText();
        EXPECT_EQ(windowOver(h, "zed").find("only in my file") != std::string::npos, step.mine) << h.screenText();
        EXPECT_EQ(windowOver(h, "tar").find("tar(1)  - an archiving utility") != std::string::npos, step.pages)
            << h.screenText();
        EXPECT_EQ(windowOver(h, "git commit").find("git-commit(1)") != std::string::npos, step.pages) << h.screenText();
        // Nothing was written over the screen: no bar, no summary.
        const std::string since = h.transcript().substr(before);
        EXPECT_EQ(since.find("making help"), std::string::npos);
        EXPECT_EQ(since.find((cache / "dizerod/man").string() + ": "), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    h.type("exit\r");
    EXPECT_EQ(h.waitExit(), 0);
}

}  // namespace
