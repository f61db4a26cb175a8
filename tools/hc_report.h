// How dizerod-hc tells of faults: on standard error, after its name, as
// compilers do.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace hc {

// "dizerod-hc: FILE:LINE:COL: message"
inline void report(const std::filesystem::path& file, int line, int column, const std::string& message) {
    std::fprintf(stderr, "dizerod-hc: %s:%d:%d: %s\n", file.string().c_str(), line, column, message.c_str());
}

// "dizerod-hc: FILE: message"
inline void reportFile(const std::filesystem::path& file, const std::string& message) {
    std::fprintf(stderr, "dizerod-hc: %s: %s\n", file.string().c_str(), message.c_str());
}

// "dizerod-hc: message"
inline void reportProblem(const std::string& message) { std::fprintf(stderr, "dizerod-hc: %s\n", message.c_str()); }

}  // namespace hc
