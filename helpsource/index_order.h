// An index whose records of one key stand in a chosen order as the viewer
// meets them: the search lands somewhere in a run of equal keys, and F7/F8
// step on from there, so the preferred record is put where the search lands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace helpsource {

// One record to place: its key, its topic, and its rank among the records
// of the same key (compared as a list, lower first).
struct RankedKey {
    std::string key;
    uint32_t topicOffset = 0;
    uint8_t endRule = 0;
    std::vector<int> rank;
};

// The record number (from 1) at which the index search's first pass finds
// `word` among `sortKeys` (each a record's sortKey, in index order): the
// probe sequence of the program's binary search. 0 when no key equals it.
int32_t searchLanding(const std::vector<std::string>& sortKeys, const std::string& word);

// The HDX file's bytes: the records sorted by sortKey; within a run of one
// key, the record of lowest rank where the search lands, then the others
// in rank order after it, the last of them wrapping to the run's start.
// Throws std::invalid_argument for a key longer than HDX_KEY_SIZE.
std::string rankedIndex(std::vector<RankedKey> records);

// The records of an HDX file, each ranked {group, its place among its key's
// records as the viewer meets them: 0 where the search lands, then on from
// there}, so that rankedIndex gives the index back as it was and puts the
// records of a lower group first. Bytes after the last whole record are
// left out.
std::vector<RankedKey> rankedRecords(const std::string& hdx, int group);

}  // namespace helpsource
