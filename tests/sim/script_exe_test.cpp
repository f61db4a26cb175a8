// `exe` names the file that `run dizerod` loads its settings from and
// patches: a start with options stores them there, a later start reads
// them back, and `exe` alone returns to the built-in image.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sim/script.h"
#include "tests/support/temp_folder.h"

using namespace platform;
using namespace sim;

namespace {
namespace fs = std::filesystem;

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

TEST(SimScriptExe, RunDizerodLoadsAndPatchesTheExeFile) {
    TempFolder folder;
    fs::copy_file(fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod", folder / "dizerod.exe");
    SimOptions options;
    options.baseFolder = folder.path();  // the relative name below is taken from here
    ScriptRun run = runScriptText(
        "exe dizerod.exe\n"
        "run dizerod -he+c\n"
        "run dizerod -R\n"
        "run dizerod\n"
        "run dizerod -R\n"
        "exe\n"
        "run dizerod\n",
        options);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(linesStartingWith(run.output, "Hotkey combo:"),
              (std::vector<std::string>{"Hotkey combo: Either Shift+C", "Hotkey combo: Either Shift+C",
                                        "Hotkey combo: Either Shift+F1"}));
    EXPECT_NE(run.output.find("** Patching " + (folder / "dizerod.exe").string() + " **  patched OK"),
              std::string::npos)
        << run.output;
}
}  // namespace
