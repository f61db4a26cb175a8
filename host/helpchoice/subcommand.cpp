/*
 * Finds a command and its subcommand on a screen row and builds an index in which the subcommand's
 * own word leads to the joint page. The row scan yields a pair of words. The index step looks for
 * a key joining the two and, if found, adds a record for the bare second word. Both steps return
 * none when a part is missing.
 */
#include "host/helpchoice/subcommand.h"

#include <vector>

#include "helpformat/help_records.h"
#include "helpformat/line_decoding.h"
#include "helpsource/help_writer.h"
#include "helpsource/index_order.h"

namespace host {

namespace {

// A column outside the row counts as no word character, so the scans stop at either edge.
bool wordChar(std::string_view row, int column) {
    return column >= 0 && size_t(column) < row.size() && helpformat::isWordChar(row[size_t(column)]) != 0;
}

int wordStart(std::string_view row, int column) {
    while (wordChar(row, column - 1)) column--;
    return column;
}

std::string wordAt(std::string_view row, int start) {
    int end = start;
    while (wordChar(row, end)) end++;
    return std::string(row.substr(size_t(start), size_t(end - start)));
}

}  // namespace

std::optional<CommandWord> commandBeforeWord(std::string_view row, int column) {
    // Where word capture starts: the word under the cursor, or the one just
    // left of it, or the next one on the right.
    int start = -1;
    if (wordChar(row, column)) {
        start = wordStart(row, column);
    } else if (wordChar(row, column - 1)) {
        start = wordStart(row, column - 1);
    } else {
        for (int c = column + 1; size_t(c) < row.size() && start < 0; c++) {
            if (wordChar(row, c)) start = c;
        }
    }
    // -1 means no word was found; 0 leaves no room for a command before it. For "git commit" with
    // the cursor at 6, start is 4 and the blank at 3 leads back to "git".
    if (start <= 0) return std::nullopt;
    int before = start - 1;
    if (row[size_t(before)] != ' ') return std::nullopt;
    while (before >= 0 && row[size_t(before)] == ' ') before--;
    if (!wordChar(row, before)) return std::nullopt;
    return CommandWord{wordAt(row, wordStart(row, before)), wordAt(row, start)};
}

std::optional<std::string> indexLedBySubcommand(const std::string& hdx, const CommandWord& words) {
    std::vector<helpsource::RankedKey> records = helpsource::rankedRecords(hdx, 1);
    const std::string word = helpsource::sortKey(words.word);
    if (word.empty()) return std::nullopt;
    // All records are tried with '-' first, so a hyphenated key wins wherever it stands.
    for (const char joiner : {'-', '_'}) {
        const std::string page = helpsource::sortKey(words.command + joiner + words.word);
        for (const helpsource::RankedKey& record : records) {
            if (helpsource::sortKey(record.key) != page) continue;
            // Growing the vector can invalidate `record` and the loop's iterators, so return
            // straight after it.
            records.push_back(
                {words.word.substr(0, size_t(helpformat::HDX_KEY_SIZE)), record.topicOffset, record.endRule, {0, 0}});
            return helpsource::rankedIndex(std::move(records));
        }
    }
    return std::nullopt;
}

}  // namespace host
