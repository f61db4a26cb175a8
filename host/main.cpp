// dizerod: boots the emulated PC and starts the program on it with the
// command line. In a terminal, once the program is resident, it hosts a
// shell (or the command after "--") with the program alive under it;
// otherwise it passes the start's console output and exit code on. Inside
// a session (DIZEROD_SESSION) the start goes to that session's PC.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/session_client.h"
#include "host/session_run.h"
#include "host/terminal.h"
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

// The start alone, its output streamed to standard output.
int runStart(const std::vector<std::string>& args, const std::string& exe, const std::string& driveC) {
    platform::Machine m;
    platform::CurrentMachine current(m);
    platform::QueuedEvents noEvents;
    m.events = &noEvents;
    platform::bootMachine({driveC});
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
    platform::RunResult result = platform::runProgram("dizerod", args, exe);
    plain.finish();
    std::fflush(stdout);
    if (!result.resident) return result.exitCode;
    std::fprintf(stderr, "dizerod: no terminal, so no session was started\n");
    return 0;
}

int run(const std::vector<std::string>& words) {
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    std::filesystem::path driveC = (exe.parent_path() / "../share/dizerod/drive_c").lexically_normal();
    auto dashes = std::find(words.begin(), words.end(), "--");
    host::SessionRequest request;
    request.programArgs.assign(words.begin(), dashes);
    if (dashes != words.end()) request.command.assign(dashes + 1, words.end());
    // Inside a session a start is the session's, unless it asks for a
    // program to host: that is a session of its own.
    if (dashes == words.end())
        if (std::optional<int> exitCode = host::startInSession(request.programArgs)) return *exitCode;
    request.exePath = exe.string();
    request.driveC = driveC.string();
    if (!host::haveTerminal()) return runStart(request.programArgs, request.exePath, request.driveC);
    return host::runSession(request);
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
