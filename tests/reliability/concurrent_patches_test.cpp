// Starts of a copy of the built executable that patch it while other starts
// replace it: each start finds the file under its name, and each patch is
// stored whole or reported as failed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

const fs::path BUILT = fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod";

// A copy of the built executable laid out as an install.
struct InstalledCopy {
    TempFolder root;
    fs::path exe = root / "bin" / "dizerod";
    InstalledCopy() {
        fs::create_directories(exe.parent_path());
        fs::create_directories(root / "share" / "dizerod" / "drive_c");
        fs::copy_file(BUILT, exe);
    }
    std::string patching(const char* outcome) const { return "** Patching " + exe.string() + " **" + outcome; }
    // Names in bin/ other than the executable.
    std::vector<std::string> leftBeside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(exe.parent_path()))
            if (entry.path() != exe) names.push_back(entry.path().filename());
        return names;
    }
};

// Runs the program open on `fd` with `args`, out of a session and with
// nothing on standard input: its exit code and standard output.
ProcessResult runOpenProgram(int fd, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        int none = open("/dev/null", O_RDONLY);
        dup2(none, STDIN_FILENO);
        unsetenv("DIZEROD_SESSION");
        std::vector<char*> argv{const_cast<char*>("dizerod")};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        fexecve(fd, argv.data(), environ);
        _exit(127);
    }
    close(out[1]);
    ProcessResult result;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

TEST(ConcurrentPatches, AStartWhoseFileWasReplacedPatchesTheFileNowUnderItsName) {
    InstalledCopy copy;
    int running = open(copy.exe.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    // Another start's patch has put its new file in place of this one.
    fs::copy_file(BUILT, copy.exe.string() + ".new");
    fs::rename(copy.exe.string() + ".new", copy.exe);

    ProcessResult start = runOpenProgram(running, {"-sc"});
    close(running);
    EXPECT_EQ(start.exitCode, 0) << start.out;
    EXPECT_NE(start.out.find(copy.patching("  patched OK")), std::string::npos) << start.out;
    EXPECT_NE(runProcess(copy.exe, {}).out.find("Screen type : COLOUR"), std::string::npos);
}

TEST(ConcurrentPatches, EveryStartPatchesOrSaysItFailedAndNoCopyIsLeft) {
    InstalledCopy copy;
    constexpr int STARTERS = 8;
    constexpr int STARTS = 10;
    const std::vector<std::vector<std::string>> options = {{"-sc"}, {"-sm"}};
    std::vector<std::vector<ProcessResult>> results(STARTERS);
    std::vector<std::thread> starters;
    for (int i = 0; i < STARTERS; i++)
        starters.emplace_back([&, i] {
            for (int n = 0; n < STARTS; n++) {
                ProcessResult start;
                try {
                    start = runProcess(copy.exe, options[size_t(i % 2)]);
                } catch (const std::exception& error) {  // the file could not be started
                    start.err = error.what();
                }
                results[size_t(i)].push_back(start);
            }
        });
    for (std::thread& starter : starters) starter.join();

    int patched = 0;
    for (const auto& mine : results) {
        for (const ProcessResult& start : mine) {
            EXPECT_EQ(start.exitCode, 0) << start.out << start.err;
            bool ok = start.out.find(copy.patching("  patched OK")) != std::string::npos;
            bool failed = start.out.find(copy.patching("  Failed to write patch block")) != std::string::npos;
            EXPECT_TRUE(ok || failed) << start.out << start.err;
            patched += ok;
        }
    }
    EXPECT_GT(patched, 0);
    EXPECT_EQ(copy.leftBeside(), std::vector<std::string>{});
    std::string report = runProcess(copy.exe, {}).out;
    EXPECT_TRUE(report.find("Screen type : COLOUR") != std::string::npos ||
                report.find("Screen type : MONO") != std::string::npos)
        << report;
}
