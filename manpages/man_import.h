// Manual pages into a Help file and its index: the pages of some sections
// found, rendered in parallel by the system's formatter, one topic a page.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "helpdata/help_writer.h"

namespace manpages {

// The text width of the viewer's window: its lines hold 72 characters.
constexpr int WINDOW_TEXT_WIDTH = 72;

struct ImportRequest {
    std::vector<std::filesystem::path> roots;  // the manual path
    std::vector<std::string> sections;         // "2", "3"
    std::vector<std::string> only;             // page names; all when empty
    int width = WINDOW_TEXT_WIDTH;
    int jobs = 0;  // formatters run at once; 0: one a processor
};

struct ImportCounts {
    int files = 0;    // page files found, links included
    int aliases = 0;  // files that are another name of a page found
    int pages = 0;    // pages rendered or tried
    int topics = 0;
    int keys = 0;            // index records
    int failed = 0;          // pages the formatter could not render
    int nameless = 0;        // rendered pages without one name that can be a key
    int tooLong = 0;         // names longer than a key
    int notWords = 0;        // names with characters a key cannot hold
    int unmapped = 0;        // characters without an ASCII stand-in, shown as '?'
};

struct ImportResult {
    helpdata::HelpFiles files;
    ImportCounts counts;
    std::vector<std::string> failures;  // "name(section): why", in page order
    std::vector<std::string> leftOut;   // "name(section): what and why"
    std::vector<std::string> missing;   // page names asked for that were not found
    std::string error;                  // when not empty, no files were made
};

// Called now and then, on the calling thread, while pages render.
using ImportProgress = std::function<void(int done, int total)>;

// The same pages give the same bytes whatever `jobs` is.
ImportResult importManPages(const ImportRequest& request, const ImportProgress& progress = {});

// The one summary line: pages, topics, keys, and what was skipped and why.
std::string importSummary(const ImportResult& result);

}  // namespace manpages
