// The session in tmux, a real terminal: keys by send-keys, the screen by
// capture-pane, each test on a tmux server of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {
using namespace std::chrono_literals;
const std::string dizerodPath = (std::filesystem::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod").string();

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Tmux {
    std::string server = "dz-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    static inline int serial = 0;
    Tmux() {
        run("-f /dev/null new-session -d -x 80 -y 24 'env INPUTRC=/dev/null HOME=/tmp LANG=C.UTF-8 "
            "MANPATH=/nonexistent/dizerod-test-man bash --norc "
            "--noprofile'");
        text("PS1='out$ '; clear");
        keys("Enter");
        waitFor([&] { return capture().find("out$") == 0; });
    }
    ~Tmux() { run("kill-server"); }
    std::string run(const std::string& args) const {
        std::string command = "tmux -L " + server + " " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
        return output;
    }
    void keys(const std::string& keys) const { run("send-keys " + keys); }
    void text(const std::string& text) const { run("send-keys -l " + quoted(text)); }
    // The pane as text, with colours when asked.
    std::string capture(bool colours = false) const { return run(colours ? "capture-pane -p -e" : "capture-pane -p"); }
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) const {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    bool waitForText(const std::string& text) const {
        return waitFor([&] { return capture().find(text) != std::string::npos; });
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
    ASSERT_TRUE(tmux.waitForText("dz$")) << tmux.capture();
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
    EXPECT_EQ(tmux.run("display -p '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{mouse_any_flag}'"),
              "0 1 0 0\n");
}

TEST(TmuxSession, APopUpOverAWordInVim) {
    Tmux tmux;
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("dz-vim-" + std::to_string(getpid()) + ".c");
    std::ofstream(file) << "#include <stdio.h>\n\nint main(void)\n{\n    printf(\"hello\\n\");\n    return 0;\n}\n";
    tmux.text(dizerodPath + " -- vim -u NONE -N " + file.string());
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("return 0;")) << tmux.capture();
    tmux.text("5G6|");  // line 5, column 6: on printf
    std::this_thread::sleep_for(200ms);
    ASSERT_NO_FATAL_FAILURE(popUpPageAndClose(tmux));
    tmux.text(":q!");
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.waitForText("out$")) << tmux.capture();
    std::filesystem::remove(file);
}
