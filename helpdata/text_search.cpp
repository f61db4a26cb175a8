#include "helpdata/text_search.h"

#include <cstdint>

#include "helpdata/index_scan.h"
#include "helpdata/key_lookup.h"
#include "helpdata/popup_state.h"
#include "helpdata/topic_scan.h"
#include "helpformat/line_decoding.h"
#include "viewer/extras_state.h"

namespace helpdata {

namespace {
// The matched lines and the topic each belongs to: the record whose topic
// starts last at or before the line.
struct TextMatches {
    platform::Le32 lineOffset[viewer::TEXT_MATCH_ENTRIES];
    platform::Le32 topicOffset[viewer::TEXT_MATCH_ENTRIES];
    platform::Le16 record[viewer::TEXT_MATCH_ENTRIES];  // 0: none yet
};
static_assert(sizeof(TextMatches) <= viewer::LIST_AREA_BYTES);

// In the bytes of the match list: the list written at their start overtakes
// only matched lines' offsets, which the listing no longer reads.
TextMatches& textMatches() {
    return platform::recordAt<TextMatches>(platform::programDataSegment(), viewer::LIST_AREA_OFFSET);
}

int findMatchedLines(const char* text) {
    TextMatches& matches = textMatches();
    int found = 0;
    TopicScan scan;
    beginScan(scan, fileHandle(popupState().helpHandle), 0, 0, false, 0);
    ScannedLine line;
    bool sectionCounted = false;
    while (found < viewer::TEXT_MATCH_ENTRIES && nextLine(scan, line)) {
        if (line.headingAtStart) sectionCounted = false;
        if (sectionCounted || findText(line.text, text, 0) < 0) continue;
        matches.lineOffset[found] = uint32_t(line.offset);
        matches.record[found] = 0;
        found++;
        sectionCounted = true;
    }
    finishScan(scan);
    return found;
}

// The first matched line at or after `offset`.
int firstLineFrom(const TextMatches& matches, int count, int32_t offset) {
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (int32_t(uint32_t(matches.lineOffset[mid])) < offset) low = mid + 1;
        else high = mid;
    }
    return low;
}
// Of the keys that lead to one topic, the one its heading names (the first
// word of its first line) stands for it; another when none does.
uint16_t headingRecord(uint16_t record, int32_t topicStart) {
    TopicScan scan;
    beginScan(scan, fileHandle(popupState().helpHandle), topicStart, 0, false, 0);
    ScannedLine line;
    const bool read = nextLine(scan, line);
    finishScan(scan);
    if (!read) return record;
    const char* word = line.text;
    while (*word && !helpformat::isWordChar(*word)) word++;
    const int32_t named = recordOfKeyAt(word, topicStart);
    return named != 0 ? uint16_t(named) : record;
}
}  // namespace

int searchTopicsText(const char* text) {
    TextMatches& matches = textMatches();
    const int count = findMatchedLines(text);
    if (count == 0) return 0;
    // A record is the topic of the first matched line from its start on
    // when no later topic starts before that line; carrying the latest
    // start forward gives every line its topic.
    eachIndexRecord([&](const helpformat::HelpIndexRecord& record, int32_t number) {
        const int32_t start = int32_t(uint32_t(record.topicOffset));
        const int k = firstLineFrom(matches, count, start);
        if (k < count && (matches.record[k] == 0 || start > int32_t(uint32_t(matches.topicOffset[k])))) {
            matches.record[k] = uint16_t(number);
            matches.topicOffset[k] = uint32_t(start);
        }
        return true;
    });
    platform::Le16* list = viewer::matchList();
    int listed = 0;
    uint16_t latest = 0;
    int32_t latestStart = -1;
    int32_t listedStart = -1;
    for (int k = 0; k < count; k++) {
        if (matches.record[k] != 0 && int32_t(uint32_t(matches.topicOffset[k])) > latestStart) {
            latest = matches.record[k];
            latestStart = int32_t(uint32_t(matches.topicOffset[k]));
        }
        if (latest == 0 || latestStart == listedStart) continue;
        list[listed++] = headingRecord(latest, latestStart);
        listedStart = latestStart;
    }
    return listed;
}

}  // namespace helpdata
