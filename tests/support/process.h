// A built program run as a process, as a user runs it: its output and
// exit code.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs `program` with `args` in `workingFolder` (empty: this one) and waits
// for it; standard input is empty. Throws std::runtime_error when it cannot
// be started.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingFolder = {});
