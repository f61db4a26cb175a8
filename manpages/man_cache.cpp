/*
 * Keeps a built help file and its page indexes in a cache folder, and rebuilds them when the
 * manual folders or the request's settings no longer match a stored stamp. An update takes a file
 * lock, compares stamps, and returns the pair on disk if it still fits. Otherwise it imports the
 * pages through a store of earlier renderings and writes the pair into a new numbered folder. The
 * stamp is replaced last, so it names a pair only once that pair is complete.
 */
#include "manpages/man_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>

#include "helpformat/help_records.h"
#include "manpages/file_replace.h"
#include "manpages/page_files.h"

namespace manpages {

namespace fs = std::filesystem;

namespace {

constexpr char STAMP_FILE[] = "MAN.STAMP";
constexpr char STORE_FILE[] = "pages.store";
constexpr char LOCK_FILE[] = "lock";
constexpr const char* HDX_NAMES[PAGE_ORDERS] = {"MAN.HDX", "SHELL.HDX", "C.HDX"};

// What the renderings depend on besides the pages.
std::string renderingStamp() { return "width " + std::to_string(WINDOW_TEXT_WIDTH) + " formatter man"; }

// What the pair depends on: the roots, the sections, and every manual
// folder's modification time, which a package that adds, removes or
// replaces a page changes.
std::string folderStamp(const ManCacheRequest& request) {
    std::ostringstream stamp;
    stamp << renderingStamp() << "\nlanguage " << request.language << "\nsections";
    for (const std::string& section : request.sections) stamp << ' ' << section;
    stamp << '\n';
    for (const ManRoot& root : languageRoots(request.roots, request.language)) {
        stamp << root.path.string() << '\n';
        std::error_code error;
        // With the error code given, a root that cannot be opened yields no entries instead of
        // throwing; its path still stands in the stamp.
        for (const auto& entry : fs::directory_iterator(root.path, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("man", 0) != 0) continue;
            const auto identity = fileIdentity(entry.path());
            if (identity) stamp << ' ' << name << ' ' << identity->changed << '\n';
        }
    }
    return stamp.str();
}

struct Stamp {
    std::string folders;
    long generation = 0;
    std::vector<std::string> sections;
};

// The stamp file: the generation, the sections held, then the folder stamp.
std::optional<Stamp> readStamp(const fs::path& folder) {
    std::istringstream in(readFile(folder / STAMP_FILE).value_or(""));
    Stamp stamp;
    std::string line;
    // The first getline only eats the rest of the generation's line; the second reads the
    // sections. From "7\n1 8\nwidth ..." come generation 7 and sections 1 and 8. A missing file
    // reads as empty text and fails at the number.
    if (!(in >> stamp.generation) || !std::getline(in, line) || !std::getline(in, line)) return std::nullopt;
    std::istringstream sections(line);
    for (std::string section; sections >> section;) stamp.sections.push_back(section);
    stamp.folders.assign(std::istreambuf_iterator<char>(in), {});
    return stamp;
}

ManCachePair pairOf(const fs::path& folder, long generation) {
    const fs::path files = folder / std::to_string(generation);
    ManCachePair pair;
    pair.help = files / "MAN.HLP";
    for (int i = 0; i < PAGE_ORDERS; i++) pair.hdx[size_t(i)] = files / HDX_NAMES[i];
    return pair;
}

// Generations before the one before `current` go.
void removeOldGenerations(const fs::path& folder, long current) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long generation = std::strtol(name.c_str(), &end, 10);
        // Only names that are a number to the last character count, so the lock, stamp and store
        // stay. With `current` 5, folder 3 goes and 4 stays, for a reader that still has the
        // previous pair open.
        if (!name.empty() && *end == '\0' && generation < current - 1) fs::remove_all(entry.path(), error);
    }
}

