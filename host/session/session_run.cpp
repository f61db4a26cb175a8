#include "host/session/session_run.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/helpchoice/session_help.h"
#include "host/keys/kitty_keyboard.h"
#include "host/session/session.h"
#include "host/session/session_guard.h"
#include "host/session/terminal_features.h"
#include "host/starts/socket_folder.h"
#include "host/starts/start_server.h"
#include "platform/controls.h"
#include "platform/dos_state.h"
#include "platform/queued_events.h"
#include "program/patch_block.h"
#include "startup/program_image.h"

namespace host {

namespace {
// The exit code of a shell for a command it cannot find.
constexpr int EXIT_CANNOT_RUN = 127;
// How long the start waits for the terminal's answer to the keyboard query:
// a terminal nearby answers within a few milliseconds, and one that answers
// later is taken by the session when its answer comes.
constexpr std::chrono::milliseconds QUERY_WAIT{40};

// The hot key of the copy that went resident, as its block holds it.
HotKey residentHotKey() {
    for (const platform::ProcessRecord& record : platform::machine().dos->processes) {
        if (!record.resident) continue;
        const program::PatchBlock& block = platform::recordAt<program::PatchBlock>(record.dataSegment, 0);
        return {block.hotKey.shiftMask, block.hotKey.scanCode};
    }
    return {};
}

// The user's shell when no command is given, as a new terminal starts it.
std::vector<std::string> commandToHost(const SessionRequest& request) {
    if (!request.command.empty()) return request.command;
    const char* shell = std::getenv("SHELL");
    return {shell && *shell ? shell : "/bin/sh"};
}

// The terminal taken and the program started in it, then the PC run under
// the program until it ends; its exit code. `child` is the caller's, so that
// a way out through an exception can still hang up on the program; `begin`
// comes with the start-up's report to open the screen, the socket, the
// executable and the help that the program's opens of its help files get.
int hostProgram(SessionGuard& guard, HostedProgram& child, const std::vector<std::string>& command, SessionStart begin,
                const std::string& startsNotice) {
    OuterTerminal& term = guard.terminal();
    takeScreen(term);
    const char* termName = std::getenv("TERM");
    begin.decoder.family = terminalFamilyFor(termName ? termName : "");
    askLooks(term, termName ? termName : "");
    bool kitty = askForKitty(term, begin.decoder, begin.early, QUERY_WAIT);
    if (kitty) {
        pushKitty(term, KITTY_SESSION_FLAGS);
        begin.decoder.kitty = true;
    }
    begin.features = outerFeaturesFor(termName ? termName : "", kitty);
    terminalSize(term, begin.rows, begin.cols);
    HostedStart hosted;
    hosted.argv = command;
    // Empty without a socket, so that starts inside do not reach an outer session.
    hosted.env = {{"TERM", "xterm-256color"}, {"DIZEROD_SESSION", begin.starts ? begin.starts->socketPath() : ""}};
    hosted.rows = begin.rows;
    hosted.cols = begin.cols;
    child = startHosted(hosted);
    offerChosenHelp(*begin.help, child.master.get());

    begin.hotKey = residentHotKey();
    std::string notice = hotKeyNotice(hotKeyReach(begin.hotKey, kitty, begin.decoder.family));
    if (!notice.empty()) begin.opening.push_back(notice + "\r\n");
    if (!startsNotice.empty()) begin.opening.push_back(startsNotice + "\r\n");
    SessionSource session(term, guard.signals(), child, std::move(begin));
    platform::runTopLevel(session);
    return exitCodeOf(session.waitStatus());
}
}  // namespace

int runSession(const SessionRequest& request) {
    platform::Machine m;
    platform::CurrentMachine current(m);
    platform::QueuedEvents noEvents;
    m.events = &noEvents;
    platform::bootMachine({request.driveC});
    startup::registerDizerod();
    platform::RunResult start = platform::runProgramOffScreen("dizerod", request.programArgs, request.exePath);
    if (!start.resident) {
        std::fwrite(start.output.data(), 1, start.output.size(), stdout);
        std::fflush(stdout);
        return start.exitCode;
    }

    // A program that cannot be run is said so on the terminal as it is,
    // not on a screen that goes again at once.
    std::vector<std::string> command = commandToHost(request);
    if (!canRun(command[0])) {
        std::fprintf(stderr, "dizerod: cannot run %s: no such program\n", command[0].c_str());
        return EXIT_CANNOT_RUN;
    }

    // Which help the program shows is settled, and said, while the terminal
    // is still the user's: a first start makes the manual pages' pair here.
    HelpChoice help = chooseHelp(residentHelpSetting().value_or(HelpSetting{}));
    std::fprintf(stderr, "%s\n", help.notice.c_str());

    // Starts typed in the hosted program reach this PC through the socket;
    // without one they run as sessions of their own.
    std::optional<StartServer> starts;
    std::string startsNotice;
    try {
        starts.emplace(sessionSocketFolder(), geteuid());
    } catch (const std::runtime_error& error) {
        startsNotice =
            std::string("dizerod: ") + error.what() + ": a dizerod started in this session starts one of its own";
    }

    SessionStart begin;
    // The start-up's report stands at the top, as a PC leaves it.
    begin.opening.push_back(start.output);
    begin.starts = starts ? &*starts : nullptr;
    begin.exePath = request.exePath;
    begin.help = &help;
    begin.clipboardWrites = request.clipboardWrites;
    SessionGuard guard;
    HostedProgram child;
    try {
        return hostProgram(guard, child, command, std::move(begin), startsNotice);
    } catch (const SessionSignalled& signalled) {
        // Raised again, the signal ends the process without unwinding.
        guard.restore();
        if (child.pid > 0) kill(child.pid, SIGHUP);
        starts.reset();
        signal(signalled.signal, SIG_DFL);
        raise(signalled.signal);
        return 128 + signalled.signal;
    } catch (...) {
        if (child.pid > 0) kill(child.pid, SIGHUP);
        throw;
    }
}

}  // namespace host
