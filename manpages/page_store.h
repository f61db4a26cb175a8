// Rendered pages kept between builds, so that a build after some pages
// changed formats only those: each page file's text as the formatter gave
// it, under the file's path and identity and the identities of the files
// its rendering read besides (.so files, the English page it fell back to).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "manpages/formatter_output.h"

namespace manpages {

// A file's size and modification time, following links.
struct FileIdentity {
    uint64_t size = 0;
    int64_t changed = 0;  // nanoseconds
    bool operator==(const FileIdentity&) const = default;
};

// None when the file cannot be stat'ed.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

// A rendering as the store keeps it: its lines in one string, which holds a
// build's thousands of pages in little more than their text.
struct StoredPage {
    bool ok = false;
    std::string lines;  // each ended by a line feed
    int unmapped = 0;   // as PlainText counts them
    std::string problem;
    std::vector<std::filesystem::path> dependsOn;  // files read besides the page's own

    static StoredPage of(const PlainText& text);
    PlainText text() const;
};

class PageStore {
public:
    // The stored rendering of `path` when it and the files it depends on
    // are as they were then, taken out of the store (so that a build holds
    // one copy of each text).
    std::optional<StoredPage> take(const std::filesystem::path& path);
    // Keeps a rendering; the files are stat'ed for their identities.
    void keep(const std::filesystem::path& path, StoredPage page);
    // Drops every page.
    void clear() { pages_.clear(); }

    // What `stamp` (the rendering's settings) was stored with; any other
    // stamp, or a damaged file, gives an empty store.
    static PageStore load(const std::filesystem::path& file, const std::string& stamp);
    // False when it cannot be written.
    bool save(const std::filesystem::path& file, const std::string& stamp) const;

    size_t size() const { return pages_.size(); }

private:
    struct Entry {
        FileIdentity identity;
        std::vector<std::pair<std::string, FileIdentity>> dependencies;
        StoredPage page;
    };
    std::map<std::string, Entry> pages_;
};

}  // namespace manpages
