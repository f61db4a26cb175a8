// The session under stress: a terminal that answers nothing, a megabyte of
// random input bytes, the terminal hung up under an open window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/host/session_harness.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {

constexpr std::string_view FRAME_TOP = "Corvane help system";
constexpr std::string_view PROMPT = "dz$ ";

// At the prompt: the hot key over "printf" opens the window, Esc closes
// it, and exit (the word cleared from the command line first) ends the
// session with the shell's 0.
void popUpOverPrintfThenExit(SessionHarness& h) {
    h.type("printf");
    h.type(xterm::SHIFT_F1);
    EXPECT_TRUE(h.waitForText(FRAME_TOP)) << h.screenText();
    h.type(xterm::ESC);
    h.settle(300ms);
    h.type(
        "\x15"
        "exit\r");
    EXPECT_EQ(h.waitExit(), 0);
}

TEST(SessionStress, ATerminalThatAnswersNoQueryStillGetsTheSessionWithinASecond) {
    HarnessOptions options;
    options.silent = true;
    Clock::time_point start = Clock::now();
    SessionHarness h(options);
    ASSERT_TRUE(h.waitForText("* Installed *", 5000ms)) << h.screenText();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::printf("the start-up report shown after %lld ms\n", static_cast<long long>(took.count()));
    // A second with room to spare for a loaded machine.
    EXPECT_LT(took, 3000ms);
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    popUpOverPrintfThenExit(h);
}

TEST(SessionStress, AMegabyteOfRandomInputLeavesNoKeyHeld) {
    TempFolder received;
    HarnessOptions options;
    options.command = {"sh", "-c", "stty raw -echo; exec cat > '" + (received / "in").string() + "'"};
    SessionHarness h(options);
    ASSERT_TRUE(h.waitForText("* Installed *")) << h.screenText();
    h.settle(300ms);
    std::mt19937 random(13);
    std::string bytes(1 << 20, '\0');
    for (char& b : bytes) b = char(random());
    h.type(bytes);
    // Whatever windows the bytes opened, closed; then plain keys.
    for (int i = 0; i < 8; i++) h.type(xterm::ESC);
    h.settle(500ms);
    h.type("zq,m");
    h.waitFor([&] {
        std::string got = readHostFile(received / "in");
        return got.size() >= 4 && got.compare(got.size() - 4, 4, "zq,m") == 0;
    });
    std::string got = readHostFile(received / "in");
    std::printf("%zu random bytes typed, %zu bytes reached the program\n", bytes.size(), got.size());
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.substr(got.size() - 4), "zq,m")
        << "keys after the random ones came otherwise, as with a modifier held";
    kill(h.pid(), SIGTERM);
    EXPECT_EQ(h.waitExit(), 128 + SIGTERM);
}

// Peak resident memory of a process, in KiB.
long peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// DIZEROD_STRESS_MIB sets the size (1024 for the GiB); the default keeps
// the test brief. bench/session_output_stress.sh runs a GiB under tmux.
TEST(SessionStress, RandomOutputKeepsTheSessionUpAndItsMemoryBounded) {
    const char* asked = std::getenv("DIZEROD_STRESS_MIB");
    long mib = asked ? std::atol(asked) : 8;
    HarnessOptions options;
    options.command = {"sh", "-c",
                       "head -c " + std::to_string(mib) +
                           "M /dev/urandom; printf '\\030\\033\\\\\\033c'; P=$PS1 exec bash --norc --noprofile -c '"
                           // The terminal's answers to queries in the random bytes
                           // wait as input; read as keys they can leave the shell in a
                           // search. They go before the shell that the test types to
                           // (which a shell run with -c would not give its prompt).
                           "while read -r -s -t 0.3 -n 65536 _; do :; done; PS1=\"$P\" exec bash --norc --noprofile'"};
    Clock::time_point start = Clock::now();
    SessionHarness h(options);
    ASSERT_TRUE(h.waitForText(PROMPT, std::chrono::milliseconds(20000 + mib * 2000))) << h.screenText();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    long peak = peakKiB(h.pid());
    std::printf("%ld MiB of random output in %lld ms; dizerod's peak resident memory %ld KiB\n", mib,
                static_cast<long long>(took.count()), peak);
    EXPECT_LT(peak, 256 * 1024) << "KiB";
    popUpOverPrintfThenExit(h);
}

TEST(SessionStress, HangingUpUnderAnOpenWindowEndsTheProgramAndTheSession) {
    TempFolder folder;
    HarnessOptions options;
    options.command = {"sh", "-c", "echo $$ > '" + (folder / "pid").string() + "'; exec bash --norc --noprofile"};
    SessionHarness h(options);
    OuterState before = h.state();
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    pid_t hosted = pid_t(std::stol(readHostFile(folder / "pid")));
    h.type("printf");
    h.type(xterm::SHIFT_F1);
    ASSERT_TRUE(h.waitForText(FRAME_TOP)) << h.screenText();
    kill(h.pid(), SIGHUP);
    EXPECT_EQ(h.waitExit(), 128 + SIGHUP);
    EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(before));
    bool gone = false;
    for (int i = 0; i < 500 && !gone; i++, usleep(10000)) gone = kill(hosted, 0) != 0;
    EXPECT_TRUE(gone) << "the hosted program outlived the session";
}

}  // namespace
