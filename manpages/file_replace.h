// Files of a cache written whole: through a new file beside the old, renamed
// over it, so that a reader sees the old file or the new, never half of one.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace manpages {

// `first` then `second` as the file's bytes; false when it cannot be
// written, the old file left as it was.
bool replaceFile(const std::filesystem::path& path, std::string_view first, std::string_view second = {});

// The same, the bytes written by `write` as it makes them.
bool replaceFileWith(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write);

// The whole file; none when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace manpages
