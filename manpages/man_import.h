// Manual pages into a Help file and its index: the pages of some sections
// found, rendered in parallel by the system's formatter, one topic a page.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "helpsource/help_writer.h"
#include "manpages/page_store.h"

namespace manpages {

// The text width of the viewer's window: its lines hold 72 characters.
constexpr int WINDOW_TEXT_WIDTH = 72;

struct ImportRequest {
    std::vector<std::filesystem::path> roots;  // the manual path
    // The user's locale ("de_DE.UTF-8"): its language's pages first, where
    // a root has them, as man shows them. A Help file holds 7-bit text, so
    // such a page gives way to the English page when one of its characters
    // has no ASCII stand-in (Cyrillic, CJK): its text would not fit.
    std::string language;
    std::vector<std::string> sections;  // "2", "3"
    std::vector<std::string> only;      // page names; all when empty
    int width = WINDOW_TEXT_WIDTH;
    int jobs = 0;  // formatters run at once; 0: one a processor
    // Renderings of earlier builds: pages found there unchanged are not
    // formatted again; afterwards it holds the renderings of these pages.
    PageStore* store = nullptr;
};

// man's own order of sections, from its SECTION list.
const std::vector<std::string>& manSectionOrder();

// A longer name is stored under its first 19 characters only while at most
// this many pages share them; more are a family of names (one vendor's
// "tool_group_command" pages) that no word under a cursor picks out.
constexpr int LONG_NAME_SHARERS = 4;

struct ImportCounts {
    int files = 0;      // page files found, links included
    int aliases = 0;    // files that are another name of a page found
    int pages = 0;      // pages rendered or tried
    int formatted = 0;  // of them, pages the formatter ran for (the others came from the store)
    int unreached = 0;  // pages left unformatted: no name of their files can be a key
    int topics = 0;
    int keys = 0;      // index records
    int failed = 0;    // pages the formatter could not render
    int nameless = 0;  // rendered pages without one name that can be a key
    int tooLong = 0;   // longer names whose first 19 characters too many pages share
    int notWords = 0;  // names with characters a key cannot hold
    int unmapped = 0;  // characters without an ASCII stand-in, shown as '?'
};

// One index record of the pages: a key and the topic it leads to.
struct PageRecord {
    std::string key;
    int topic = 0;  // in the Help file's order
    std::string section;
    bool named = false;  // the key is the name of the page's file or a link to it
};

struct ImportResult {
    helpsource::HelpFiles files;  // the index in man's order of sections
    std::vector<PageRecord> records;
    ImportCounts counts;
    std::vector<std::string> failures;  // "name(section): why", in page order
    std::vector<std::string> leftOut;   // "name(section): what and why"
    std::vector<std::string> missing;   // page names asked for that were not found
    std::string error;                  // when not empty, no files were made
};

// Called now and then, on the calling thread, while pages render; `total`
// counts the pages the formatter runs for.
using ImportProgress = std::function<void(int done, int total)>;

// Pages that no name of their files can give a key are not formatted, and
// a count of keys over the index's limit is refused before any is. The same
// pages give the same bytes whatever `jobs` is.
ImportResult importManPages(const ImportRequest& request, const ImportProgress& progress = {});

// The index of an import with the records of one key in this order: the
// page named after the key before pages that only list it, then by section,
// the sections of `sectionsFirst` (a section and its subsections: 3 takes
// 3type) before the others in man's order, then in page order.
std::string rankedPageIndex(const ImportResult& result, const std::vector<std::string>& sectionsFirst);

// The one summary line: pages, topics, keys, and what was skipped and why.
std::string importSummary(const ImportResult& result);

}  // namespace manpages
