// Running commands without a shell: one, or a pipeline of several, each
// found on PATH and given exactly its arguments, so nothing in an argument
// can change what runs.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace manpages {

struct ProcessOutput {
    bool started = false;
    int exitStatus = -1;  // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Runs the commands with each one's output the next one's input: the first
// reads `input`, the last one's output and every one's errors are
// collected. The environment is exactly `environment` (none given: the
// caller's), the folder `folder` (none: the caller's). The status is the
// last failed command's, else the last command's; `started` is false when
// one could not be started, and then `err` says why.
ProcessOutput runPipeline(const std::vector<std::vector<std::string>>& commands,
                          const std::vector<std::string>& environment, const std::filesystem::path& folder,
                          std::string_view input = {});

// One command, its input empty.
ProcessOutput runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::filesystem::path& folder);

}  // namespace manpages
