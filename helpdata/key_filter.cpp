/*
 * Builds the viewer's match list of record numbers with two scans of the index. The first scan
 * lists the keys that begin with the query and counts the other matches by distance; the counts
 * then give each distance its own stretch of the list, which the second scan fills. This sorts by
 * distance without storing the matches anywhere else. Both scans have to accept the same records,
 * or the stretches would not fit their contents.
 */
#include "helpdata/key_filter.h"

#include <cstring>

#include "helpdata/index_scan.h"
#include "helpformat/line_decoding.h"
#include "viewer/extras_state.h"

namespace helpdata {

namespace {
constexpr int DISTANCE_LEVELS = 64;  // every distance beyond the last counts as the last

// Callers sort out -1 first, as it would index before the array.
int clampedDistance(int distance) { return distance < DISTANCE_LEVELS ? distance : DISTANCE_LEVELS - 1; }

// Records of a key equal to the one before are passed over, as the index
// page passes over them.
struct RepeatFilter {
    char previous[helpformat::HDX_KEY_SIZE + 1] = "";
    // Only the key directly before is remembered, so this must see each record in order. An empty
    // key at the very start counts as a repeat.
    bool repeats(const NormalKey& key) {
        if (std::strcmp(previous, key.text) == 0) return true;
        std::memcpy(previous, key.text, sizeof(previous));
        return false;
    }
};
}  // namespace

int fuzzyDistance(const char* key, const char* query) {
    const int queryLength = int(std::strlen(query));
    if (queryLength == 0) return -1;
    int best = -1;
    for (int start = 0; key[start]; start++) {
        // Each occurrence of the first character is tried, since a later one may be tighter: for
        // "CP" in "CXCP" the start at 0 gives 4 and the start at 2 gives 2.
        if (key[start] != query[0]) continue;
        int at = start + 1;
        int matched = 1;
        for (; key[at] && matched < queryLength; at++)
            if (key[at] == query[matched]) matched++;
        // A later start has even fewer characters left to match, so none can succeed.
        if (matched < queryLength) break;
        // `at` is one past the last match. For "CP" in "XCOPY" start is 1 and `at` is 4, giving
        // one gap and a distance of 2 * 1 + 1 = 3.
        const int gaps = at - start - queryLength;
        const int distance = 2 * gaps + start;
        if (best < 0 || distance < best) best = distance;
    }
    return best;
}

int filterKeys(const char* query) {
    char wanted[viewer::QUERY_SIZE];
    std::strncpy(wanted, query, sizeof(wanted) - 1);
    wanted[sizeof(wanted) - 1] = '\0';
    for (char* c = wanted; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    const size_t wantedLength = std::strlen(wanted);
    platform::Le16* list = viewer::matchList();

    // First the keys that begin with the query, and a count of the others
    // by their distance; then the others, each into its distance's place.
    int listed = 0;
    int byDistance[DISTANCE_LEVELS] = {};
    RepeatFilter first;
    eachIndexRecord([&](const helpformat::HelpIndexRecord& record, int32_t number) {
        const NormalKey key = normalKey(record);
        if (first.repeats(key)) return true;
        // An empty query compares zero characters, so it matches each key and the list follows the
        // index.
        if (std::strncmp(key.text, wanted, wantedLength) == 0) {
            if (listed < viewer::MATCH_LIST_ENTRIES) list[listed++] = uint16_t(number);
            return true;
        }
        const int distance = fuzzyDistance(key.text, wanted);
        if (distance >= 0) byDistance[clampedDistance(distance)]++;
        return true;
    });
    int next[DISTANCE_LEVELS];
    int place = listed;
    // With 3 keys listed and counts 0, 2 and 1, distances 0 and 1 both begin at entry 3 and
    // distance 2 at entry 5; `place` ends as the total, 6.
    for (int level = 0; level < DISTANCE_LEVELS; level++) {
        next[level] = place;
        place += byDistance[level];
    }
    if (place == listed) return listed;
    RepeatFilter second;
    eachIndexRecord([&](const helpformat::HelpIndexRecord& record, int32_t number) {
        const NormalKey key = normalKey(record);
        // The repeat test comes first because it also records the key, even for keys that the
        // first scan listed.
        if (second.repeats(key) || std::strncmp(key.text, wanted, wantedLength) == 0) return true;
        const int distance = fuzzyDistance(key.text, wanted);
        if (distance < 0) return true;
        // The slot is used up even beyond the list's end; within one distance, index order is
        // kept.
        const int slot = next[clampedDistance(distance)]++;
        if (slot < viewer::MATCH_LIST_ENTRIES) list[slot] = uint16_t(number);
        return true;
    });
    return place < viewer::MATCH_LIST_ENTRIES ? place : viewer::MATCH_LIST_ENTRIES;
}

}  // namespace helpdata
