// dizerod-sim [--echo] [SCRIPT]: boots the emulated PC with drive C: on the
// bundled DOS files and runs the script (standard input without one);
// --echo prints each line of the script above what it makes happen.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/bundled_files.h"
#include "sim/script.h"

int main(int argc, char** argv) {
    sim::SimOptions options;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--echo") {
        options.echo = true;
        first = 2;
    }
    if (argc > first + 1) {
        std::cerr << "usage: dizerod-sim [--echo] [SCRIPT]\n";
        return 2;
    }
    options.driveC = platform::bundledDriveC();
    if (argc == first) return sim::runScript(std::cin, std::cout, std::cerr, options);

    std::ifstream script(argv[first]);
    if (!script) {
        std::cerr << "dizerod-sim: cannot read " << argv[first] << '\n';
        return 2;
    }
    options.baseFolder = std::filesystem::absolute(argv[first]).parent_path();
    return sim::runScript(script, std::cout, std::cerr, options);
}
