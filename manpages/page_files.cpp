/*
 * Finds manual page files by their names and places alone, without reading their text, and joins
 * the files that lead to one real file into a single page with aliases. Roots come from
 * systemManPath or the caller, languageRoots puts the language folders before each root, and
 * findPages walks the result in order. That order decides which file wins: the first with a given
 * name and section hides the later ones. The resulting list is sorted by section and name,
 * whatever order the folders were read in.
 */
#include "manpages/page_files.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "manpages/process_run.h"

namespace manpages {

namespace fs = std::filesystem;

namespace {

constexpr const char* COMPRESSION[] = {".gz", ".bz2", ".xz", ".lzma", ".Z", ".zst", ".lz"};

// The folder of a section: man3 for 3, 3p and 3type; mann for n.
std::string folderOf(const std::string& section) {
    // Subsections live in their number's folder, so "3type" looks in man3, and findPages then
    // picks the files by their full section.
    size_t digits = 0;
    while (digits < section.size() && section[digits] >= '0' && section[digits] <= '9') digits++;
    return "man" + (digits > 0 ? section.substr(0, digits) : section);
}

// Name and section of a page file name, none when it is no page's name.
std::optional<std::pair<std::string, std::string>> splitFileName(std::string file) {
    // At most one suffix is taken off, and the last dot then parts name from section:
    // "foo.conf.5.gz" gives "foo.conf" and "5". A file with nothing before or after that dot is no
    // page.
    for (const char* suffix : COMPRESSION) {
        const std::string s = suffix;
        if (file.size() > s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0) {
            file.resize(file.size() - s.size());
            break;
        }
    }
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == file.size()) return std::nullopt;
    return std::pair{file.substr(0, dot), file.substr(dot + 1)};
}

bool pageOrder(const PageFile& a, const PageFile& b) {
    if (a.section != b.section) return a.section < b.section;
    return a.name < b.name;
}

}  // namespace

