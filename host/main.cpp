// dizerod: boots the emulated PC, starts the program on it with the command
// line and passes its console output and exit code on.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundled_files.h"
#include "platform/controls.h"
#include "platform/dos_state.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/plain_text.h"
#include "platform/process.h"
#include "platform/queued_events.h"
#include "startup/program_image.h"

namespace {

constexpr int EXIT_EMULATOR_FAULT = 70;

int run(const std::vector<std::string>& args) {
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");

    platform::Machine m;
    platform::CurrentMachine current(m);
    platform::QueuedEvents noEvents;
    m.events = &noEvents;
    platform::bootMachine({platform::bundledDriveC()});
    startup::registerDizerod();

    platform::PlainText plain;
    bool toTerminal = isatty(STDOUT_FILENO);
    m.dos->consoleSink = [&](std::string_view text) {
        if (toTerminal) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            const std::string out = platform::toPlainText(plain, text);
            std::fwrite(out.data(), 1, out.size(), stdout);
        }
    };
    platform::RunResult result = platform::runProgram("dizerod", args, exe.string());
    std::fputs(platform::flushPlainText(plain).c_str(), stdout);
    std::fflush(stdout);
    // Resident, the program would go on in a terminal session of its own;
    // without one the start is over once it has reported.
    return result.resident ? 0 : result.exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const platform::EmulatorFault& fault) {
        std::fflush(stdout);
        std::fprintf(stderr, "dizerod: emulator fault: %s\n", fault.what());
        return EXIT_EMULATOR_FAULT;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "dizerod: %s\n", error.what());
        return EXIT_EMULATOR_FAULT;
    }
}
