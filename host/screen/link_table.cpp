#include "host/screen/link_table.h"

#include <algorithm>

#include "unicode/utf8.h"

namespace host {

uint16_t LinkTable::intern(const Link& link) {
    auto same = std::find(links_.begin(), links_.end(), link);
    if (same != links_.end()) return uint16_t(same - links_.begin() + 1);
    auto free = std::find_if(links_.begin(), links_.end(), [](const Link& l) { return l.uri.empty(); });
    if (free != links_.end()) {
        *free = link;
        return uint16_t(free - links_.begin() + 1);
    }
    if (links_.size() >= LINKS_MAX) return 0;
    links_.push_back(link);
    return uint16_t(links_.size());
}

void LinkTable::keepOnly(const std::vector<bool>& used) {
    for (size_t i = 0; i < links_.size(); i++)
        if (i + 1 >= used.size() || !used[i + 1]) links_[i] = Link{};
    generation_++;
}

// A C0 or C1 control, whether a byte of its own or a UTF-8 character, would
// end the string early and reach the terminal as a command of the program's
// choosing; bytes that are not UTF-8 could be read as such a control.
void printableUtf8(std::string_view text, std::string& out) {
    while (!text.empty()) {
        unicode::Utf8Char ch = unicode::decodeUtf8(text);
        text.remove_prefix(std::min(ch.length, text.size()));
        if (ch.status != unicode::Utf8Status::Valid) continue;
        char32_t c = ch.codePoint;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        unicode::appendUtf8(out, c);
    }
}

namespace {

// Cut at `max` bytes, not inside a character.
std::string bounded(std::string text, size_t max) {
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end--;
    text.resize(end);
    return text;
}

}  // namespace

// The parameters are ':'-separated key=value pairs; only id is kept, and
// its value may hold no ':' or ';', which would end it.
Link linkOf(std::string_view osc8) {
    size_t semi = osc8.find(';');
    if (semi == std::string_view::npos) return {};
    std::string_view params = osc8.substr(0, semi);
    Link link;
    printableUtf8(osc8.substr(semi + 1), link.uri);
    link.uri = bounded(std::move(link.uri), LINK_URI_MAX);
    if (link.uri.empty()) return {};
    while (!params.empty()) {
        size_t colon = params.find(':');
        std::string_view param = params.substr(0, colon);
        if (param.starts_with("id=")) {
            std::string id;
            printableUtf8(param.substr(3), id);
            link.id = bounded(std::move(id), LINK_ID_MAX);
        }
        if (colon == std::string_view::npos) break;
        params.remove_prefix(colon + 1);
    }
    return link;
}

void linkSequence(const Link* link, std::string& out) {
    out += "\x1b]8;";
    if (link && !link->id.empty()) {
        out += "id=";
        out += link->id;
    }
    out += ';';
    if (link) out += link->uri;
    out += "\x1b\\";
}

}  // namespace host
