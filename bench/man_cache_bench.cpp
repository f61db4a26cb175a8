// One choice of a session's help, timed: what a session does before it
// takes the screen. bench/man_cache.sh runs it for a first build, a later
// start and a start after pages were added.
//
//   bench_man_cache_bench [--help-file NAME.HLP]
//
// The cache is the one XDG_CACHE_HOME names, the manual path MANPATH's.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/helpchoice/help_choice.h"

int main(int argc, char** argv) {
    host::HelpSetting setting;
    setting.bundled = true;
    setting.help = "/nonexistent/cvn.hlp";
    setting.hdx = "/nonexistent/cvn.hdx";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--help-file") == 0) {
            setting.bundled = false;
            setting.help = argv[i + 1];
            setting.hdx = std::string(argv[i + 1]).substr(0, std::strlen(argv[i + 1]) - 4) + ".HDX";
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const host::HelpChoice choice = host::chooseHelp(setting);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\nchoice: %.1f ms, %s\n", choice.notice.c_str(), ms,
                choice.substitutes ? "substitutes" : "own files");
    return choice.substitutes ? 0 : 1;
}
