/*
 * Reads script lines, lets their commands queue steps, and runs the PC on those steps. runScript
 * boots the machine, attaches a ScriptSource as both console sink and event source, and hands
 * control to runTopLevel; from then on the script is pulled in through advance. A script error or
 * a fault unwinds to runScript as an exception, which becomes the exit code.
 */
#include "sim/script.h"

#include <istream>
#include <ostream>
#include <sstream>

#include "platform/controls.h"
#include "platform/dos_state.h"
#include "platform/fault.h"
#include "sim/commands.h"
#include "sim/programs.h"
#include "sim/script_line.h"

namespace sim {

ScriptSource::ScriptSource(std::istream& script, std::ostream& out, const SimOptions& options)
    : script(script), out(out), options(options) {}

bool ScriptSource::advance() {
    // Queued steps are used up before another line is read. A command that queues nothing has done
    // its work already, so reading goes on until a step exists or the script ends.
    while (steps.empty()) {
        std::string text;
        if (!std::getline(script, text)) return false;
        ScriptLine line = splitLine(++lineNumber, std::move(text));
        if (isCommentOrBlank(line)) continue;
        const Command* command = findCommand(line.words[0]);
        if (!command) scriptError(line, "unknown command '" + line.words[0] + "'");
        command->run(*this, line);
        out.flush();
    }
    // Taken off the queue before it runs: the step may wait for keys, and
    // the advances made meanwhile go on with the next steps.
    std::function<void()> run = steps.front().run;
    // A step with `remaining` 3 serves three advances and leaves the queue on the third. `run` is
    // a copy, so it outlives the removal.
    if (--steps.front().remaining == 0) steps.pop_front();
    run();
    return true;
}

void ScriptSource::writeConsole(std::string_view text) {
    for (char c : text) {
        // The held return survives between calls, so a "\r\n" split over two writes still becomes
        // "\n". In "50%\r60%" the '6' shows the return was a lone one, and it is written first.
        if (carriageReturnHeld) {
            carriageReturnHeld = false;
            if (c == '\n') {
                out << '\n';
                atLineStart = true;
                continue;
            }
            out << '\r';
            atLineStart = false;
        }
        if (c == '\r') {
            carriageReturnHeld = true;
            continue;
        }
        out << c;
        atLineStart = c == '\n';
    }
}

void ScriptSource::endConsoleLine() {
    carriageReturnHeld = false;
    if (!atLineStart) out << '\n';
    atLineStart = true;
}

void ScriptSource::printLine(const std::string& line) {
    endConsoleLine();
    out << line << '\n';
}

int runScript(std::istream& script, std::ostream& out, std::ostream& errors, const SimOptions& options) {
    platform::Machine m;
    platform::CurrentMachine current(m);
    ScriptSource source(script, out, options);
    auto report = [&](int line, const char* message) {
        source.endConsoleLine();
        out.flush();
        errors << "line " << line << ": " << message << '\n';
    };
    try {
        platform::bootMachine({options.driveC});
        registerSimPrograms();
        if (options.setup) options.setup();
        // Only after booting, since `m.dos` is used here.
        m.dos->consoleSink = [&source](std::string_view text) { source.writeConsole(text); };
        m.events = &source;
        platform::runTopLevel(source);
    } catch (const platform::EventsExhausted&) {
        // The script ended while the PC waited somewhere inside: a normal end.
    } catch (const ScriptError& error) {
        report(error.line, error.what());
        return 2;
    } catch (const platform::EmulatorFault& fault) {
        // A fault carries no script line, so the line read last stands in for it.
        report(source.lineNumber, fault.what());
        return 3;
    }
    source.endConsoleLine();
    out.flush();
    return 0;
}

ScriptRun runScriptText(const std::string& script, const SimOptions& options) {
    std::istringstream in(script);
    std::ostringstream out, errors;
    int exitCode = runScript(in, out, errors, options);
    return {exitCode, out.str(), errors.str()};
}

}  // namespace sim
