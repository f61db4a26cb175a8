// The session under stress: a terminal that answers nothing, odd and random
// input bytes, random output, the terminal hung up under an open window, a
// signal while the pop-up opens a FIFO as its help file, a program that
// rings or asks without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/session/pty_queue.h"
#include "tests/support/host_files.h"
#include "tests/support/installed_copy.h"
#include "tests/support/process.h"
#include "tests/support/session_harness.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {

constexpr std::string_view FRAME_TOP = "Corvane help system";
constexpr std::string_view PROMPT = "dz$ ";

// Whether the file ends with `tail`; only its end is read.
bool endsWith(const std::filesystem::path& path, std::string_view tail) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    auto size = std::streamoff(file.tellg());
    if (!file || size < std::streamoff(tail.size())) return false;
    std::string end(tail.size(), '\0');
    file.seekg(size - std::streamoff(tail.size()));
    file.read(end.data(), std::streamsize(end.size()));
    return end == tail;
}

// At the prompt: the hot key over "printf" opens the window, Esc closes
// it, and exit (the word cleared from the command line first) ends the
// session with the shell's 0.
void popUpOverPrintfThenExit(SessionHarness& h) {
    h.type("printf");
    h.type(xterm::SHIFT_F1);
    EXPECT_TRUE(h.waitForText(FRAME_TOP)) << h.screenText();
    h.type(xterm::ESC);
    EXPECT_TRUE(h.waitFor([&] { return h.screenText().find(FRAME_TOP) == std::string::npos; })) << h.screenText();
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

// Input that walks the key decoder through each way a sequence can start
// and end: every byte after Esc, after CSI and SS3 and after Esc Esc, CSI
// with modifiers before every final byte, the tilde and kitty forms with
// modifiers and event types, then random bytes. Shift+F1 itself is left
// out: the window it opens would take the rest.
std::string oddInput(size_t randomBytes) {
    std::string bytes;
    for (int b = 0; b < 256; b++) {
        char c = char(b);
        for (std::string start : {"\x1b", "\x1b[", "\x1bO", "\x1b\x1b", "\x1b[[", "\x1b[M"}) bytes += start + c + "ab";
        for (int mods : {2, 3, 5, 8})
            if (!(mods == 2 && c == 'P')) bytes += "\x1b[1;" + std::to_string(mods) + c + "a";
        if (b >= 0x80) bytes += std::string(1, c) + "a";  // a lead byte alone
    }
    for (int number : {2, 3, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24, 25})
        for (int mods : {2, 5, 8}) bytes += "\x1b[" + std::to_string(number) + ";" + std::to_string(mods) + "~a";
    for (int code : {97, 27, 13, 57441, 57442, 57443, 57444, 57447, 57448, 57449, 57450})
        for (int mods : {1, 2, 5})
            for (int event : {1, 2, 3})
                bytes +=
                    "\x1b[" + std::to_string(code) + ";" + std::to_string(mods) + ":" + std::to_string(event) + "ua";
    std::mt19937 random(13);
    for (size_t i = 0; i < randomBytes; i++) bytes += char(random());
    return bytes;
}

// The catalogue reaches every state the decoder could fail to leave more
// surely than the megabyte of random bytes this test once typed: that took
// 9 s and held some 16 of each pair of Esc and a byte, and hardly a
// sequence with parameters.
TEST(SessionStress, OddAndRandomInputLeavesNoKeyHeld) {
    TempFolder received;
    std::filesystem::path in = received / "in";
    HarnessOptions options;
    options.command = {"sh", "-c", "stty raw -echo; echo $((1+1))raw; exec cat > '" + in.string() + "'"};
    SessionHarness h(options);
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("2raw") >= 0; })) << h.screenText();
    std::string bytes = oddInput(64 << 10);
    h.type(bytes);
    // Whatever windows the bytes opened, closed: an Esc reaches the program
    // once none is open. Then plain keys.
    for (int i = 0; i < 8; i++) h.type(xterm::ESC);
    h.waitFor([&] { return endsWith(in, "\x1b"); });
    h.type("zq,m");
    h.waitFor([&] { return endsWith(in, "zq,m"); });
    std::string got = readHostFile(in);
    std::printf("%zu odd bytes typed, %zu bytes reached the program\n", bytes.size(), got.size());
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.substr(got.size() - 4), "zq,m") << "keys after the odd ones came otherwise, as with a modifier held";
    // A Shift held on the PC would make F1 the hot key.
    h.type(xterm::F1);
    EXPECT_TRUE(h.waitFor([&] { return endsWith(in, xterm::F1); })) << h.screenText();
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
                           // search. A first shell reads them up to a line the test
                           // types once the session has shown all the output, so
                           // after every answer (a shell run with -c would not give
                           // the test its prompt).
                           "echo $((1+1))drain; while IFS= read -r -s line && [[ $line != *drained* ]]; do :; done; "
                           "PS1=\"$P\" exec bash --norc --noprofile'"};
    Clock::time_point start = Clock::now();
    SessionHarness h(options);
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("2drain") >= 0; }, std::chrono::milliseconds(20000 + mib * 2000)))
        << h.screenText();
    h.type("drained\r");
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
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
    EXPECT_TRUE(waitProcessGone(hosted, PATIENCE)) << "the hosted program outlived the session";
}

