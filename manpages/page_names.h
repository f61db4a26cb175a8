// The names a rendered manual page answers to, read from its NAME section,
// and which of them an index can hold as keys.
#pragma once
#include <optional>
#include <set>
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

// The key a name is stored under: the name when it fits, else its first 19
// characters, which is what word capture copies of a longer word; none for
// a name with characters a key cannot hold.
std::optional<std::string> keyOfName(const std::string& name);

// The key as the index compares it: letters in upper case.
std::string indexCase(std::string key);

// The keys of the names (keyOfName), in order and each once whatever its
// case; a longer name whose shortened key is in `crowded` (index case) is
// left out as too long, and the others by why.
PageKeys chooseKeys(const std::vector<std::string>& names, const std::set<std::string>& crowded = {});

}  // namespace manpages
