// Files of dizerod-hc: whole reads, writes that leave no half-written file,
// and the index's name beside a Help file.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "helpdata/help_writer.h"

namespace hc {

// The whole file, or none when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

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
bool writePair(const helpdata::HelpFiles& files, const std::filesystem::path& help, const std::filesystem::path& hdx);

}  // namespace hc
