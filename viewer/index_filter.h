// The help index narrowed by what is typed into it: word characters build
// a query, shown in the status line, and the grid lists the keys that match
// it (helpdata/key_filter.h); a query beginning with '~' lists the topics
// whose text holds the rest (helpdata/text_search.h).
#pragma once
#include <cstdint>

namespace viewer {

enum class FilterEnd : uint8_t {
    Chosen,   // Enter on an entry: its key in searchWord (a text search's record picked)
    Cleared,  // Esc or the last character taken back: the index as it was
    Left,     // a keystroke without a scan code: the index is left
};

// Whether a keystroke of the index begins a query: a word character or
// '~' on a key the index does not act on.
bool startsQuery(uint16_t key);

// Runs the filtered index from the query's first keystroke until it ends.
FilterEnd runFilter(uint16_t firstKey);

}  // namespace viewer
