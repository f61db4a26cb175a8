// dizerod-sim [SCRIPT]: boots the emulated PC with drive C: on the bundled
// DOS files and runs the script (standard input without one).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/bundled_files.h"
#include "sim/script.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: dizerod-sim [SCRIPT]\n";
        return 2;
    }
    sim::SimOptions options;
    options.driveC = platform::bundledDriveC();
    if (argc == 1) return sim::runScript(std::cin, std::cout, std::cerr, options);

    std::ifstream script(argv[1]);
    if (!script) {
        std::cerr << "dizerod-sim: cannot read " << argv[1] << '\n';
        return 2;
    }
    options.baseFolder = std::filesystem::absolute(argv[1]).parent_path();
    return sim::runScript(script, std::cout, std::cerr, options);
}
