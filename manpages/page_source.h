// A page file made ready for the formatter in this process, as man makes
// it before running groff: decompressed, its .so requests replaced by the
// files they name, and its characters beyond ASCII written as groff's
// \[uXXXX] escapes.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace manpages {

struct PageSource {
    std::string text;  // roff input
    // The preprocessors the page's first line asks for ('\" te: tbl and
    // eqn); man runs tbl when the line is missing.
    std::string preprocessors;
    std::vector<std::filesystem::path> included;  // files .so requests read, in the order read
};

// The roff input of a page file, .so names read from `root` as man reads
// them. None when this process cannot prepare it as man would: a
// compression other than gzip, text that is not UTF-8, a .so file that
// cannot be read, or .so requests nested too deep.
std::optional<PageSource> readPageSource(const std::filesystem::path& file, const std::filesystem::path& root);

// A file a .so request names, read: its path and bytes; none when it
// cannot be read.
using SoReader = std::function<std::optional<std::pair<std::filesystem::path, std::string>>(const std::string& name)>;

// The same for a page's bytes, decompressed, `readSo` reading what .so
// requests name.
std::optional<PageSource> preparePageSource(const std::string& bytes, const SoReader& readSo);

// Gzip's bytes unpacked, other bytes as they are; none for a damaged or
// oversized gzip stream and for another compression.
std::optional<std::string> decompressedPage(std::string bytes);

// The files a page's .so requests name, as far as they can be read: what a
// stored rendering of the page also depends on.
std::vector<std::filesystem::path> includedFiles(const std::filesystem::path& file, const std::filesystem::path& root);

// The bytes of a file, gunzipped when it is compressed with gzip (by its
// magic, whatever its name); none when it cannot be read, or is compressed
// some other way.
std::optional<std::string> readPageBytes(const std::filesystem::path& file);

}  // namespace manpages
