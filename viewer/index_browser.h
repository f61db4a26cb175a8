// The help index: the HDX keys 21 to a page in three columns of the
// viewer's text area, browsed with the cursor and paging keys.
#pragma once
#include <cstdint>

namespace viewer {

constexpr uint8_t INDEX_FIRST_COLUMN = 10;
constexpr uint8_t INDEX_COLUMN_STEP = 23;
constexpr uint8_t INDEX_LAST_COLUMN = 56;
// A place left of this column has another place to its right.
constexpr uint8_t INDEX_WRAP_COLUMN = 35;
constexpr int INDEX_PAGE_ROWS = 7;
constexpr int INDEX_PAGE_ENTRIES = 21;

// Opens the index at record `start`. 0 when an entry was chosen with Enter
// (its word then in searchWord), 1 when the index was left without one.
int browseIndex(int16_t start);

// Writes entries from record recordNumber on, from (row, column), until
// the page is full (row reaches endRow) or the records run out; a key equal
// to the one before it on the page is passed over. 1 when anything was
// written, 0 when not (the text area is then left as it was).
int fillPage(uint8_t row, uint8_t column, uint8_t endRow);

}  // namespace viewer
