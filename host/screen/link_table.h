// The hyperlinks (OSC 8) of the hosted program's screen: each distinct link
// kept once, its cells holding its number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A link as it is sent on: the program's id for it (cells apart that are
// one link) and its URI, both printable UTF-8 and bounded.
struct Link {
    std::string id;
    std::string uri;
    bool operator==(const Link&) const = default;
};

// The longest URI and id kept; a longer link is cut there.
constexpr size_t LINK_URI_MAX = 2048;
constexpr size_t LINK_ID_MAX = 256;
// Links kept at once; when a new one finds the table full, the links no
// cell holds any more are let go.
constexpr size_t LINKS_MAX = 1024;

class LinkTable {
public:
    // The number of `link` (never 0, which is no link), added if new; 0 when
    // the table is full of links in use.
    uint16_t intern(const Link& link);
    // The link of `number`, which intern gave.
    const Link& at(uint16_t number) const { return links_[number - 1]; }
    // Lets go of every link but those `used` marks (indexed by number);
    // numbers let go may be given again, so what was drawn with them is to
    // be drawn anew: `generation` counts these.
    void keepOnly(const std::vector<bool>& used);
    uint32_t generation() const { return generation_; }
    size_t size() const { return links_.size(); }

private:
    std::vector<Link> links_;  // number n at n - 1; a let-go one is empty
    uint32_t generation_ = 0;
};

// The link an OSC 8 string ("params;URI") opens, sanitized: no link when
// the URI is empty, which is how a link is closed.
Link linkOf(std::string_view osc8);
// Appends the OSC 8 that opens `link`, or closes any with null.
void linkSequence(const Link* link, std::string& out);
// Appends `text` as well-formed UTF-8 of printable characters only.
void printableUtf8(std::string_view text, std::string& out);

}  // namespace host
