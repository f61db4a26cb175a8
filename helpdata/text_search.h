// Searching the text of every topic: the Help file read from its start,
// the lines that hold the text found, and each of them given to the topic
// of the index that starts last before it.
#pragma once

namespace helpdata {

// Lists into the viewer's match list one record for each topic whose text
// holds `text` (case ignored), in the order of the Help file. Lines are
// looked at a section at a time, a section running from one heading at a
// line start to the next, and a section counts once. Gives how many were
// listed (at most TEXT_MATCH_ENTRIES sections are looked for).
int searchTopicsText(const char* text);

}  // namespace helpdata
