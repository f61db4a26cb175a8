// Which help a session shows. With the bundled file configured, the
// machine's manual pages, from a pair kept in the user's cache; with a
// file of the user's, that file's topics first and the pages after them.
// The program opens the files it is configured with; the session gives it
// the chosen pair in their place, and at each opening the index whose
// order of sections suits the program in front.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "host/helpchoice/subcommand.h"
#include "manpages/man_cache.h"

namespace host {

struct HelpSetting {
    std::filesystem::path help;  // the host files the program opens
    std::filesystem::path hdx;
    bool bundled = false;                         // they are the bundled file's
    std::vector<std::filesystem::path> manRoots;  // none: the system's manual path
    bool operator==(const HelpSetting&) const = default;
};

struct HelpChoice {
    std::string notice;  // which help the session shows, a line for the terminal
    HelpSetting setting;
    bool substitutes = false;  // false: the program's own files as they are
    std::filesystem::path help;
    std::array<std::filesystem::path, manpages::PAGE_ORDERS> hdx;  // by PageOrder
    std::filesystem::path scratch;                                 // this session's index led by a subcommand's page
};

// The sections of a default pair: man's, as far as the index holds them.
std::vector<std::string> defaultSections();

// How chooseHelp tells of a build of the pages' pair: on standard error,
// with a progress bar and a summary line, before the session takes the
// screen; not at all while the session shows it.
enum class BuildReport { Shown, Quiet };

// The pair to show, built or brought up to date first when it must be.
// Whatever cannot be had leaves the program's own files, which the notice
// tells.
HelpChoice chooseHelp(const HelpSetting& setting, BuildReport report = BuildReport::Shown);

// The file to open in place of `hostPath`, which the program opens for
// reading: the chosen Help file, or the index of the order that the
// program in front of the pty wants, led by the page of `words`'s
// subcommand when there is one. None for any other file.
std::optional<std::string> substituteFor(const HelpChoice& choice, const std::string& hostPath, int ptyMaster,
                                         const std::optional<CommandWord>& words = std::nullopt);

// What --help says of the help a session would show, without building it.
std::string helpDescription();

}  // namespace host
