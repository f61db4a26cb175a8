// dizerod-sim [SCRIPT]: boots the emulated PC with drive C: on the bundled
// DOS files and runs the script (standard input without one).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "sim/script.h"

namespace {
// ../share/dizerod/drive_c beside the executable's real folder, in the
// build tree and when installed; empty when it is not there.
std::string bundledDriveC() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path folder = exe.parent_path().parent_path() / "share" / "dizerod" / "drive_c";
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: dizerod-sim [SCRIPT]\n";
        return 2;
    }
    sim::SimOptions options;
    options.driveC = bundledDriveC();
    if (argc == 1) return sim::runScript(std::cin, std::cout, std::cerr, options);

    std::ifstream script(argv[1]);
    if (!script) {
        std::cerr << "dizerod-sim: cannot read " << argv[1] << '\n';
        return 2;
    }
    options.baseFolder = std::filesystem::absolute(argv[1]).parent_path();
    return sim::runScript(script, std::cout, std::cerr, options);
}
