// The NAME line of a rendered page, and which names can be keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manpages/page_names.h"
#include "manpages/page_topic.h"

namespace {

using Lines = std::vector<std::string>;

// Hand-written page lines stand in for formatter output here, so the steps after rendering are
// tested without running one. readNameLine splits the NAME section at the first dash with blanks
// around it: "a-b, c - x -- y" keeps a-b whole and leaves "x -- y" as description. A name broken
// after its hyphen is joined again, git- and log giving git-log. chooseKeys then turns names into
// index keys, and pageTopic builds the topic's lines and the names that lead to it.
TEST(PageNames, NameLineGivesNamesAndDescription) {
    const struct {
        const char* name;
        Lines lines;
        Lines names;
        std::string description;
    } cases[] = {
        {"several names over two lines",
         {"NAME", "       printf, fprintf, dprintf,", "       vsnprintf - formatted output", "", "SYNOPSIS"},
         {"printf", "fprintf", "dprintf", "vsnprintf"},
         "formatted output"},
        {"ends at the next heading", {"NAME", "  open - open a file", "SYNOPSIS", "  x - y"}, {"open"}, "open a file"},
        {"no dash", {"NAME", "  alone"}, {"alone"}, ""},
        {"a name broken after its hyphen", {"NAME", "  git-", "  log - show"}, {"git-log"}, "show"},
        {"no NAME section", {"SYNOPSIS", "  foo - bar"}, {}, ""},
        {"empty items dropped", {"NAME", "  a,, b , - d"}, {"a", "b"}, "d"},
        {"mdoc's em dash", {"NAME", "     a, b -- bind a - socket"}, {"a", "b"}, "bind a - socket"},
        {"an em dash after a dash", {"NAME", "  a-b, c - x -- y"}, {"a-b", "c"}, "x -- y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const manpages::NameLine line = manpages::readNameLine(c.lines);
        EXPECT_EQ(line.names, c.names);
        EXPECT_EQ(line.description, c.description);
    }
}

// The second argument lists shortened keys that too many names share. a_name_of_twenty_chr loses
// its 20th character, and A_NAME_OF_TWENTY_CHX then shortens to the same key but for case, so it
// is dropped without a report. The 19-character name stays whole.
TEST(PageNames, KeysAreWordsEachOnceWhateverTheCaseALongerOneShortened) {
    const manpages::PageKeys keys =
        manpages::chooseKeys({"printf", "PRINTF", "a_name_of_twenty_chr", "name_of_nineteen_ch", "op::x", "two words",
                              "c++", "printf", "A_NAME_OF_TWENTY_CHX", "crowded_name_of_twenty"},
                             {"CROWDED_NAME_OF_TWE"});
    EXPECT_EQ(keys.keys, (Lines{"printf", "a_name_of_twenty_ch", "name_of_nineteen_ch", "c++"}));
    // The report gives the full name, although the match was made on its first 19 characters and
    // regardless of case.
    EXPECT_EQ(keys.tooLong, (Lines{"crowded_name_of_twenty"}));
    EXPECT_EQ(keys.notWords, (Lines{"op::x", "two words"}));
}

// The heading replaces the page's header line and the blank line after it. At width 28, the line
// of 27 characters and "%%" would grow to 30 with its added space; it is cut after 28 instead,
// which parts the two signs and makes the space needless.
TEST(PageTopic, HeadingNamesThePageAndOnlyItEndsTheTopic) {
    manpages::PlainText page;
    page.lines = {"FOO(3)     Test Manual     FOO(3)",
                  "",
                  "NAME",
                  "       foo, bar - do things",
                  "",
                  "%%d at the margin",
                  "\"%%\" %a%%b %%%",
                  "a line of thirty characters%%",
                  "%% %%",
                  "test   2024   FOO(3)"};
    const manpages::PageTopic topic = manpages::pageTopic("foo", "3", {"baz"}, page, 28);
    // Each "%%" the viewer would take for a marker gets a space; the line it
    // lengthens past the width breaks before the "%%" would lose it.
    EXPECT_EQ(topic.lines,
              (Lines{"%%foo(3) - do things", "NAME", "       foo, bar - do things", "", "%% d at the margin",
                     "\"%% \" %a%% b %% %", "a line of thirty characters%", "%", "%% %% ", "test   2024   FOO(3)"}));
    // The NAME line's names come first, then the page's own name and the extra ones. foo appears
    // twice because repeats are left for chooseKeys to drop.
    EXPECT_EQ(topic.names, (Lines{"foo", "bar", "foo", "baz"}));
    EXPECT_EQ(manpages::headerTitle(page), "FOO");

    manpages::PlainText headless;
    headless.lines = {"NAME", "  x - a description longer than the width"};
    // The control character becomes "?", and the heading is cut to the width: 11 characters up to
    // the dash and its blank leave 9 of the description.
    EXPECT_EQ(manpages::pageTopic("x\x01y", "3", {}, headless, 20).lines.front(), "%%x?y(3) - a descrip");
    EXPECT_EQ(manpages::headerTitle(headless), "");
}

}  // namespace
