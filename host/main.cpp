// dizerod: boots the emulated PC, starts the program on it with the command
// line and passes its console output and exit code on.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/dos_state.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/queued_events.h"
#include "startup/program_image.h"

namespace {

constexpr int EXIT_EMULATOR_FAULT = 70;

// Console output as plain text for a file or a pipe: DOS line ends become
// "\n"; a carriage return may end one write and its line feed begin the next.
struct PlainText {
    bool carriageReturnHeld = false;
    void write(std::string_view text) {
        std::string out;
        for (char c : text) {
            if (carriageReturnHeld && c != '\n') out += '\r';
            carriageReturnHeld = c == '\r';
            if (!carriageReturnHeld) out += c;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    void finish() {
        if (carriageReturnHeld) std::fputc('\r', stdout);
        carriageReturnHeld = false;
    }
};

int run(const std::vector<std::string>& args) {
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    std::filesystem::path driveC = (exe.parent_path() / "../share/dizerod/drive_c").lexically_normal();

    platform::Machine m;
    platform::CurrentMachine current(m);
    platform::QueuedEvents noEvents;
    m.events = &noEvents;
    platform::bootMachine({driveC.string()});
    startup::registerDizerod();

    PlainText plain;
    bool toTerminal = isatty(STDOUT_FILENO);
    m.dos->consoleSink = [&](std::string_view text) {
        if (toTerminal) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            plain.write(text);
        }
    };
    platform::RunResult result = platform::runProgram("dizerod", args, exe.string());
    plain.finish();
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
