// Runs every tests/sim/scripts/NAME.sim with the built dizerod-sim and
// compares what it prints (standard output, then standard error, then its
// exit code as "exit N") with NAME.out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs a shell command; what it prints on standard output.
std::string commandOutput(const std::string& command, int* status = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed: " + command;
    std::string output;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs each NAME.sim of `scripts` and compares its output with NAME.out.
void compareScripts(const fs::path& scripts) {
    fs::path sim = fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod-sim";
    fs::path actualFolder = fs::temp_directory_path() / ("dizerod-sim-out-" + std::to_string(getpid()));
    fs::create_directories(actualFolder);
    int compared = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(scripts)) {
        if (entry.path().extension() != ".sim") continue;
        fs::path script = entry.path();
        SCOPED_TRACE(script.filename().string());
        int status = 0;
        std::string actual = commandOutput(quoted(sim) + " " + quoted(script) + " 2>&1", &status);
        actual += "exit " + std::to_string(status) + "\n";
        fs::path expected = fs::path(script).replace_extension(".out");
        fs::path actualFile = actualFolder / expected.filename();
        std::ofstream(actualFile, std::ios::binary) << actual;
        if (actual != fileText(expected))
            ADD_FAILURE() << commandOutput("diff -u " + quoted(expected) + " " + quoted(actualFile));
        compared++;
    }
    fs::remove_all(actualFolder);
    EXPECT_GT(compared, 0) << "no scripts in " << scripts;
}

TEST(SimScripts, PrintWhatTheirOutFilesHold) {
    compareScripts(fs::path(DIZEROD_SOURCE_DIR) / "tests" / "sim" / "scripts");
}

// The README's examples are scripts too.
TEST(SimScripts, ExamplesPrintWhatTheirOutFilesHold) { compareScripts(fs::path(DIZEROD_SOURCE_DIR) / "examples"); }
}  // namespace
