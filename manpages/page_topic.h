// One rendered manual page as one help topic: a heading line naming the
// page and its section, then the page's text, and the keys that lead to it.
#pragma once
#include <string>
#include <vector>

#include "manpages/formatter_output.h"
#include "manpages/page_names.h"

namespace manpages {

struct PageTopic {
    std::vector<std::string> lines;  // the heading line first
    std::vector<std::string> names;  // of its NAME line, then its own and its aliases
};

// The topic of page `name` of `section`: "%%name(section) - description"
// (cut to `width`), then the page's lines without the formatter's header
// line and the blank lines after it, and the names it answers to. In the page's lines every "%%" that
// the viewer would take for a heading marker gets a space after it (a line
// that grows past `width` is broken again), so that the percent signs show
// as written and only the heading line ends the topic.
PageTopic pageTopic(const std::string& name, const std::string& section, const std::vector<std::string>& aliases,
                    const PlainText& page, int width);

// The page title of the formatter's header line ("PRINTF" of
// "PRINTF(3)   Library Functions Manual   PRINTF(3)"); empty when the first
// line is no such header.
std::string headerTitle(const PlainText& page);

}  // namespace manpages
