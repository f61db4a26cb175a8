// Whether a word of a topic leads to another topic: an exact look-up of
// the word among the index keys, without the search's shorter prefixes.
#pragma once
#include <cstdint>

namespace helpdata {

// True when the word (its run of word characters, case ignored) is the key
// of a record whose topic starts elsewhere than `topicStart`.
bool keyLeadsElsewhere(const char* word, int32_t topicStart);
// The number of a record whose key is the word and whose topic starts at
// `topicStart`, or 0.
int32_t recordOfKeyAt(const char* word, int32_t topicStart);

}  // namespace helpdata
