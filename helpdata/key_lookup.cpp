#include "helpdata/key_lookup.h"

#include <cstring>

#include "helpdata/index_scan.h"
#include "helpdata/popup_state.h"
#include "helpformat/line_decoding.h"

namespace helpdata {

namespace {
// Calls `visit` with each record whose key is the word, in index order,
// until it gives true; gives that record's number, or 0.
template <class Visit>
int32_t eachRecordOfKey(const char* word, Visit visit) {
    char wanted[helpformat::HDX_KEY_SIZE + 2];
    std::strncpy(wanted, word, sizeof(wanted) - 1);
    wanted[sizeof(wanted) - 1] = '\0';
    const int length = helpformat::normaliseWord(wanted, helpformat::HDX_KEY_SIZE + 1);
    if (length == 0 || length > helpformat::HDX_KEY_SIZE) return 0;

    // The first record whose key is not below the word.
    const int32_t count = int32_t(popupState().recordCount);
    int32_t low = 1;
    int32_t high = count + 1;
    helpformat::HelpIndexRecord record{};
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        if (!peekIndexRecord(mid, record)) return 0;
        if (std::strcmp(normalKey(record).text, wanted) < 0) low = mid + 1;
        else high = mid;
    }
    for (int32_t number = low; number <= count; number++) {
        if (!peekIndexRecord(number, record) || std::strcmp(normalKey(record).text, wanted) != 0) return 0;
        if (visit(record)) return number;
    }
    return 0;
}
}  // namespace

bool keyLeadsElsewhere(const char* word, int32_t topicStart) {
    return eachRecordOfKey(word, [&](const helpformat::HelpIndexRecord& record) {
               return int32_t(uint32_t(record.topicOffset)) != topicStart;
           }) != 0;
}

int32_t recordOfKeyAt(const char* word, int32_t topicStart) {
    return eachRecordOfKey(word, [&](const helpformat::HelpIndexRecord& record) {
        return int32_t(uint32_t(record.topicOffset)) == topicStart;
    });
}

}  // namespace helpdata