// An import of as many of the sections, in order, as the index holds.
ImportResult importFitting(const ManCacheRequest& request, PageStore& store, const ImportProgress& progress,
                           std::vector<std::string>& sections) {
    sections = request.sections;
    ImportRequest import;
    import.roots = request.roots;
    import.language = request.language;
    import.jobs = request.jobs;
    import.store = &store;
    while (true) {
        import.sections = sections;
        ImportResult result = importManPages(import, progress);
        // The limit is checked before formatting: a refusal costs no pages.
        const bool tooMany = result.counts.keys > helpformat::HDX_MAX_RECORDS;
        // Sections are given up from the end, so the request's order is its priority: 1, 8, 3 is
        // tried next as 1, 8. A single section is returned even when it is too large, which ends
        // the loop.
        if (!tooMany || sections.size() <= 1) return result;
        sections.pop_back();
    }
}

}  // namespace

bool manCacheMade(const fs::path& folder) { return readStamp(folder).has_value(); }

std::vector<std::string> sectionsFirst(PageOrder order) {
    switch (order) {
        case PageOrder::Shell: return {"1", "8"};
        case PageOrder::C: return {"3", "2"};
        case PageOrder::Man: break;
    }
    return {};
}

ManCacheResult updateManCache(const ManCacheRequest& request, const ImportProgress& progress) {
    ManCacheResult result;
    // The lock belongs to the open file, so close-on-exec keeps a program started during the
    // import from holding it after this process closes it.
    const int lock = ::open((request.folder / LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) ::close(lock);
        result.error = "cannot lock " + (request.folder / LOCK_FILE).string();
        return result;
    }
    // Taken before the import: a page folder that changes while pages are formatted leaves an
    // outdated stamp, and the next call builds again.
    const std::string folders = folderStamp(request);
    const std::optional<Stamp> stamp = readStamp(request.folder);
    if (stamp && stamp->folders == folders) {
        result.pair = pairOf(request.folder, stamp->generation);
        result.sections = stamp->sections;
        std::error_code error;
        // A matching stamp is not enough, as files of the pair may have been deleted since; one
        // missing file leads to a rebuild.
        bool whole = fs::exists(result.pair.help, error);
        for (const fs::path& hdx : result.pair.hdx) whole = whole && fs::exists(hdx, error);
        if (whole) {
            ::close(lock);
            return result;
        }
    }
    PageStore store = PageStore::load(request.folder / STORE_FILE, renderingStamp());
    ImportResult import = importFitting(request, store, progress, result.sections);
    result.built = true;
    result.formatted = import.counts.formatted;
    result.summary = importSummary(import);
    // Saved before the error is looked at, so that pages already formatted are not lost when the
    // import fails.
    store.save(request.folder / STORE_FILE, renderingStamp());
    if (!import.error.empty()) {
        result.error = import.error;
        ::close(lock);
        return result;
    }
    // A new number each time leaves the files of the current pair untouched while the next is
    // written.
    const long generation = stamp ? stamp->generation + 1 : 1;
    result.pair = pairOf(request.folder, generation);
    std::error_code error;
    fs::create_directories(result.pair.help.parent_path(), error);
    bool written = !error && replaceFile(result.pair.help, import.files.help);
    for (int i = 0; i < PAGE_ORDERS && written; i++)
        written = replaceFile(result.pair.hdx[size_t(i)], rankedPageIndex(import, sectionsFirst(PageOrder(i))));
    // These are the sections that fitted, perhaps fewer than requested. The folder stamp lists the
    // requested ones, so a shortened pair still matches the same request next time.
    std::string sections;
    for (const std::string& section : result.sections) sections += (sections.empty() ? "" : " ") + section;
    // Until this replacement succeeds, the old stamp goes on naming the old pair, which is why old
    // folders are removed only afterwards.
    written = written &&
              replaceFile(request.folder / STAMP_FILE, std::to_string(generation) + "\n" + sections + "\n" + folders);
    if (!written) {
        result.error = "cannot write the help pair in " + result.pair.help.parent_path().string();
    } else {
        removeOldGenerations(request.folder, generation);
    }
    ::close(lock);
    return result;
}

}  // namespace manpages
