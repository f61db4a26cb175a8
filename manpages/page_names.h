// The names a rendered manual page answers to, read from its NAME section,
// and which of them an index can hold as keys.
#pragma once
#include <string>
#include <vector>

namespace manpages {

struct NameLine {
    std::vector<std::string> names;  // as written, in order
    std::string description;         // what follows the dash, joined on one line
};

// The NAME section: the lines after a line "NAME" at the left margin, up to
// a blank line or the next heading, joined, split at its first " - " (man)
// or " -- " (mdoc's em dash) into the comma-separated names and the
// description. Empty when the page has
// no NAME section.
NameLine readNameLine(const std::vector<std::string>& lines);

struct PageKeys {
    std::vector<std::string> keys;  // as written, each once in the index's case rule
    std::vector<std::string> tooLong;
    std::vector<std::string> notWords;
};

// The names that can be keys (1 to 19 word characters), in order and each
// once whatever its case; the others left out, by why.
PageKeys chooseKeys(const std::vector<std::string>& names);

}  // namespace manpages
