// The command-line options: each argument is one option, and its handler
// writes fields of the running copy's PatchBlock. A refused value, the usage
// text and -R end the program.
#pragma once

namespace startup {

// Walks the arguments after the program's path, left to right, and
// dispatches each; returns only when every one was accepted.
void parseOptions(int argc, char* argv[]);

// Each takes the whole argument ("-sa", "-S:M", ...).
void parseScreenOption(const char* arg);
void parseHotKeyOption(const char* arg);
void parseWindowColour(const char* arg);
void parseTextColour(const char* arg);
void parseBackgroundColour(const char* arg);
void parseFileOption(const char* arg);
// The key after the '+' at `plusIndex` of a -H argument: sets scanCode.
void parseHotKeyName(const char* arg, int plusIndex);

// Prints the usage text and ends the program with exit code 4.
[[noreturn]] void showUsage();

// The longest name -F takes for the Help file.
constexpr int FILE_NAME_MAX = 60;

}  // namespace startup
