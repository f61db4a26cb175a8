// Running the system's manual page formatter on one page file: groff's
// tbl, troff and grotty on the page as this process prepares it, or man
// (man-db, which runs them inside its system-call filter) for pages from
// folders others than the system may write, and for pages this process
// cannot prepare as man would.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace manpages {

struct Rendering {
    bool ok = false;
    std::string text;                         // what the formatter wrote, as man prints it to a file
    std::string problem;                      // when not ok: why, for the user
    std::vector<std::filesystem::path> read;  // files read besides the page's own
};

enum class Formatter {
    Chosen,  // groff for the system's own pages, man for the others
    Man,
    Groff,  // where the page can be prepared here; man otherwise
};

// The page file formatted for a terminal `width` characters wide, without
// hyphenation or justification, in a plain environment: UTF-8, no pager,
// no kept formatting, none of the caller's man or groff settings. Run in
// `root`, so that .so requests find their files. A page of a language's
// folder (`language`: the folder's name, de_DE.UTF-8) is set with groff's
// rules for that language, as man sets the pages of the system's language
// folders.
Rendering renderPage(const std::filesystem::path& file, const std::filesystem::path& root, int width,
                     const std::string& language = {}, Formatter formatter = Formatter::Chosen);

// Whether only the system can change the file: it and its folder belong to
// root, and neither its group nor others may write them.
bool systemOwned(const std::filesystem::path& file);

}  // namespace manpages
