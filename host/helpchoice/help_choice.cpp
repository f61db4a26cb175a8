/*
 * Decides which Help and index files a session shows, and names them when the program opens its
 * configured ones. chooseHelp comes first: it prepares the cache, brings the manual pages' pair up
 * to date through manPair and, for a user's own file, has keptMerge join the two. substituteFor
 * then answers each opening from the HelpChoice that came out, without building the pair again. A
 * step that fails in chooseHelp returns early with substitutes still false, so the program keeps
 * its own files and the notice says why.
 */
#include "host/helpchoice/help_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/helpchoice/cache_folder.h"
#include "host/helpchoice/foreground.h"
#include "host/helpchoice/merge_cache.h"
#include "manpages/file_replace.h"
#include "manpages/page_files.h"
#include "manpages/progress_bar.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr char MAN_FOLDER[] = "man";

// EEXIST counts as success, so every start can call this on a cache made earlier.
bool makeFolder(const fs::path& folder) { return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST; }

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

// The man pair, built or brought up to date; shown, with the bar while
// pages are formatted and the summary line after a build.
manpages::ManCacheResult manPair(const fs::path& folder, const HelpSetting& setting, BuildReport report) {
    manpages::ManCacheRequest request;
    request.folder = folder;
    request.sections = defaultSections();
    // The locale man takes the language of its pages from.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing is passed over like an unset one: with LC_ALL empty and
        // LANG=de_DE, the language is de_DE. The first with a value wins.
        if (value && *value) {
            request.language = value;
            break;
        }
    }
    // Configured roots replace the system's manual path; they are not added to it.
    if (!setting.manRoots.empty()) {
        request.roots = setting.manRoots;
    } else if (const auto system = manpages::systemManPath()) {
        request.roots = *system;
    }
    if (request.roots.empty()) {
        manpages::ManCacheResult none;
        none.error = "no manual path found";
        return none;
    }
    if (report == BuildReport::Quiet) return manpages::updateManCache(request);
    manpages::ProgressBar bar;
    bool announced = false;
    // With standard error sent to a file, the announcement and the summary are still written, but
    // no bar is drawn.
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    // The announcement waits for the first progress call, so an update that reports no progress
    // does not claim to be making anything.
    const manpages::ImportProgress progress = [&](int done, int total) {
        if (!announced) {
            std::fprintf(stderr, "dizerod: making help of this machine's manual pages in %s\n", folder.c_str());
            announced = true;
        }
        if (terminal) bar.draw(done, total);
    };
    manpages::ManCacheResult result = manpages::updateManCache(request, progress);
    // Erased before the summary is printed, so that the line does not land on the bar.
    bar.erase();
    if (result.built && result.error.empty())
        std::fprintf(stderr, "dizerod: %s: %s\n", folder.c_str(), result.summary.c_str());
    return result;
}

// A file of this session's in the cache: sessions/PID.HDX; those of
// sessions that ended go.
fs::path sessionScratch(const fs::path& cache) {
    const fs::path folder = cache / SESSIONS_FOLDER;
    makeFolder(folder);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // The test goes by the process number and not the extension, so an ended session's .MERGE
        // record is removed here as well.
        if (!sessionRuns(entry.path())) fs::remove(entry.path(), error);
    }
    // Only the name is settled here; substituteFor writes the file when a subcommand's page is to
    // lead the index.
    return folder / (std::to_string(::getpid()) + ".HDX");
}

}  // namespace

std::vector<std::string> defaultSections() {
    // Each folder once: man3's pages are found under 3, whatever follows it.
    std::vector<std::string> sections;
    for (const std::string& section : manpages::manSectionOrder()) {
        // A name of one character is a whole section: "3" stays, while one like "3posix" is passed
        // over.
        if (section.size() == 1) sections.push_back(section);
    }
    return sections;
}

