#include "manpages/page_topic.h"

#include <algorithm>

namespace manpages {

namespace {

// A header line ends in TITLE(SECTION), with no blank in it.
bool isHeader(const std::string& line) {
    if (line.empty() || line.back() != ')' || line[0] == ' ') return false;
    const size_t open = line.rfind('(');
    return open != std::string::npos && open > 0 && line.find(' ', open) == std::string::npos;
}

// The line with a space after every "%%" that the viewer would take for a
// heading marker, scanning as the viewer does, so that the page's own
// percent signs show as they stand and only the heading line ends the topic.
std::string withoutMarkers(std::string line) {
    for (size_t i = 0; i < line.size();) {
        if (line[i] != '%') {
            i++;
        } else if (i + 1 < line.size() && line[i + 1] == '%') {
            if (i + 2 == line.size() || line[i + 2] != ' ') line.insert(i + 2, 1, ' ');
            i += 3;
        } else {
            i += 2;
        }
    }
    return line;
}

// A file name as a Help file line can hold it: printable ASCII only.
std::string printable(std::string text) {
    for (char& c : text) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return text;
}

}  // namespace

std::string headerTitle(const PlainText& page) {
    if (page.lines.empty() || !isHeader(page.lines[0])) return {};
    const std::string& line = page.lines[0];
    const size_t end = std::min(line.find('('), line.find(' '));
    return line.substr(0, end);
}

PageTopic pageTopic(const std::string& name, const std::string& section, const std::vector<std::string>& aliases,
                    const PlainText& page, int width) {
    PageTopic topic;
    size_t first = !page.lines.empty() && isHeader(page.lines[0]) ? 1 : 0;
    while (first < page.lines.size() && page.lines[first].empty()) first++;
    const std::vector<std::string> body(page.lines.begin() + long(first), page.lines.end());
    const NameLine nameLine = readNameLine(body);

    std::string heading = "%%" + printable(name) + "(" + printable(section) + ")";
    if (!nameLine.description.empty()) heading += " - " + nameLine.description;
    if (heading.size() > size_t(width)) heading.resize(size_t(width));
    while (heading.back() == ' ') heading.pop_back();
    topic.lines.push_back(std::move(heading));
    for (const std::string& line : body) {
        const std::string shown = withoutMarkers(line);
        size_t from = 0;
        do {
            size_t length = std::min(size_t(width), shown.size() - from);
            // A "%%" keeps the space after it on its own line.
            if (length > 2 && from + length < shown.size() && shown.compare(from + length - 2, 2, "%%") == 0) length--;
            std::string piece = shown.substr(from, length);
            from += length;
            const bool markerSpace = piece.size() > 2 && piece.compare(piece.size() - 3, 3, "%% ") == 0;
            while (!markerSpace && !piece.empty() && piece.back() == ' ') piece.pop_back();
            topic.lines.push_back(std::move(piece));
        } while (from < shown.size());
    }

    topic.names = nameLine.names;
    topic.names.push_back(name);
    topic.names.insert(topic.names.end(), aliases.begin(), aliases.end());
    return topic;
}

}  // namespace manpages
