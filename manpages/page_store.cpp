/*
 * Holds page renderings in a map by path and writes them to a line-based text file that a later
 * run can load. An entry carries the identities its page file and dependencies had when keep ran,
 * and take hands the page out only while they all still match. Since take removes the entry, a
 * page must go back through keep before save if the next file is to contain it.
 */
#include "manpages/page_store.h"

#include "manpages/file_replace.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace manpages {

namespace {

constexpr char STORE_MAGIC[] = "dizerod page store 2";

// A file that can no longer be stat'ed counts as changed.
bool unchanged(const std::string& path, const FileIdentity& identity) {
    const std::optional<FileIdentity> now = fileIdentity(path);
    return now && *now == identity;
}

}  // namespace

StoredPage StoredPage::of(const PlainText& text) {
    StoredPage page;
    page.ok = true;
    page.unmapped = text.unmapped;
    size_t size = 0;
    for (const std::string& line : text.lines) size += line.size() + 1;
    page.lines.reserve(size);
    for (const std::string& line : text.lines) page.lines.append(line).push_back('\n');
    return page;
}

PlainText StoredPage::text() const {
    PlainText text;
    text.unmapped = unmapped;
    for (size_t at = 0; at < lines.size();) {
        // The minimum covers a last line without a line feed: its end becomes the size, and the
        // next start lies past it. Text "a\n\nb\n" gives three lines, the middle one empty.
        const size_t end = std::min(lines.find('\n', at), lines.size());
        text.lines.emplace_back(lines, at, end - at);
        at = end + 1;
    }
    return text;
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{uint64_t(status.st_size), int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::optional<StoredPage> PageStore::take(const std::filesystem::path& path) {
    const auto at = pages_.find(path.string());
    if (at == pages_.end()) return std::nullopt;
    bool current = unchanged(at->first, at->second.identity);
    for (const auto& [file, identity] : at->second.dependencies) current = current && unchanged(file, identity);
    // A stale entry stays in the map until keep replaces it or clear drops it.
    if (!current) return std::nullopt;
    // The page must be moved out before the erase, which destroys the entry holding it.
    StoredPage page = std::move(at->second.page);
    pages_.erase(at);
    return page;
}

void PageStore::keep(const std::filesystem::path& path, StoredPage page) {
    const std::optional<FileIdentity> identity = fileIdentity(path);
    // Paths are stored on a line of their own, so one with a line feed would shift everything load
    // reads after it.
    if (!identity || path.string().find('\n') != std::string::npos) return;
    Entry entry{*identity, {}, {}};
    for (const std::filesystem::path& file : page.dependsOn) {
        const std::optional<FileIdentity> its = fileIdentity(file);
        // A rendering whose inputs cannot all be checked later is not kept.
        if (!its || file.string().find('\n') != std::string::npos) return;
        entry.dependencies.emplace_back(file.string(), *its);
    }
    // The page moves only now, because the loop above still reads its dependsOn.
    entry.page = std::move(page);
    pages_[path.string()] = std::move(entry);
}

// The file: the magic and the stamp on a line each, then per page a line
// "path", a line "size changed ok unmapped lines dependencies", a line of
// the problem, a line "size changed" and a line "path" per dependency, and
// the text lines. Paths and plain text hold no line feed.
PageStore PageStore::load(const std::filesystem::path& file, const std::string& stamp) {
    PageStore store;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != STORE_MAGIC || !std::getline(in, line) || line != stamp) return store;
    std::string path;
    while (std::getline(in, path)) {
        Entry entry;
        size_t lines = 0, dependencies = 0;
        int ok = 0;
        // From here on a short or malformed record discards the pages already read as well, since
        // the start of the next record can no longer be found.
        if (!std::getline(in, line)) return {};
        std::istringstream counts(line);
        if (!(counts >> entry.identity.size >> entry.identity.changed >> ok >> entry.page.unmapped >> lines >>
              dependencies))
            return {};
        entry.page.ok = ok != 0;
        if (!std::getline(in, entry.page.problem)) return {};
        for (size_t i = 0; i < dependencies; i++) {
            FileIdentity identity;
            std::string name;
            if (!std::getline(in, line) || !std::getline(in, name)) return {};
            std::istringstream numbers(line);
            if (!(numbers >> identity.size >> identity.changed)) return {};
            // The paths go into the page too: a page taken out and handed back to keep has its
            // dependencies rebuilt from dependsOn.
            entry.page.dependsOn.emplace_back(name);
            entry.dependencies.emplace_back(name, identity);
        }
        // The stored count alone tells where the text ends, as a text line may look just like a
        // path. getline strips the line feed, so it is put back.
        for (size_t i = 0; i < lines; i++) {
            if (!std::getline(in, line)) return {};
            entry.page.lines.append(line).push_back('\n');
        }
        store.pages_[path] = std::move(entry);
    }
    return store;
}

bool PageStore::save(const std::filesystem::path& file, const std::string& stamp) const {
    return replaceFileWith(file, [&](std::ostream& out) {
        out << STORE_MAGIC << '\n' << stamp << '\n';
        for (const auto& [path, entry] : pages_) {
            const StoredPage& page = entry.page;
            // Counting line feeds matches what load reads back only if the last line has one too,
            // as StoredPage::of and load leave it.
            const size_t lines = size_t(std::count(page.lines.begin(), page.lines.end(), '\n'));
            // A counts line "120 5000000000 1 0 3 1" means 120 bytes, changed 5 seconds after the
            // epoch, ok, nothing unmapped, 3 text lines and 1 dependency.
            out << path << '\n'
                << entry.identity.size << ' ' << entry.identity.changed << ' ' << (page.ok ? 1 : 0) << ' '
                << page.unmapped << ' ' << lines << ' ' << entry.dependencies.size() << '\n'
                << page.problem << '\n';
            for (const auto& [name, identity] : entry.dependencies)
                out << identity.size << ' ' << identity.changed << '\n' << name << '\n';
            out << page.lines;
        }
    });
}

}  // namespace manpages
