/*
 * Finds the index record for a word by repeated binary searches in the file itself, without
 * loading the index. Each probe stores its number in PopupState, reads that record into the same
 * state and compares its key with searchWord there, so the last probe stays visible to the caller.
 * The first pass demands the whole key, and the later ones compare fewer and fewer leading
 * characters. The keys have to be in ascending unsigned byte order for the halving to work.
 */
#include "helpdata/index_search.h"

#include <algorithm>
#include <cstddef>

#include "helpdata/popup_state.h"
#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "viewer/error_box.h"

namespace helpdata {

int16_t countIndexRecords(int handle) {
    const int32_t size = platform::dosSeek(handle, 0, platform::SeekOrigin::End);
    if (size < 1) return 0;
    // The limit is applied before narrowing: a file of 2,000,000 bytes has 71,428 records, which
    // would not fit in 16 bits.
    return int16_t(std::min<int32_t>(size / helpformat::HDX_RECORD_SIZE, helpformat::HDX_MAX_RECORDS));
}

void readIndexRecord() {
    PopupState& state = popupState();
    const int handle = fileHandle(state.hdxHandle);
    const int32_t number = int32_t(uint32_t(state.recordNumber));
    if (platform::dosSeek(handle, (number - 1) * helpformat::HDX_RECORD_SIZE, platform::SeekOrigin::Start) < 0) {
        viewer::errorBox(viewer::ERROR_INDEX_SEEK_FAILED);
        return;
    }
    if (platform::dosRead(handle, popupStateAddress(offsetof(PopupState, record)), helpformat::HDX_RECORD_SIZE) !=
        helpformat::HDX_RECORD_SIZE) {
        viewer::errorBox(viewer::ERROR_INDEX_READ_FAILED);
        return;
    }
    helpformat::restoreCtrlZBytes(state.record);
}

namespace {

// Unsigned byte comparison of at most n characters, a NUL of either side
// taking part.
int compareKey(const char* key, const char* word, int n) {
    for (int i = 0; i < n; i++) {
        const uint8_t a = uint8_t(key[i]);
        const uint8_t b = uint8_t(word[i]);
        if (a != b) return a < b ? -1 : 1;
        // Both texts end here; the bytes behind the NUL are leftovers and must not be compared.
        if (a == 0) return 0;
    }
    return 0;
}

}  // namespace

int searchIndex() {
    PopupState& state = popupState();
    // This leaves the file at its end, which does not matter as each probe seeks for itself.
    const int16_t count = countIndexRecords(fileHandle(state.hdxHandle));
    state.recordCount = uint32_t(int32_t(count));
    if (count == 0) {
        viewer::errorBox(viewer::ERROR_FILE_FAILURE);
        return 0;
    }
    bool firstPass = true;
    int n = 0;
    for (;;) {
        int32_t low = 1;
        int32_t high = count;
        bool up = true;
        // Record 1 is a bound that no probe has compared yet; with two
        // records the first probe is record 2, so it must be visited
        // explicitly before the pass may end on the high side.
        bool lowCompared = false;
        bool finished = false;
        while (!finished) {
            const int32_t sum = low + high;
            // An odd sum rounds towards the side the last step moved to. With bounds 4 and 5 the
            // probe is 5 after a step up and 4 after a step down, so the bound not yet settled
            // gets its turn.
            const int32_t mid = sum / 2 + ((sum & 1) && up ? 1 : 0);
            state.recordNumber = uint32_t(mid);
            readIndexRecord();
            const int keyLength = helpformat::normaliseWord(state.record.key, helpformat::HDX_KEY_SIZE);
            // The longer of the two lengths makes the match exact: "DI" against "DIR" compares
            // three characters and the NUL differs from R.
            if (firstPass)
                n = std::max(helpformat::normaliseWord(state.searchWord, helpformat::HDX_KEY_SIZE), keyLength);
            if (mid == low) lowCompared = true;
            const int order = compareKey(state.record.key, state.searchWord, n);
            if (order > 0) {
                up = false;
                // The upper bound itself is above the word. If the lower bound is still unread,
                // closing the range onto it makes it the next probe.
                if (high == mid) {
                    if (lowCompared) finished = true;
                    else high = low;
                } else {
                    high = mid;
                }
            } else if (order < 0) {
                up = true;
                if (low == mid) finished = true;
                else low = mid;
                lowCompared = true;
            } else {
                // Any nonzero byte in the record becomes rule 1.
                state.topicEndRule = state.record.endRule != 0 ? 1 : 0;
                return 1;
            }
        }
        // The second pass uses the word's own length, so "COP" can now find "COPY". After that
        // "COPYX" is tried as "COPY", "COP" and "CO"; two characters are the shortest cut. Where
        // several keys share the prefix, the first one probed wins, not necessarily the first in
        // the index.
        if (firstPass) {
            firstPass = false;
            n = helpformat::normaliseWord(state.searchWord, helpformat::HDX_KEY_SIZE);
            // An empty word would match every key over zero characters.
            if (n == 0) return 0;
        } else if (n > 2) {
            n--;
        } else {
            return 0;
        }
    }
}

}  // namespace helpdata