HelpChoice chooseHelp(const HelpSetting& setting, BuildReport report) {
    HelpChoice choice;
    choice.setting = setting;
    const std::string own = setting.bundled ? "the bundled help file" : setting.help.string();
    std::string problem;
    const std::optional<fs::path> cache = userCacheFolder(problem);
    if (!cache || !makeFolder(*cache / MAN_FOLDER)) {
        choice.notice = "dizerod: help: " + own + " (no cache for the manual pages: " + problem + ")";
        return choice;
    }
    choice.scratch = sessionScratch(*cache);
    const manpages::ManCacheResult man = manPair(*cache / MAN_FOLDER, setting, report);
    if (!man.error.empty()) {
        choice.notice = "dizerod: help: " + own + " (" + man.error + ")";
        return choice;
    }
    std::string pages = "this machine's manual pages";
    const std::vector<std::string> all = defaultSections();
    // The pair's sections are taken to be the first of the full list, so those left out are its
    // tail: with three held of five, the last two are named.
    if (man.sections.size() < all.size())
        pages += " (sections " + joined(std::vector<std::string>(all.begin() + long(man.sections.size()), all.end())) +
                 " left out: the index is full)";
    if (setting.bundled) {
        // An earlier choice of this process may have recorded a merge as being read. Without
        // dropping that record, later cleanings would keep the merge for as long as the process
        // runs.
        leaveMerges(*cache);
        choice.help = man.pair.help;
        choice.hdx = man.pair.hdx;
        choice.substitutes = true;
        choice.notice = "dizerod: help: " + pages + ", kept in " + (*cache / MAN_FOLDER).string();
        return choice;
    }
    // The three-way order of the indexes must survive the merge: they go in by PageOrder, come
    // back in the same places, and substituteFor picks one by that position.
    const std::optional<PairFiles> merged = keptMerge(
        *cache, setting.help, setting.hdx, {man.pair.help, {man.pair.hdx.begin(), man.pair.hdx.end()}}, problem);
    if (!merged) {
        choice.notice = "dizerod: help: " + own + " alone (" + problem + ")";
        return choice;
    }
    choice.help = merged->help;
    for (size_t i = 0; i < choice.hdx.size(); i++) choice.hdx[i] = merged->hdx[i];
    choice.substitutes = true;
    choice.notice = "dizerod: help: " + own + ", then " + pages;
    return choice;
}

std::optional<std::string> substituteFor(const HelpChoice& choice, const std::string& hostPath, int ptyMaster,
                                         const std::optional<CommandWord>& words) {
    if (!choice.substitutes) return std::nullopt;
    // Paths are compared as text, so hostPath must be spelled just as the setting spells it.
    if (hostPath == choice.setting.help.string()) return choice.help.string();
    if (hostPath != choice.setting.hdx.string()) return std::nullopt;
    // Asked anew at each opening of the index, because the program in front changes during a
    // session. The order's value is the place in choice.hdx.
    const manpages::PageOrder order = orderForCommands(foregroundCommands(ptyMaster));
    const fs::path& hdx = choice.hdx[size_t(order)];
    if (words && !choice.scratch.empty()) {
        // An index that cannot be read counts as empty text. When no led index results, or the
        // scratch file cannot be written, the plain index of the same order is given below.
        const std::optional<std::string> led = indexLedBySubcommand(manpages::readFile(hdx).value_or(""), *words);
        if (led && manpages::replaceFile(choice.scratch, *led)) return choice.scratch.string();
    }
    return hdx.string();
}

std::string helpDescription() {
    // cacheFolderPath only works out the place, where userCacheFolder would make the folder, so
    // asking for help leaves the disk as it was. Without a home the text names the variable
    // instead.
    const std::optional<fs::path> cache = cacheFolderPath();
    const std::string folder = cache ? (*cache / MAN_FOLDER).string() : "$XDG_CACHE_HOME/dizerod/man";
    const bool built = cache && manpages::manCacheMade(*cache / MAN_FOLDER);
    return "Help in a session: with the bundled help file configured, this machine's\n"
           "manual pages; with a file of your own (-F), its topics first and the\n"
           "pages after them. The pages' help is kept in " +
           folder + "\n" +
           (built ? "(made; a start after pages change brings it up to date).\n"
                  : "(not made yet: the first session makes it, before it starts).\n");
}

}  // namespace host
