// One line of a script, split into words, and the checked readings of its
// arguments. Every reading that fails throws a ScriptError naming the line.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

struct ScriptLine {
    int number = 0;
    std::string text;                // without its line end
    std::vector<std::string> words;  // split at blanks and tabs
    std::vector<size_t> starts;      // where each word begins in `text`
};

ScriptLine splitLine(int number, std::string text);
// Blank lines and lines whose first word begins with '#'.
bool isCommentOrBlank(const ScriptLine& line);

[[noreturn]] void scriptError(const ScriptLine& line, const std::string& message);
// Exactly `low` to `high` arguments after the command word.
void expectArguments(const ScriptLine& line, size_t low, size_t high);
// The decimal argument `index` (1 is the first after the command), checked
// against its range; `what` names it in the message.
int numberArgument(const ScriptLine& line, size_t index, int low, int high, const char* what);
// The rest of the line from argument `index` on, as it stands: everything
// after the one blank that ends the word before it.
std::string restArgument(const ScriptLine& line, size_t index);
// The same with each `\xNN` decoded into the byte NN; any other backslash
// stands for itself, so DOS paths need no escapes.
std::string textArgument(const ScriptLine& line, size_t index);
// `on`/`off` (or `1`/`0` when `digits`).
bool switchArgument(const ScriptLine& line, size_t index, bool digits);

}  // namespace sim
