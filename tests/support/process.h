// A program run as a process, as a user runs it: its output and exit code;
// and the end of a process a test did not start itself.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs `program` (a name without a slash is looked for on PATH) with `args`
// in `workingFolder` (empty: this one) and waits for it; standard input is
// empty. Throws std::runtime_error when it cannot be started.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingFolder = {});

// A descriptor that polls readable once process `pid` has ended (a pidfd),
// or -1 when there is no such process.
int openProcessFd(pid_t pid);
// Waits up to `limit` for process `pid` to end: true once it is gone, or
// has ended and waits to be reaped by its parent.
bool waitProcessGone(pid_t pid, std::chrono::milliseconds limit);