// Whether the process is blocked in an open (as a FIFO with no writer
// holds it).
bool blockedInOpen(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return syscall >> number && (number == SYS_openat || number == SYS_open);
}

// Both files of the pair are FIFOs that nothing writes: an open that
// waits for a writer waits for ever. Whether the emulated DOS blocks in it
// or refuses it, the signal ends the session and gives the terminal back.
TEST(SessionStress, ASignalEndsTheSessionWhileThePopUpOpensAFifo) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        InstalledCopy copy;
        std::filesystem::path help = copy.root / "fifo.hlp";
        ASSERT_EQ(mkfifo(help.c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((copy.root / "fifo.hdx").c_str(), 0600), 0);
        HarnessOptions options;
        options.exe = copy.exe;
        options.args = {"-f" + help.string()};
        SessionHarness h(options);
        OuterState before = h.state();
        ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
        h.type("printf");
        h.type(xterm::SHIFT_F1);
        ASSERT_TRUE(h.waitFor([&] { return blockedInOpen(h.pid()) || h.rowWith(" failed") >= 0; })) << h.screenText();
        kill(h.pid(), signal);
        // Ended by the signal raised again once the terminal is put back.
        EXPECT_EQ(h.waitExit(10000ms), 128 + signal) << h.screenText();
        EXPECT_EQ(h.state(), SessionHarness::leftAfterSession(
                                 before, "dizerod: help: " + help.string() + " (no manual pages found)"));
    }
}

// A megabyte of bells comes as at most one bell a frame (FRAME, 16 ms).
TEST(SessionStress, BellsReachTheTerminalAtMostOneAFrame) {
    HarnessOptions options;
    options.command = {"sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' '\\a'; echo $((1+1))rang; exec cat"};
    Clock::time_point start = Clock::now();
    SessionHarness h(options);
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("2rang") >= 0; })) << h.screenText();
    kill(h.pid(), SIGTERM);
    EXPECT_EQ(h.waitExit(), 128 + SIGTERM);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    size_t bells = size_t(std::count(h.transcript().begin(), h.transcript().end(), '\a'));
    std::printf("%zu bells reached the terminal in %lld ms\n", bells, static_cast<long long>(took.count()));
    EXPECT_GE(bells, 1u);
    EXPECT_LE(bells, size_t(took.count() / 16 + 1));
}

// Eight megabytes of device attribute queries from a program that reads
// nothing meanwhile: what waits for it stays bounded (the answers to all
// of them would be 18 MB), and keys typed after them still reach it once it
// reads.
TEST(SessionStress, AnswersToAProgramThatDoesNotReadAreBoundedAndKeysStillArrive) {
    TempFolder folder;
    std::filesystem::path go = folder / "go", in = folder / "in";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    HarnessOptions options;
    options.command = {"sh", "-c",
                       "stty raw -echo; echo $((1+1))ready; read g < '" + go.string() +
                           "'; yes \"$(printf '\\033[c')\" | tr -d '\\n' | head -c 7999998; echo $((2+2))asked; "
                           "read g < '" +
                           go.string() + "'; exec cat > '" + in.string() + "'"};
    SessionHarness h(options);
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("2ready") >= 0; })) << h.screenText();
    auto release = [&] { std::ofstream(go) << "\n"; };
    release();
    ASSERT_TRUE(h.waitFor([&] { return h.rowWith("4asked") >= 0; }, 120000ms)) << h.screenText();
    h.type("zq,m");
    release();
    ASSERT_TRUE(h.waitFor([&] { return endsWith(in, "zq,m"); })) << "the keys did not arrive";
    // The answers kept, and what the pty itself held of them.
    std::printf("%ju bytes reached the program\n", std::uintmax_t(std::filesystem::file_size(in)));
    EXPECT_LT(std::filesystem::file_size(in), 2 * host::PTY_ANSWERS_LIMIT);
    kill(h.pid(), SIGTERM);
    EXPECT_EQ(h.waitExit(), 128 + SIGTERM);
}

}  // namespace
