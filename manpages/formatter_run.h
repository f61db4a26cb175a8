// Running the system's manual page formatter (man-db's man, which runs
// groff) on one page file, and running a command without a shell.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace manpages {

struct ProcessOutput {
    bool started = false;
    int exitStatus = -1;  // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Runs argv[0], found on PATH, with exactly these arguments and this
// environment (none given: the caller's), in `folder` (none: the caller's),
// standard input empty, and collects both outputs. No shell is involved, so
// nothing in an argument can change what runs.
ProcessOutput runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::filesystem::path& folder);

struct Rendering {
    bool ok = false;
    std::string text;     // what the formatter wrote, as it wrote it
    std::string problem;  // when not ok: why, for the user
};

// The page file formatted for a terminal `width` characters wide, without
// hyphenation or justification, in a plain environment: UTF-8, no pager,
// no kept formatting, no colours, none of the caller's man or groff
// settings. Run in `root`, so that .so requests find their files.
Rendering renderPage(const std::filesystem::path& file, const std::filesystem::path& root, int width);

}  // namespace manpages
