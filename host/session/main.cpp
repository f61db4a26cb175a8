// dizerod: boots the emulated PC and starts the program on it with the
// command line. In a terminal, once the program is resident, it hosts a
// shell (or the command after "--") with the program alive under it;
// otherwise it passes the start's console output and exit code on. Inside
// a session (DIZEROD_SESSION) the start goes to that session's PC.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/helpchoice/help_choice.h"
#include "host/session/session_run.h"
#include "host/session/terminal.h"
#include "host/starts/session_client.h"
#include "platform/bundled_files.h"
#include "platform/controls.h"
#include "platform/dos_state.h"
#include "platform/machine.h"
#include "platform/own_executable.h"
#include "platform/plain_text.h"
#include "platform/process.h"
#include "platform/queued_events.h"
#include "startup/program_image.h"

namespace {

constexpr int EXIT_EMULATOR_FAULT = 70;

// The start alone, its output streamed to standard output.
int runStart(const std::vector<std::string>& args, const std::string& exe, const std::string& driveC) {
    platform::Machine m;
    platform::CurrentMachine current(m);
    platform::QueuedEvents noEvents;
    m.events = &noEvents;
    platform::bootMachine({driveC});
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
    platform::RunResult result = platform::runProgram("dizerod", args, exe);
    std::fputs(platform::flushPlainText(plain).c_str(), stdout);
    std::fflush(stdout);
    if (!result.resident) return result.exitCode;
    std::fprintf(stderr, "dizerod: no terminal, so no session was started\n");
    return 0;
}

// --help and --version, as GNU tools have them. No option of the program
// begins with two dashes, so neither hides one of its own.
constexpr const char* HELP_HEAD =
    "Usage: dizerod [OPTION]... [-- COMMAND [ARG]...]\n"
    "  or:  dizerod -R\n"
    "In a terminal, starts the program resident and hosts COMMAND (or $SHELL)\n"
    "under it: the hot key pops up help on the word under the cursor. Inside a\n"
    "session, a start goes to that session's PC. Without a terminal, the start\n"
    "alone runs and its report is printed.\n"
    "\n"
    "Options of the session:\n"
    "      --clipboard-write\n"
    "                 let the hosted program set the terminal's clipboard (OSC 52);\n"
    "                 it may never read it\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The program's own options, as its usage text gives them:\n";
constexpr const char* HELP_TAIL =
    "\n"
    "Exit status: the start's (0 installed or already loaded, 2 none to remove,\n"
    "3 cannot remove, 4 usage or a refused option), or in a session the hosted\n"
    "program's; 69 when the session turned a start inside it away or did not\n"
    "answer; 70 when the emulated PC faults. See dizerod(1).\n";

// The program's own usage text comes from a start with "?", so that the two
// never disagree.
int showHelp(const std::string& exe, const std::string& driveC) {
    std::fputs(HELP_HEAD, stdout);
    runStart({"?"}, exe, driveC);
    std::fputs("\n", stdout);
    std::fputs(host::helpDescription().c_str(), stdout);
    std::fputs(HELP_TAIL, stdout);
    return 0;
}

// The words after "--" are the hosted command's, so only those before it
// may be this command's own options.
int run(const std::vector<std::string>& words) {
    auto dashes = std::find(words.begin(), words.end(), "--");
    if (std::find(words.begin(), dashes, "--version") != dashes) {
        std::printf("dizerod %s\n", DIZEROD_VERSION);
        return 0;
    }
    if (std::find(words.begin(), dashes, "--help") != dashes)
        return showHelp(platform::ownExecutablePath(), platform::bundledDriveC());
    host::SessionRequest request;
    request.programArgs.assign(words.begin(), dashes);
    auto clipboard = std::remove(request.programArgs.begin(), request.programArgs.end(), "--clipboard-write");
    request.clipboardWrites = clipboard != request.programArgs.end();
    request.programArgs.erase(clipboard, request.programArgs.end());
    if (dashes != words.end()) request.command.assign(dashes + 1, words.end());
    // Inside a session a start is the session's, unless it asks for a
    // program to host: that is a session of its own.
    if (dashes == words.end())
        if (std::optional<int> exitCode = host::startInSession(request.programArgs)) return *exitCode;
    request.exePath = platform::ownExecutablePath();
    request.driveC = platform::bundledDriveC();
    if (!host::haveTerminal()) return runStart(request.programArgs, request.exePath, request.driveC);
    return host::runSession(request);
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        // An emulator fault's message says it is one.
        std::fflush(stdout);
        std::fprintf(stderr, "dizerod: %s\n", error.what());
        return EXIT_EMULATOR_FAULT;
    }
}
