// The manual page files of a manual path: which files a section holds,
// which of them are only other names of one page (links), and the
// system's own manual path.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace manpages {

struct PageFile {
    std::string name;     // printf, from printf.3.gz
    std::string section;  // 3, or 3type, from the file's extension
    std::filesystem::path path;
    std::filesystem::path root;  // the folder holding man3/: where .so requests are read from
    bool link = false;           // the file is a symbolic link
    bool language = false;       // found in a folder of the user's language
};

// One page to render, and the names of the files that are links to it.
struct ManPage {
    PageFile file;
    std::vector<std::string> aliases;
    std::optional<PageFile> english;  // of a language's page: the page it hides
};

// A folder of the manual path, or of a language's pages in one.
struct ManRoot {
    std::filesystem::path path;
    bool language = false;
};

// The folders of a language's pages in each root, before the root, as man
// looks for them: for "de_DE.UTF-8" ROOT/de_DE.UTF-8, ROOT/de_DE, ROOT/de
// (those that exist). No language ("", C, POSIX): the roots alone.
std::vector<ManRoot> languageRoots(const std::vector<std::filesystem::path>& roots, const std::string& locale);

struct PageList {
    std::vector<ManPage> pages;        // ordered by section, then name
    int files = 0;                     // page files found, links included
    std::vector<std::string> missing;  // names asked for that no file has
};

// The pages of the sections under the roots, a root's manSECTION folder for
// each (man3 for 3 and 3type; a file belongs to section S when its extension
// starts with S). A page found under an earlier root hides one of the same
// name and section under a later root, as man does; a language's page
// keeps the one it hides as its English page. Files that are links to
// the same page become one page with the others as its aliases. With
// `only` given, just the files of those names.
PageList findPages(const std::vector<ManRoot>& roots, const std::vector<std::string>& sections,
                   const std::vector<std::string>& only = {});

// The folders of the system's manual path, as `manpath` prints it; none when
// it cannot be run or prints nothing.
std::optional<std::vector<std::filesystem::path>> systemManPath();

}  // namespace manpages
