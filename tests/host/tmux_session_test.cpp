// The session in tmux, a real terminal: keys by send-keys, the screen by
// capture-pane, each test on a tmux server of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_server.h"

namespace {
const std::string dizerodPath = (std::filesystem::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod").string();

// tmux's pane with bash at a prompt of its own on a cleared screen.
struct Tmux : TmuxServer {
    Tmux()
        : TmuxServer(
              "env INPUTRC=/dev/null HOME=/tmp LANG=C.UTF-8 MANPATH=/nonexistent/dizerod-test-man bash --norc "
              "--noprofile") {
        text("PS1='out$ '; clear");
        keys("Enter");
        waitFor([&] { return capture().find("out$") == 0; });
    }
};

constexpr const char* TOPIC = "PRINTF  formatted output";
constexpr const char* PAGE_2 = "printf(\"%s is %d years old";

// Shift+F1 opens the topic of the word under the cursor, PgDn pages it and
// Esc puts the screen back exactly as it was.
void popUpPageAndClose(Tmux& tmux) {
    std::string before = tmux.capture(true);
    tmux.keys("S-F1");
    ASSERT_TRUE(tmux.waitForText(TOPIC)) << tmux.capture();
    tmux.keys("PgDn");
    ASSERT_TRUE(tmux.waitForText(PAGE_2)) << tmux.capture();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.capture(true) == before; })) << tmux.capture();
}
}  // namespace

TEST(TmuxSession, APopUpAtTheBashPromptPagesAndEscPutsTheScreenBack) {
    Tmux tmux;
    tmux.text("clear; echo marker-before");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.capture().find("marker-before\n") == 0; })) << tmux.capture();
    std::string outerBefore = tmux.capture(true);
    tmux.text("env PS1='dz$ ' " + dizerodPath + " -- bash --norc --noprofile");
    tmux.keys("Enter");
    // The prompt on a line of its own: the command line holds "dz$" too.
    ASSERT_TRUE(tmux.waitForText("\ndz$\n")) << tmux.capture();
    tmux.text("printf");
    ASSERT_TRUE(tmux.waitForText("dz$ printf"));
    ASSERT_NO_FATAL_FAILURE(popUpPageAndClose(tmux));
    tmux.keys("C-u");
    tmux.text("exit");
    tmux.keys("Enter");
    // The outer shell's screen as it was, then its next prompt.
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.capture().find("out$\n") != std::string::npos; })) << tmux.capture();
    std::string after = tmux.capture(true);
    EXPECT_EQ(after.substr(0, outerBefore.find_last_not_of('\n') + 1),
              outerBefore.substr(0, outerBefore.find_last_not_of('\n') + 1));
    EXPECT_EQ(tmux.display("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{mouse_any_flag}"), "0 1 0 0\n");
}

TEST(TmuxSession, APopUpOverAWordInVim) {
    Tmux tmux;
    TempFolder folder;
    std::filesystem::path file = folder / "hello.c";
    writeHostFile(file, "#include <stdio.h>\n\nint main(void)\n{\n    printf(\"hello\\n\");\n    return 0;\n}\n");
    tmux.text(dizerodPath + " -- vim -u NONE -N " + file.string());
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("return 0;")) << tmux.capture();
    tmux.text("5G6|");  // line 5, column 6: on printf
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.display("#{cursor_y} #{cursor_x}") == "4 5\n"; }))
        << tmux.display("#{cursor_y} #{cursor_x}");
    ASSERT_NO_FATAL_FAILURE(popUpPageAndClose(tmux));
    tmux.text(":q!");
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.waitForText("out$")) << tmux.capture();
}
