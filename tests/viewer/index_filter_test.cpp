// Typing into the help index: the keys that begin with the query, then
// those holding its characters in order, closest first; Backspace and Esc
// on the query; Enter on a pick; and a '~' query over the topics' text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_lists.h"
#include "tests/support/popup_rig.h"
#include "tests/support/reading_topics.h"
#include "tests/support/viewer_geometry.h"
#include "viewer/window.h"

using namespace platform;
using namespace viewer;

namespace {

// The entries of the index page, left to right and top to bottom.
std::vector<std::string> entries(const Snapshot& shot) {
    std::vector<std::string> found;
    for (int row = LOWER_WINDOW.textTop(); row <= LOWER_WINDOW.textBottom(); row++)
        for (int column : {10, 33, 56}) {
            std::string entry = shot.text(row, column, 19);
            entry = entry.substr(0, entry.find(' '));
            if (!entry.empty()) found.push_back(entry);
        }
    return found;
}

const std::vector<std::string> FIRST_PAGE = {"CLOSE",    "CREAT",   "OPEN",   "READ",
                                             "STARLING", "STRLCPY", "STRLEN", "XSTRL"};

struct FilterCase {
    const char* name;
    std::vector<std::string> keys;  // after the index opened with ?
    std::vector<std::string> entries;
    std::string status;  // the start of the status line
};

TEST(IndexFilter, ListsTheKeysThatBeginWithTheQueryThenThoseHoldingIt) {
    // clang-format off
    const std::vector<FilterCase> cases = {
        {"one letter", typed("r"), {"READ", "CREAT", "STRLCPY", "STRLEN", "STARLING", "XSTRL"}, "[ Keys: r "},
        {"prefix, then in order, closest first", typed("strl"), {"STRLCPY", "STRLEN", "XSTRL", "STARLING"}, "[ Keys: strl "},
        {"case ignored", {"lshift+s", "lshift+t", "r", "l", "e"}, {"STRLEN"}, "[ Keys: STrle "},
        {"nothing matches", typed("strlq"), {}, "[ Keys: strlq "},
        {"Backspace edits", typed("strlq") + KeyList{"Backspace"}, {"STRLCPY", "STRLEN", "XSTRL", "STARLING"}, "[ Keys: strl "},
        {"the last character taken back", typed("s") + KeyList{"Backspace"}, FIRST_PAGE, INDEX_STATUS},
        {"Esc clears the query", typed("strl") + KeyList{"Esc"}, FIRST_PAGE, INDEX_STATUS},
        {"~ searches the text", typed("~o_nonblock"), {"OPEN"}, "[ Keys: ~o_nonblock "},
        {"~ of another topic's line", typed("~read 0"), {"READ"}, "[ Keys: ~read 0 "},
    };
    // clang-format on
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(readingTopics());
        rig.cursorOnWord("open", 3);
        rig.key("?");
        rig.keys(c.keys);
        rig.look("after the keys");
        // Esc clears a query, leaves the index, closes the window.
        rig.key("Esc", c.status == INDEX_STATUS ? 2 : 3);
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        EXPECT_EQ(entries(shown), c.entries);
        EXPECT_EQ(statusText(shown, LOWER_WINDOW).substr(0, c.status.size()), c.status);
        if (!c.entries.empty()) {
            EXPECT_EQ(shown.attr(LOWER_WINDOW.textTop(), 10), selectAttrFor(rig.patch.textColour));
        }
        EXPECT_EQ(shown.clicks, 0);
    }
}

struct PickCase {
    const char* name;
    std::vector<std::string> keys;  // in the window
    const char* topLine;
    int cursorRow;  // below the text area's top
    int cursorColumn;
};

TEST(IndexFilter, EnterOpensThePick) {
    // clang-format off
    const std::vector<PickCase> cases = {
        {"the first entry", KeyList{"?"} + typed("strl") + KeyList{"Enter"}, " STRLCPY", 0, 4},
        {"an arrow to the next", KeyList{"?"} + typed("strl") + KeyList{"Right", "Enter"}, " STRLEN", 0, 4},
        {"a fuzzy one", KeyList{"?"} + typed("strl") + KeyList{"End", "Down", "Enter"}, " STARLING", 0, 4},
        {"a text search opens at its first match",
         KeyList{"?"} + typed("~again") + KeyList{"Enter"}, "set O_NONBLOCK again", 0, 19},
        {"from Enter on a word not in the index",
         KeyList{"Down", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Enter"} + typed("xs") + KeyList{"Enter"}, " XSTRL", 0, 4},
    };
    // clang-format on
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot shown = afterKeysOverOpen(c.keys);
        EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), c.topLine);
        EXPECT_EQ(statusText(shown, LOWER_WINDOW), TOPIC_STATUS);
        EXPECT_EQ(shown.cursorRow, LOWER_WINDOW.textTop() + c.cursorRow);
        EXPECT_EQ(shown.cursorColumn, c.cursorColumn);
    }
}

TEST(IndexFilter, AFindSetByTheTextSearchGoesOnWithN) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("read", 3);
    rig.keys(KeyList{"?"} + typed("~o_nonblock") + KeyList{"Enter"});
    rig.look("opened");
    rig.key("n");
    rig.look("n");
    rig.key("Esc");
    rig.run();
    EXPECT_EQ(textRow(rig.seen("opened"), LOWER_WINDOW.textTop()), "flags include O_NONBLOCK here");
    EXPECT_EQ(textRow(rig.seen("n"), LOWER_WINDOW.textTop()), "set O_NONBLOCK again");
}

TEST(IndexFilter, KeysTheIndexActsOnKeepTheirMeaning) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("open", 3);
    rig.key("?");
    // Keypad 3 with NumLock on: a digit, but the scan code of PgDn.
    rig.keystroke(0x5133);
    rig.look("keypad 3");
    rig.key("Esc");
    rig.look("Esc");
    rig.key("Esc");
    rig.run();
    EXPECT_EQ(statusText(rig.seen("keypad 3"), LOWER_WINDOW), INDEX_STATUS);
    EXPECT_EQ(statusText(rig.seen("Esc"), LOWER_WINDOW), TOPIC_STATUS) << "Esc without a query leaves the index";
}

}  // namespace
