/*
 * Reads index records outside the binary search, either all in file order or a single one by
 * number. The full scan fills the viewer's read buffer with a batch of records and hands them out
 * one at a time, while the single read goes through a separate record in the extras state. Both
 * ask for the file's position first and seek back to it at the end, so they depend on an open HDX
 * file; the scan also needs recordCount to be set beforehand.
 */
#include "helpdata/index_scan.h"

#include <cstddef>
#include <cstring>

#include "helpdata/popup_state.h"
#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "viewer/extras_state.h"

namespace helpdata {

namespace {
// The division drops the remainder, so a full batch ends on a record boundary.
constexpr int RECORDS_PER_READ = viewer::READ_BUFFER_BYTES / helpformat::HDX_RECORD_SIZE;

int hdxFile() { return fileHandle(popupState().hdxHandle); }

helpformat::HelpIndexRecord* bufferRecords() {
    return reinterpret_cast<helpformat::HelpIndexRecord*>(
        viewer::extrasBytes(viewer::READ_BUFFER_OFFSET, RECORDS_PER_READ * helpformat::HDX_RECORD_SIZE));
}
}  // namespace

// Works on a copy one byte longer than the field, because a key that fills the field has no NUL of
// its own.
NormalKey normalKey(const helpformat::HelpIndexRecord& record) {
    NormalKey key{};
    std::memcpy(key.text, record.key, helpformat::HDX_KEY_SIZE);
    key.text[helpformat::HDX_KEY_SIZE] = '\0';
    key.length = helpformat::normaliseWord(key.text, helpformat::HDX_KEY_SIZE);
    return key;
}

void eachIndexRecord(const std::function<bool(const helpformat::HelpIndexRecord&, int32_t)>& visit) {
    const int handle = hdxFile();
    // A seek by 0 from the current place moves nothing and only reports the position.
    const int32_t kept = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    const int32_t count = int32_t(popupState().recordCount);
    int32_t number = 1;
    if (platform::dosSeek(handle, 0, platform::SeekOrigin::Start) == 0) {
        bool going = true;
        while (going && number <= count) {
            const int32_t got = platform::dosRead(handle, viewer::extrasAddress(viewer::READ_BUFFER_OFFSET),
                                                  RECORDS_PER_READ * helpformat::HDX_RECORD_SIZE);
            // A failed read counts as no records, and a partial record at the end is dropped.
            const int32_t records = got < 0 ? 0 : got / helpformat::HDX_RECORD_SIZE;
            // Ends the scan when the file holds fewer records than recordCount; without it the
            // loop would not advance.
            if (records == 0) break;
            helpformat::HelpIndexRecord* batch = bufferRecords();
            for (int32_t i = 0; i < records && number <= count && going; i++, number++) {
                // The visitor gets a copy, so restoring the bytes leaves the buffer as it was
                // read.
                helpformat::HelpIndexRecord record = batch[i];
                helpformat::restoreCtrlZBytes(record);
                going = visit(record, number);
            }
        }
    }
    if (kept >= 0) platform::dosSeek(handle, kept, platform::SeekOrigin::Start);
}

bool peekIndexRecord(int32_t number, helpformat::HelpIndexRecord& out) {
    const int handle = hdxFile();
    const int32_t kept = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    const platform::FarPtr aside =
        viewer::extrasAddress(uint16_t(viewer::EXTRAS_STATE_OFFSET + offsetof(viewer::ExtrasState, asideRecord)));
    // Record 3 starts at byte (3 - 1) * 28 = 56. The read is tried only after the seek succeeds.
    const bool read =
        platform::dosSeek(handle, (number - 1) * helpformat::HDX_RECORD_SIZE, platform::SeekOrigin::Start) >= 0 &&
        platform::dosRead(handle, aside, helpformat::HDX_RECORD_SIZE) == helpformat::HDX_RECORD_SIZE;
    // After a failure `out` keeps what it held.
    if (read) {
        out = viewer::extrasState().asideRecord;
        helpformat::restoreCtrlZBytes(out);
    }
    if (kept >= 0) platform::dosSeek(handle, kept, platform::SeekOrigin::Start);
    return read;
}

}  // namespace helpdata
