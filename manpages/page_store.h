// Rendered pages kept between builds, so that a build after some pages
// changed formats only those: each page file's text as the formatter gave
// it, under the file's path, size and change time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "manpages/formatter_output.h"

namespace manpages {

struct StoredPage {
    uint64_t size = 0;
    int64_t changed = 0;  // modification time, nanoseconds
    bool ok = false;
    PlainText text;
    std::string problem;
};

class PageStore {
public:
    // The stored rendering of `path` when the file is as it was then, taken
    // out of the store (so that a build holds one copy of each text).
    std::optional<StoredPage> take(const std::filesystem::path& path);
    // Keeps a rendering; `path` is stat'ed for its identity.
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
    std::map<std::string, StoredPage> pages_;
};

// A file's size and modification time, following links; none when it
// cannot be stat'ed.
std::optional<std::pair<uint64_t, int64_t>> fileIdentity(const std::filesystem::path& path);

}  // namespace manpages
