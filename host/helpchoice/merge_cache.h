// The user's pairs merged with the manual pages' pair, kept in the cache:
// merged/KEY/N, KEY for the user's Help and index file, N a generation of
// their merge. A merge is written whole into a new generation, never over
// one a session may be reading, and each session says in sessions/PID.MERGE
// which one it reads.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "host/helpchoice/pair_merge.h"

namespace host {

// The merge of the user's pair (`help` and `hdx`) before `pages`: the
// newest generation of the user's files when neither pair changed since it
// was made, else one merged anew. This process is recorded as its reader, and
// the merges nothing can still use go. None, with `problem` telling why,
// when it cannot be had; this process then reads no merge.
std::optional<PairFiles> keptMerge(const std::filesystem::path& cache, const std::filesystem::path& help,
                                   const std::filesystem::path& hdx, const PairFiles& pages, std::string& problem);

// This process reads no merge any more.
void leaveMerges(const std::filesystem::path& cache);

}  // namespace host
