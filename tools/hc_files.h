// Files of dizerod-hc: reads, writes that leave no half-written file, and
// the index's name beside a Help file.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "helpsource/help_writer.h"

namespace hc {

// The whole file, or none when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Hands the file to `take` a piece at a time; false when it cannot be read,
// with errno telling why.
bool readFileInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& take);

// A file written through a new file beside `path`, which commit renames into
// place; until then an existing file stays as it was, and a file never
// committed is removed.
class PartialFile {
public:
    explicit PartialFile(std::filesystem::path path);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Does nothing after a failure, which commit reports.
    void write(std::string_view bytes);
    // False on failure, with errno telling the first.
    bool commit();

private:
    bool flush();

    std::filesystem::path path_;
    std::filesystem::path partial_;
    int fd_ = -1;
    int failure_ = 0;  // errno of the first failure
    std::string buffer_;
};

// Writes through a new file beside `path` and renames it into place, so that
// a failed write leaves an existing file as it was. False on failure, with
// errno telling why.
bool writeFileInPlace(const std::filesystem::path& path, const std::string& bytes);

// NAME.HDX for NAME.HLP, each letter of the extension in the case it was
// given (x.Hlp gives x.Hdx); none when the name does not end in .hlp.
std::optional<std::filesystem::path> hdxNameFor(const std::filesystem::path& helpPath);

// The index beside an existing Help file: hdxNameFor, or when that does not
// exist, the file of the same folder whose name differs from it only in case.
std::optional<std::filesystem::path> findHdxFor(const std::filesystem::path& helpPath);

// Writes both files of a pair with writeFileInPlace; false after reporting
// the one that could not be written.
bool writePair(const helpsource::HelpFiles& files, const std::filesystem::path& help, const std::filesystem::path& hdx);

}  // namespace hc
