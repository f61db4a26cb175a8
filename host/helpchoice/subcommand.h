// Subcommands: with the cursor on "commit" of "git commit", the page
// git-commit(1) is the one meant, where the help has a key for it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct CommandWord {
    std::string command;  // the word before, "git"
    std::string word;     // the word under the cursor, as word capture finds it
};

// The word that word capture takes at `column` of a screen row, and the
// word before it on the row with only blanks between; none without both.
std::optional<CommandWord> commandBeforeWord(std::string_view row, int column);

// The index `hdx` with the records of `words.word` led by a record for the
// topic of "command-word" (or "command_word"), when the index has that key;
// none when it has neither.
std::optional<std::string> indexLedBySubcommand(const std::string& hdx, const CommandWord& words);

}  // namespace host
