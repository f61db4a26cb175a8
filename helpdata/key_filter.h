// The help index narrowed to what was typed: the keys that begin with the
// query in index order, then the keys that hold its characters in order,
// the closest first. Both lists go into the viewer's match list.
#pragma once
#include <cstdint>

namespace helpdata {

// How far a key is from holding `query` (both upper-cased) as it stands:
// 0 for a key that holds it at its start, more for a later start and for
// characters between; -1 when the key does not hold its characters in order.
int fuzzyDistance(const char* key, const char* query);

// Lists the records whose keys match `query` (word characters, case
// ignored), a key that repeats in the records before it once. Gives how
// many were listed; at most MATCH_LIST_ENTRIES, the closest kept.
int filterKeys(const char* query);

}  // namespace helpdata
