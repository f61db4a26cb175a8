/*
 * Arranges index records so that the preferred one of several equal keys stands where the viewer's
 * binary search stops. searchLanding replays that search, rankedIndex sorts the records and turns
 * each run of equal keys to fit, and rankedRecords reads such an index back into ranks. The
 * landing depends on the sort keys alone, so moving records within a run does not shift it.
 */
#include "helpsource/index_order.h"

#include <algorithm>
#include <cstring>

#include "helpformat/line_decoding.h"
#include "helpsource/help_writer.h"

namespace helpsource {

int32_t searchLanding(const std::vector<std::string>& sortKeys, const std::string& word) {
    int32_t low = 1, high = int32_t(sortKeys.size());
    bool up = true;
    // False at the start only for an empty list; the bounds count from 1 and never drop below it.
    while (high >= 1) {
        int32_t mid = (low + high) / 2;
        // An odd sum is rounded towards the side the search last moved to. With the keys A and B
        // and the word B, the first probe is 2 and hits; rounded down it would be 1, and the
        // search would end without reaching B.
        if ((low + high) % 2 != 0 && up) mid++;
        const int compared = sortKeys[size_t(mid - 1)].compare(word);
        if (compared == 0) return mid;
        if (compared > 0) {
            up = false;
            // A bound that would not move means the range is used up; going on would probe the
            // same record forever.
            if (high == mid) return 0;
            high = mid;
        } else {
            up = true;
            if (low == mid) return 0;
            low = mid;
        }
    }
    return 0;
}

std::string rankedIndex(std::vector<RankedKey> records) {
    std::vector<std::pair<std::string, size_t>> order;
    order.reserve(records.size());
    // Sorts pairs of sort key and position, so the records stay put and each sort key is worked
    // out once.
    for (size_t i = 0; i < records.size(); i++) order.emplace_back(sortKey(records[i].key), i);
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return records[a.second].rank < records[b.second].rank;
    });
    std::vector<std::string> sortKeys;
    sortKeys.reserve(order.size());
    // Remains valid through the rotations below, which exchange only entries with equal keys.
    for (const auto& entry : order) sortKeys.push_back(entry.first);
    for (size_t start = 0; start < order.size();) {
        size_t end = start + 1;
        while (end < order.size() && order[end].first == order[start].first) end++;
        const int32_t landing = searchLanding(sortKeys, order[start].first);
        if (end - start > 1 && landing > 0) {
            // The run in rank order, turned so that its first stands at the landing.
            const size_t shift = size_t(landing - 1) - start;
            std::rotate(order.begin() + long(start), order.begin() + long(end - shift), order.begin() + long(end));
        }
        start = end;
    }
    std::string hdx;
    hdx.reserve(order.size() * sizeof(helpformat::HelpIndexRecord));
    for (const auto& entry : order) {
        const RankedKey& r = records[entry.second];
        const helpformat::HelpIndexRecord record = makeIndexRecord(r.key, r.topicOffset, r.endRule);
        hdx.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return hdx;
}

std::vector<RankedKey> rankedRecords(const std::string& hdx, int group) {
    std::vector<RankedKey> records;
    std::vector<std::string> sortKeys;
    for (size_t at = 0; at + sizeof(helpformat::HelpIndexRecord) <= hdx.size();
         at += sizeof(helpformat::HelpIndexRecord)) {
        helpformat::HelpIndexRecord record;
        std::memcpy(&record, hdx.data() + at, sizeof record);
        // Has to come before topicOffset is read, because makeIndexRecord stored 0 in place of the
        // flagged bytes.
        helpformat::restoreCtrlZBytes(record);
        // The length is bounded because a key that fills its field has no zero after it.
        const std::string key(record.key, strnlen(record.key, helpformat::HDX_KEY_SIZE));
        // The second rank is a placeholder until the runs are known, in the loop below.
        records.push_back({key, uint32_t(record.topicOffset), record.endRule, {group, 0}});
        sortKeys.push_back(sortKey(key));
    }
    for (size_t start = 0; start < records.size();) {
        size_t end = start + 1;
        while (end < records.size() && sortKeys[end] == sortKeys[start]) end++;
        const int32_t landing = searchLanding(sortKeys, sortKeys[start]);
        // The records come in file order, which may not be sorted, so the landing can be 0 or lie
        // in another run. The places are then counted from the run's start.
        const bool inRun = landing > int32_t(start) && size_t(landing) <= end;
        const size_t first = inRun ? size_t(landing - 1) : start;
        const size_t length = end - start;
        // Adding length first keeps the unsigned difference from going below zero. A run at 1 to 3
        // with first 2 gets the places 2, 0, 1, the order rankedIndex would lay down again.
        for (size_t i = start; i < end; i++) records[i].rank[1] = int((i + length - first) % length);
        start = end;
    }
    return records;
}

}  // namespace helpsource