// From the most to the least exact name: "de_DE.UTF-8@euro" tries "de_DE.UTF-8", "de_DE" and "de"
// under each root. The C and POSIX locales add none, so only the plain roots remain.
std::vector<ManRoot> languageRoots(const std::vector<fs::path>& roots, const std::string& locale) {
    std::vector<std::string> names;
    if (!locale.empty() && locale != "C" && locale != "POSIX" && locale.rfind("C.", 0) != 0) {
        const std::string full = locale.substr(0, locale.find('@'));
        const std::string country = full.substr(0, full.find('.'));
        const std::string language = country.substr(0, country.find('_'));
        for (const std::string& name : {full, country, language}) {
            // A name must be one folder directly under the root, so slashes and ".." are refused.
            // A plain "de" comes out the same three times and is taken once.
            if (!name.empty() && name.find('/') == std::string::npos && name != ".." &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    std::vector<ManRoot> all;
    for (const fs::path& root : roots) {
        for (const std::string& name : names) {
            std::error_code error;
            if (fs::is_directory(root / name, error)) all.push_back({root / name, true});
        }
        // Each root follows its own language folders but precedes the next root's, so an English
        // page in the first root wins over a translated one in the second.
        all.push_back({root, false});
    }
    return all;
}

PageList findPages(const std::vector<ManRoot>& roots, const std::vector<std::string>& sections,
                   const std::vector<std::string>& only) {
    PageList list;
    std::vector<PageFile> files;
    std::map<std::pair<std::string, std::string>, size_t> seen;  // name and section: the file found
    std::map<std::string, PageFile> hidden;                      // a language's file: the English one
    std::set<std::string> paths;
    const std::set<std::string> wanted(only.begin(), only.end());
    std::set<std::string> found;
    for (const ManRoot& root : roots) {
        std::error_code error;
        // Made absolute so that the paths kept in the pages do not depend on the current folder.
        const fs::path absoluteRoot = fs::absolute(root.path, error);
        for (const std::string& section : sections) {
            const fs::path folder = absoluteRoot / folderOf(section);
            // Sorted by name as strings: comparing paths is many times slower.
            std::vector<std::pair<std::string, fs::directory_entry>> entries;
            // A root without this section's folder gives an empty walk through the error code
            // instead of an exception.
            for (const auto& entry : fs::directory_iterator(folder, error))
                entries.emplace_back(entry.path().filename().string(), entry);
            std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [name, entry] : entries) {
                const fs::path& path = entry.path();
                const auto split = splitFileName(name);
                // A prefix match: asking for 3 also takes 3type and 3ssl, while asking for 3type
                // leaves plain 3 out.
                if (!split || split->second.compare(0, section.size(), section) != 0) continue;
                if (!wanted.empty() && !wanted.count(split->first)) continue;
                // Asking for both 3 and 3type reads man3 twice; the path set keeps the second
                // reading from taking a file again.
                if (entry.is_directory(error) || !paths.insert(path.string()).second) continue;
                PageFile file{split->first, split->second, path, absoluteRoot, entry.is_symlink(error), root.language};
                const auto [at, added] = seen.emplace(*split, files.size());
                // The name and section were found earlier, so this file is hidden. Only an English
                // file behind a language's one is remembered, the first such, for renderings that
                // cannot use the translation.
                if (!added) {
                    if (files[at->second].language && !root.language)
                        hidden.emplace(files[at->second].path.string(), std::move(file));
                    continue;
                }
                found.insert(split->first);
                files.push_back(std::move(file));
            }
        }
    }
    for (const std::string& name : only) {
        if (!found.count(name)) list.missing.push_back(name);
    }
    list.files = int(files.size());
    // Sorted before the groups are made, because they hold pointers into this list; it must not
    // change from here on. The numbers in the seen map no longer fit after this.
    std::sort(files.begin(), files.end(), pageOrder);
    // Links: files whose real path is the same file make one page, named
    // after the real file when it was found too.
    std::unordered_map<std::string, size_t> byTarget;
    std::vector<std::vector<const PageFile*>> groups;
    std::unordered_map<std::string, fs::path>
        realFolders;  // each folder resolved once, for the files that are no links
    for (const PageFile& file : files) {
        std::error_code error;
        fs::path target;
        // A folder's real path, each folder resolved once.
        auto realFolder = [&](const fs::path& folder) {
            // A folder that cannot be resolved is remembered as an empty path. Only the first
            // request sets the error, so callers must test for the empty path as well.
            auto [at, added] = realFolders.emplace(folder.string(), fs::path());
            if (added) at->second = fs::canonical(folder, error);
            return at->second;
        };
        if (file.link) {
            // One link to a file that is none, read without resolving every
            // folder on the way; links to links the long way.
            const fs::path to = fs::read_symlink(file.path, error);
            // A relative link counts from the folder the link is in, not from the current one.
            const fs::path full = to.is_absolute() ? to : file.path.parent_path() / to;
            const fs::path folder = error ? fs::path() : realFolder(full.parent_path());
            target = folder / full.filename();
            // symlink_status does not follow links, so a link to another link is not a regular
            // file here and goes to canonical, which follows the whole chain.
            if (error || folder.empty() || fs::symlink_status(target, error).type() != fs::file_type::regular) {
                error.clear();
                target = fs::canonical(file.path, error);
            }
        } else {
            const fs::path folder = realFolder(file.path.parent_path());
            target = error || folder.empty() ? file.path : folder / file.path.filename();
        }
        if (error) target = file.path;  // a dangling link: its own page, which will fail
        const auto [at, added] = byTarget.emplace(target.string(), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(&file);
    }
    for (auto& group : groups) {
        // The real file moves to the front and names the page; the others keep their order behind
        // it as aliases.
        auto real = std::find_if(group.begin(), group.end(), [](const PageFile* f) { return !f->link; });
        if (real != group.end()) std::rotate(group.begin(), real, real + 1);
        ManPage page{*group.front(), {}, std::nullopt};
        if (const auto english = hidden.find(page.file.path.string()); english != hidden.end())
            page.english = english->second;
        if (real == group.end()) {
            // Only links were found: the page is named after the file they lead to.
            std::error_code error;
            // If only awk.1 was found and leads to mawk.1, the page becomes mawk with the alias
            // awk, while its path stays the link's. A dangling link, or a target whose name is no
            // page's, keeps the link's own name.
            const auto target = splitFileName(fs::canonical(page.file.path, error).filename().string());
            if (!error && target) {
                page.aliases.push_back(page.file.name);
                std::tie(page.file.name, page.file.section) = *target;
            }
        }
        for (size_t i = 1; i < group.size(); i++) page.aliases.push_back(group[i]->name);
        list.pages.push_back(std::move(page));
    }
    // Sorted again, since pages may have been named after another file than the one that placed
    // their group.
    std::sort(list.pages.begin(), list.pages.end(),
              [](const ManPage& a, const ManPage& b) { return pageOrder(a.file, b.file); });
    return list;
}

// Gives none when the command did not start, failed or printed no path, so a caller never gets an
// empty list.
std::optional<std::vector<fs::path>> systemManPath() {
    const ProcessOutput run = runCommand({"manpath"}, {}, {});
    if (!run.started || run.exitStatus != 0) return std::nullopt;
    std::vector<fs::path> roots;
    std::string text = run.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (size_t from = 0; from <= text.size();) {
        size_t colon = text.find(':', from);
        if (colon == std::string::npos) colon = text.size();
        // Empty parts are skipped: "/a::/b" gives two roots. An empty text passes once through the
        // loop and adds nothing.
        if (colon > from) roots.emplace_back(text.substr(from, colon - from));
        from = colon + 1;
    }
    if (roots.empty()) return std::nullopt;
    return roots;
}

}  // namespace manpages
