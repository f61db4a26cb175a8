#include "manpages/page_store.h"

#include "manpages/file_replace.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace manpages {

namespace {

constexpr char STORE_MAGIC[] = "dizerod page store 1";

}  // namespace

std::optional<std::pair<uint64_t, int64_t>> fileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair{uint64_t(status.st_size), int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::optional<StoredPage> PageStore::take(const std::filesystem::path& path) {
    const auto at = pages_.find(path.string());
    if (at == pages_.end()) return std::nullopt;
    const auto identity = fileIdentity(path);
    if (!identity || identity->first != at->second.size || identity->second != at->second.changed) return std::nullopt;
    StoredPage page = std::move(at->second);
    pages_.erase(at);
    return page;
}

void PageStore::keep(const std::filesystem::path& path, StoredPage page) {
    const auto identity = fileIdentity(path);
    if (!identity || path.string().find('\n') != std::string::npos) return;
    page.size = identity->first;
    page.changed = identity->second;
    pages_[path.string()] = std::move(page);
}

// The file: the magic and the stamp on a line each, then per page a line
// "path", a line "size changed ok unmapped lines", a line of the problem,
// and its text lines. Paths and plain text hold no line feed.
PageStore PageStore::load(const std::filesystem::path& file, const std::string& stamp) {
    PageStore store;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != STORE_MAGIC || !std::getline(in, line) || line != stamp) return store;
    std::string path;
    while (std::getline(in, path)) {
        StoredPage page;
        size_t lines = 0;
        int ok = 0;
        if (!std::getline(in, line)) return {};
        std::istringstream counts(line);
        if (!(counts >> page.size >> page.changed >> ok >> page.text.unmapped >> lines)) return {};
        page.ok = ok != 0;
        if (!std::getline(in, page.problem)) return {};
        page.text.lines.resize(lines);
        for (std::string& text : page.text.lines) {
            if (!std::getline(in, text)) return {};
        }
        store.pages_[path] = std::move(page);
    }
    return store;
}

bool PageStore::save(const std::filesystem::path& file, const std::string& stamp) const {
    std::string bytes = std::string(STORE_MAGIC) + "\n" + stamp + "\n";
    for (const auto& [path, page] : pages_) {
        bytes += path + "\n" + std::to_string(page.size) + " " + std::to_string(page.changed) + " " +
                 (page.ok ? "1 " : "0 ") + std::to_string(page.text.unmapped) + " " +
                 std::to_string(page.text.lines.size()) + "\n" + page.problem + "\n";
        for (const std::string& text : page.text.lines) {
            bytes += text;
            bytes += '\n';
        }
    }
    return replaceFile(file, bytes);
}

}  // namespace manpages
