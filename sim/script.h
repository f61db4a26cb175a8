// The script interpreter: an event source that reads one command a line and
// drives a booted PC with it.
//
// The machine calls `advance` at its delivery points, also from deep inside
// the PC while a program waits for a key, so the lines that follow are then
// executed there. Commands that print or set something up act as soon as
// they are read; commands that make something happen to the PC (keys,
// ticks, idle calls, holds) become steps, and each advance runs one step.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/plain_text.h"

namespace sim {

struct SimOptions {
    std::string driveC;                // host folder of drive C:, empty for none
    std::filesystem::path baseFolder;  // relative host paths of `drive` and `exe`; empty: the working folder
    std::function<void()> setup;       // runs after boot and the registration of the programs
    // Each command line printed as "> LINE" when it is read, comment lines
    // as they stand, so what follows a command is what it printed or what
    // the PC did on it; blank lines are left out.
    bool echo = false;
};

// Something a command makes happen to the PC, `remaining` more times.
struct ScriptStep {
    std::function<void()> run;
    int remaining = 1;
};

struct ScriptSource : platform::EventSource {
    ScriptSource(std::istream& script, std::ostream& out, const SimOptions& options);
    bool advance() override;

    std::istream& script;
    std::ostream& out;
    SimOptions options;
    int lineNumber = 0;  // the line read last
    std::deque<ScriptStep> steps;
    std::string exePath;    // what `run dizerod` loads, empty for the built-in image
    bool diskHeld = false;  // a `disk 1` waits for its `disk 0`

    // DOS console output as it is written, "\r\n" line ends turned into
    // "\n"; a carriage return is held until the next byte shows what it is.
    void writeConsole(std::string_view text);
    // Ends the console's last line, if it is open, so that what follows
    // begins on a line of its own; a carriage return held there ends it.
    void endConsoleLine();
    // A line of the simulator's own.
    void printLine(const std::string& line);
    platform::PlainText console;
    bool atLineStart = true;
};

// Boots a PC, registers the simulator's programs and runs the script on it.
// Exit code: 0 when the script ends (wherever the PC is), 2 after a script
// error, 3 after a fault of the emulator; either is reported on `errors` as
// "line N: message".
int runScript(std::istream& script, std::ostream& out, std::ostream& errors, const SimOptions& options);

struct ScriptRun {
    int exitCode = 0;
    std::string output;
    std::string errors;
};
ScriptRun runScriptText(const std::string& script, const SimOptions& options = {});

}  // namespace sim
