// Looking a word up in the HDX file: a binary search over its 28-byte
// records, one record read a probe, first for the whole word and then for
// ever shorter prefixes of it.
#pragma once
#include <cstdint>

namespace helpdata {

// Records in the open HDX file (its position is left at the end): the
// file's size / 28, 0 for an empty file or a failed seek, and at most
// HDX_MAX_RECORDS, as records beyond that cannot be numbered.
int16_t countIndexRecords(int handle);

// Reads record `recordNumber` of PopupState into `record` and restores its
// 0x1A bytes; the file stands behind it afterwards. A failed seek shows
// error box 3 and reads nothing, a short read error box 4; `record` then
// holds whatever it held or the read delivered.
void readIndexRecord();

// Searches `searchWord` (upper-cased in place). 1: found, `record` and
// `recordNumber` name the match and `topicEndRule` is set from it. 0: not
// found, `recordNumber` is the record probed last; for an index without a
// whole record, error box 2 and nothing read.
int searchIndex();

}  // namespace helpdata
