/*
 * Joins two help pairs by putting the second Help text after the first and moving the second's
 * index records by the first's length. The Help texts and the first index are read and the joint
 * size checked before anything is written; then each index is written in turn, and the Help file
 * last. A false return can therefore leave some indexes behind, which keptMerge clears by removing
 * the whole generation folder.
 */
#include "host/helpchoice/pair_merge.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "helpformat/help_limits.h"
#include "helpsource/index_order.h"
#include "manpages/file_replace.h"

namespace host {

namespace fs = std::filesystem;

bool mergePairs(const PairFiles& first, const PairFiles& second, const PairFiles& into, std::string& problem) {
    auto read = [&problem](const fs::path& path) {
        std::optional<std::string> bytes = manpages::readFile(path);
        if (!bytes) problem = "cannot read " + path.string();
        return bytes;
    };
    if (first.hdx.empty() || second.hdx.size() != into.hdx.size()) {
        problem = "no index to merge";
        return false;
    }
    std::optional<std::string> help = read(first.help), firstHdx = read(first.hdx.front()),
                               secondHelp = read(second.help);
    if (!help || !firstHdx || !secondHelp) return false;
    // The second file's first topic starts on a line of its own.
    if (!help->empty() && help->back() != '\n') *help += "\r\n";
    if (help->size() + secondHelp->size() > helpformat::HELP_MAX_BYTES) {
        problem = "the two Help files outgrow the index's offsets";
        return false;
    }
    const std::vector<helpsource::RankedKey> firstRecords = helpsource::rankedRecords(*firstHdx, 0);
    for (size_t i = 0; i < second.hdx.size(); i++) {
        const std::optional<std::string> secondHdx = read(second.hdx[i]);
        if (!secondHdx) return false;
        std::vector<helpsource::RankedKey> after = helpsource::rankedRecords(*secondHdx, 1);
        // With a first text of 1000 bytes, a topic at 200 in the second file is found at 1200 in
        // the joined one.
        for (helpsource::RankedKey& record : after) record.topicOffset += uint32_t(help->size());
        // Subtracted as signed numbers, so a first index already over the limit leaves room for 0
        // records instead of wrapping to a huge count.
        const size_t room = size_t(std::max<int32_t>(0, helpformat::HDX_MAX_RECORDS - int32_t(firstRecords.size())));
        if (after.size() > room) {
            // Sorting by rank moves the records to be dropped to the end: ranks 1, 3, 2 with room
            // for two keep 1 and 2. Equal ranks stay in their order.
            std::stable_sort(
                after.begin(), after.end(),
                [](const helpsource::RankedKey& a, const helpsource::RankedKey& b) { return a.rank < b.rank; });
            after.resize(room);
        }
        // A fresh copy each time round, because rankedIndex is handed the list by move and the
        // next index needs the first's records again.
        std::vector<helpsource::RankedKey> records = firstRecords;
        records.insert(records.end(), after.begin(), after.end());
        std::string hdx;
        try {
            hdx = helpsource::rankedIndex(std::move(records));
        } catch (const std::invalid_argument& error) {
            problem = error.what();
            return false;
        }
        if (!manpages::replaceFile(into.hdx[i], hdx)) {
            problem = "cannot write " + into.hdx[i].string();
            return false;
        }
    }
    if (!manpages::replaceFile(into.help, *help, *secondHelp)) {
        problem = "cannot write " + into.help.string();
        return false;
    }
    return true;
}

}  // namespace host
