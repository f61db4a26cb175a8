// The help pair of a machine's manual pages, kept in a folder of its own
// and brought up to date: reused as it is while no manual folder changed,
// rebuilt from the stored renderings and the changed pages when one did.
// One Help file, and an index for each order of sections a session picks.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "manpages/man_import.h"

namespace manpages {

// The orders a key's pages can stand in: man's own, a shell's (commands
// and administration first) and a C programmer's (functions, then calls).
enum class PageOrder { Man, Shell, C };
constexpr int PAGE_ORDERS = 3;

// The sections a PageOrder puts first.
std::vector<std::string> sectionsFirst(PageOrder order);

struct ManCacheRequest {
    std::filesystem::path folder;              // the cache's own folder, which exists
    std::vector<std::filesystem::path> roots;  // the manual path
    std::vector<std::string> sections;         // in man's order; the later ones are left out when the keys do not fit
    std::string language;                      // the user's locale, as ImportRequest takes it
    int jobs = 0;
};

struct ManCachePair {
    std::filesystem::path help;
    std::array<std::filesystem::path, PAGE_ORDERS> hdx;  // by PageOrder
};

struct ManCacheResult {
    std::string error;  // when not empty, no pair
    ManCachePair pair;
    bool built = false;                 // false: the pair was reused as it stood
    std::string summary;                // of a build: importSummary
    std::vector<std::string> sections;  // the sections the pair holds
    int formatted = 0;                  // pages the formatter ran for in this build
};

// Whether a pair was made in `folder` (it may be out of date).
bool manCacheMade(const std::filesystem::path& folder);

// Up to date with the pages of the roots. A build writes a new generation
// of files beside the one before, which a running session may still be
// reading, and removes the generations before that. Builds of one folder
// take turns.
ManCacheResult updateManCache(const ManCacheRequest& request, const ImportProgress& progress = {});

}  // namespace manpages
