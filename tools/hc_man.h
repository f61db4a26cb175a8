// dizerod-hc --man: a Help file and its index from manual pages, with a
// progress bar on a terminal and a summary line at the end.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace hc {

struct ManArguments {
    std::vector<std::string> sections;
    std::vector<std::filesystem::path> paths;  // none: the system's manual path
    std::vector<std::string> pages;            // none: every page of the sections
    int jobs = 0;
    bool verbose = false;
};

// Exit status 0 when the pair was written, 1 when no pair could be made.
int buildFromManPages(const ManArguments& args, const std::filesystem::path& help, const std::filesystem::path& hdx);

}  // namespace hc
