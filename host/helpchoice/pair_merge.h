// A user's help pair with the manual pages' after it, as one pair: the
// user's Help file then the pages', and an index in which a key's records
// from the user's file come before the pages' records of that key.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// A Help file and the indexes over it (one for a plain pair).
struct PairFiles {
    std::filesystem::path help;
    std::vector<std::filesystem::path> hdx;
};

// Writes `into` from `first` (its first index) and `second`: an index of
// `into` for each of the second's, whose order under a key it keeps after
// the first's records. Records beyond the index's limit are dropped from
// the second's, those that stand last under their keys first. False, with
// `problem` telling why, when a file cannot be read or written.
bool mergePairs(const PairFiles& first, const PairFiles& second, const PairFiles& into, std::string& problem);

}  // namespace host
