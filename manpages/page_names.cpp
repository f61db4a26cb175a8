#include "manpages/page_names.h"

#include <algorithm>
#include <set>

#include "helpformat/help_records.h"
#include "helpformat/line_decoding.h"

namespace manpages {

namespace {

std::string trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

bool isHeading(const std::string& line) { return !line.empty() && line[0] != ' '; }

// The key as the index compares it: letters in upper case.
std::string indexCase(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return name;
}

}  // namespace

NameLine readNameLine(const std::vector<std::string>& lines) {
    NameLine result;
    auto at = std::find(lines.begin(), lines.end(), "NAME");
    if (at == lines.end()) return result;
    std::string joined;
    for (++at; at != lines.end() && !at->empty() && !isHeading(*at); ++at) {
        std::string part = trimmed(*at);
        // A name list broken after a hyphen keeps the hyphen and no space.
        if (!joined.empty() && joined.back() != '-') joined += ' ';
        joined += part;
    }
    // man's \- gives " - "; mdoc's Nd gives an em dash, which the plain
    // text spells " -- ". The names end at whichever comes first.
    const size_t dash = std::min(joined.find(" - "), joined.find(" -- "));
    std::string list = joined.substr(0, dash);
    if (dash != std::string::npos) result.description = trimmed(joined.substr(joined.find(' ', dash + 1) + 1));
    for (size_t from = 0; from <= list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        std::string name = trimmed(list.substr(from, comma - from));
        if (!name.empty()) result.names.push_back(std::move(name));
        from = comma + 1;
    }
    return result;
}

PageKeys chooseKeys(const std::vector<std::string>& names) {
    PageKeys chosen;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!std::all_of(name.begin(), name.end(), [](char c) { return helpformat::isWordChar(c) != 0; })) {
            if (std::find(chosen.notWords.begin(), chosen.notWords.end(), name) == chosen.notWords.end())
                chosen.notWords.push_back(name);
        } else if (name.size() > size_t(helpformat::HDX_KEY_SIZE)) {
            if (std::find(chosen.tooLong.begin(), chosen.tooLong.end(), name) == chosen.tooLong.end())
                chosen.tooLong.push_back(name);
        } else if (seen.insert(indexCase(name)).second) {
            chosen.keys.push_back(name);
        }
    }
    return chosen;
}

}  // namespace manpages
