/*
 * Reads from /proc which commands run in the pty's foreground process group, and picks from their
 * names and arguments the order of manual sections to show. foregroundCommands collects the argv
 * lists, and orderForCommands decides on those lists alone, without touching the terminal or
 * /proc. A process that ends while it is being looked at reads as empty text, so it drops out of
 * the group instead of raising an error.
 */
#include "host/helpchoice/foreground.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace host {

namespace {

// Compared whole with what programName leaves, so a login shell's "-bash" is found here as "bash".
constexpr std::array<std::string_view, 11> SHELLS = {"sh",   "bash", "dash", "zsh", "fish", "ksh",
                                                     "mksh", "tcsh", "csh",  "ash", "yash"};
constexpr std::array<std::string_view, 16> VIEWERS = {"vi",   "vim",   "nvim",  "view", "vim.basic", "vim.tiny",
                                                      "nano", "emacs", "micro", "joe",  "mcedit",    "kak",
                                                      "hx",   "less",  "more",  "most"};
constexpr std::array<std::string_view, 7> C_COMPILERS = {"cc", "gcc", "g++", "c++", "clang", "clang++", "tcc"};
// Case counts in the comparison, which is why .C and .H stand beside .c and .h.
constexpr std::array<std::string_view, 12> C_EXTENSIONS = {".c",  ".h",   ".cc",  ".cpp", ".cxx", ".hpp",
                                                           ".hh", ".hxx", ".c++", ".h++", ".C",   ".H"};

template <size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The program's own name: argv[0] without its folder or a login shell's
// dash, and a compiler's target prefix and version (x86_64-linux-gnu-gcc-12).
std::string programName(const std::string& argv0) {
    std::string name = std::filesystem::path(argv0).filename().string();
    if (!name.empty() && name[0] == '-') name.erase(0, 1);
    return name;
}

// Takes a copy, as the version is cut off before the comparison: x86_64-linux-gnu-gcc-12 loses
// "-12", then matches by its ending "gcc" with a dash before it. A name such as distcc ends in
// "cc" too, but has no dash there and is no match.
bool isCompiler(std::string name) {
    const size_t dash = name.rfind('-');
    // The tail must hold something: all_of is true for an empty range, so a name ending in a dash
    // would otherwise lose it.
    if (dash != std::string::npos && dash + 1 < name.size() &&
        std::all_of(name.begin() + long(dash) + 1, name.end(),
                    [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        name.resize(dash);
    for (std::string_view compiler : C_COMPILERS) {
        if (name == compiler) return true;
        // Room for the dash and at least one character before it, which also keeps the index of
        // the dash inside the name.
        if (name.size() > compiler.size() + 1 &&
            name.compare(name.size() - compiler.size(), compiler.size(), compiler) == 0 &&
            name[name.size() - compiler.size() - 1] == '-')
            return true;
    }
    return false;
}

// Looks at the argument's ending only, not at the disk. The extension alone, as in ".c", does not
// count.
bool namesCFile(const std::string& argument) {
    return std::any_of(C_EXTENSIONS.begin(), C_EXTENSIONS.end(), [&](std::string_view extension) {
        return argument.size() > extension.size() &&
               argument.compare(argument.size() - extension.size(), extension.size(), extension) == 0;
    });
}

// The arguments are separated by NUL bytes: "vi\0a.c\0" gives "vi" from 0 to 2, then "a.c" from 3
// to 6, and ends at 7. An empty argument keeps its place; an empty or unreadable file gives an
// empty argv.
std::vector<std::string> commandLineOf(const std::filesystem::path& process) {
    std::ifstream in(process / "cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> argv;
    for (size_t from = 0; from < bytes.size();) {
        size_t end = bytes.find('\0', from);
        if (end == std::string::npos) end = bytes.size();
        argv.push_back(bytes.substr(from, end - from));
        from = end + 1;
    }
    return argv;
}

// The process group of a /proc/PID/stat line: the fifth field, after the
// command's closing parenthesis.
long groupOf(const std::filesystem::path& process) {
    std::ifstream in(process / "stat");
    const std::string line((std::istreambuf_iterator<char>(in)), {});
    // The last parenthesis, since the command's name may itself hold spaces and parentheses: in
    // "42 (a) b) S 1 42" the fields start after "b)".
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    char state = 0;
    long parent = 0, group = -1;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) != 3) return -1;
    return group;
}

}  // namespace

manpages::PageOrder orderForCommands(const GroupCommands& group) {
    bool shell = false;
    // A shell is only noted while the loop goes on, so a compiler later in the group still wins:
    // {sh}, {gcc, a.c} gives C.
    for (const std::vector<std::string>& argv : group) {
        if (argv.empty()) continue;
        const std::string name = programName(argv[0]);
        if (isCompiler(name)) return manpages::PageOrder::C;
        if (among(VIEWERS, name) && std::any_of(argv.begin() + 1, argv.end(), namesCFile))
            return manpages::PageOrder::C;
        shell = shell || among(SHELLS, name);
    }
    return shell ? manpages::PageOrder::Shell : manpages::PageOrder::Man;
}

GroupCommands foregroundCommands(int ptyMaster) {
    GroupCommands group;
    const pid_t foreground = ::tcgetpgrp(ptyMaster);
    // Failure is -1. The empty group then makes orderForCommands answer Man.
    if (foreground <= 0) return group;
    // The group's leader tells, as it stands first in a pipeline; when it
    // has ended, the rest of the group is found by a walk of /proc.
    const std::filesystem::path proc = "/proc";
    const std::filesystem::path leader = proc / std::to_string(foreground);
    // A group's number is its leader's process number. groupOf gives -1 for a process that is
    // gone, which cannot equal the positive number here.
    if (groupOf(leader) == foreground) {
        std::vector<std::string> argv = commandLineOf(leader);
        if (!argv.empty()) group.push_back(std::move(argv));
        return group;
    }
    std::error_code error;
    // With the error code given, a /proc that cannot be opened makes an empty walk rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (groupOf(entry.path()) != foreground) continue;
        std::vector<std::string> argv = commandLineOf(entry.path());
        if (!argv.empty()) group.push_back(std::move(argv));
    }
    return group;
}

}  // namespace host
