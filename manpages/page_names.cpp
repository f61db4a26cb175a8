/*
 * Turns the text lines of a rendered page into index keys in two steps. readNameLine joins the
 * NAME section and splits it into names and a description; chooseKeys then passes each name
 * through keyOfName and sorts out those that cannot be keys. Keys keep their spelling but are
 * compared through indexCase, so a `crowded` set must hold them in that case.
 */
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

}  // namespace

std::string indexCase(std::string key) {
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return key;
}

std::optional<std::string> keyOfName(const std::string& name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return helpformat::isWordChar(c) != 0; }))
        return std::nullopt;
    return name.substr(0, size_t(helpformat::HDX_KEY_SIZE));
}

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
    // A separator not found is npos, the largest size_t, so the minimum picks the one that exists;
    // with neither, the whole text is the name list.
    std::string list = joined.substr(0, dash);
    // Searching from dash + 1 finds the space after either separator: in "a, b - text" dash is 4,
    // that space is at 6 and the description starts at 7.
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

PageKeys chooseKeys(const std::vector<std::string>& names, const std::set<std::string>& crowded) {
    PageKeys chosen;
    std::set<std::string> seen;
    auto addOnce = [](std::vector<std::string>& to, const std::string& name) {
        if (std::find(to.begin(), to.end(), name) == to.end()) to.push_back(name);
    };
    for (const std::string& name : names) {
        const std::optional<std::string> key = keyOfName(name);
        if (!key) {
            if (!name.empty()) addOnce(chosen.notWords, name);
        } else if (key->size() < name.size() && crowded.count(indexCase(*key))) {
            // Only a shortened key can be crowded out; a name that fits whole passes even when its
            // key is in the set.
            addOnce(chosen.tooLong, name);
        } else if (seen.insert(indexCase(*key)).second) {
            // A key seen before is dropped unrecorded: of Foo and foo the first stays.
            chosen.keys.push_back(*key);
        }
    }
    return chosen;
}

}  // namespace manpages
