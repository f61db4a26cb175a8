#include "helpdata/key_lookup.h"

#include <cstddef>
#include <cstring>

#include "helpdata/index_scan.h"
#include "helpdata/popup_state.h"
#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "viewer/extras_state.h"

namespace helpdata {

namespace {
// Reads record `number` into the record aside; the caller keeps the file's
// position.
bool readAside(int handle, int32_t number, helpformat::HelpIndexRecord& out) {
    const platform::FarPtr aside =
        viewer::extrasAddress(uint16_t(viewer::EXTRAS_STATE_OFFSET + offsetof(viewer::ExtrasState, asideRecord)));
    if (platform::dosSeek(handle, (number - 1) * helpformat::HDX_RECORD_SIZE, platform::SeekOrigin::Start) < 0 ||
        platform::dosRead(handle, aside, helpformat::HDX_RECORD_SIZE) != helpformat::HDX_RECORD_SIZE)
        return false;
    out = viewer::extrasState().asideRecord;
    helpformat::restoreCtrlZBytes(out);
    return true;
}

// Calls `visit` with each record whose key is the word, in index order,
// until it gives true; gives that record's number, or 0. The HDX file is
// left where it stood.
template <class Visit>
int32_t eachRecordOfKey(const char* word, Visit visit) {
    char wanted[helpformat::HDX_KEY_SIZE + 2];
    std::strncpy(wanted, word, sizeof(wanted) - 1);
    wanted[sizeof(wanted) - 1] = '\0';
    const int length = helpformat::normaliseWord(wanted, helpformat::HDX_KEY_SIZE + 1);
    if (length == 0 || length > helpformat::HDX_KEY_SIZE) return 0;

    const int handle = fileHandle(popupState().hdxHandle);
    const int32_t kept = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    const int32_t count = int32_t(popupState().recordCount);
    int32_t found = 0;
    // The first record whose key is not below the word, then those equal.
    int32_t low = 1;
    int32_t high = count + 1;
    helpformat::HelpIndexRecord record{};
    bool readable = true;
    while (readable && low < high) {
        const int32_t mid = (low + high) / 2;
        readable = readAside(handle, mid, record);
        if (std::strcmp(normalKey(record).text, wanted) < 0) low = mid + 1;
        else high = mid;
    }
    for (int32_t number = low; readable && found == 0 && number <= count; number++) {
        readable = readAside(handle, number, record) && std::strcmp(normalKey(record).text, wanted) == 0;
        if (readable && visit(record)) found = number;
    }
    if (kept >= 0) platform::dosSeek(handle, kept, platform::SeekOrigin::Start);
    return found;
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
