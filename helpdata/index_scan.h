// Reading the whole HDX file in order, a read buffer of records at a time,
// for the searches that look at every key. The file's position is put back
// afterwards, so F7 and F8 step from where they did.
#pragma once
#include <cstdint>
#include <functional>

#include "helpformat/help_records.h"

namespace helpdata {

// The key of a record as the search compares it: its run of word
// characters, upper-cased, NUL-terminated.
struct NormalKey {
    char text[helpformat::HDX_KEY_SIZE + 1];
    int length;
};
NormalKey normalKey(const helpformat::HelpIndexRecord& record);

// Calls `visit` with each record (0x1A bytes restored) and its number from
// 1, up to recordCount; `visit` gives false to stop.
void eachIndexRecord(const std::function<bool(const helpformat::HelpIndexRecord&, int32_t)>& visit);

// Reads record `number` (from 1) into `out` without touching the
// PopupState's record or the file's position; false when it cannot be read.
bool peekIndexRecord(int32_t number, helpformat::HelpIndexRecord& out);

}  // namespace helpdata
