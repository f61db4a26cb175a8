// Find in the topic: F3's prompt in the status line, n and N (and F3 and
// Shift+F3) from match to match, the wrap with its click, and Esc in the
// prompt, over a topic that holds its text on several lines.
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

const std::vector<std::string> FIND_FLAG = KeyList{"F3"} + typed("O_NONBLOCK") + KeyList{"Enter"};

struct FindCase {
    const char* name;
    std::vector<std::string> keys;
    int topLine;      // of the topic, on the window's top row
    int matchRow;     // rows below the top text row; -1: no match painted
    int matchColumn;  // text column of the match and the cursor
    int clicks;       // of the last key
    int length = 10;  // of the text found
};

TEST(TopicFind, FindsEachLineHoldingTheTextInTurn) {
    // clang-format off
    const std::vector<FindCase> cases = {
        {"F3, the text and Enter", FIND_FLAG, 2, 0, 14, 0},
        {"n: the next line", FIND_FLAG + KeyList{"n"}, 11, 0, 4, 0},
        {"F3 goes on as n does", FIND_FLAG + KeyList{"F3"}, 11, 0, 4, 0},
        {"case ignored, near the end", FIND_FLAG + KeyList{"n", "n"}, 22, 2, 0, 0},
        {"a second match on the line", FIND_FLAG + KeyList{"n", "n", "n"}, 22, 2, 17, 0},
        {"past the last: wraps with a click", FIND_FLAG + KeyList{"n", "n", "n", "n"}, 2, 0, 14, 1},
        {"N before the first: wraps back", FIND_FLAG + KeyList{"lshift+n"}, 22, 2, 17, 1},
        {"Shift+F3 as N", FIND_FLAG + KeyList{"n", "lshift+F3"}, 2, 0, 14, 0},
        {"from the top line on, not the topic's start",
         KeyList{"PgDn", "PgDn"} + FIND_FLAG, 22, 2, 0, 0},
        {"no match: a click, nothing moves",
         KeyList{"Down"} + KeyList{"F3"} + typed("zzz") + KeyList{"Enter"}, 0, -1, 0, 1},
        {"Backspace edits the prompt",
         KeyList{"F3"} + typed("againx") + KeyList{"Backspace", "Enter"}, 11, 0, 15, 0, 5},
    };
    // clang-format on
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(readingTopics());
        rig.cursorOnWord("open", 3);
        rig.keys(c.keys);
        rig.look("after the keys");
        rig.key("Esc");
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        const WindowRows& w = LOWER_WINDOW;
        const std::vector<std::string> lines = openTopicLines();
        EXPECT_EQ(textRow(shown, w.textTop()), c.topLine == 0 ? " open(2)" : lines[size_t(c.topLine)]);
        EXPECT_EQ(statusText(shown, w), TOPIC_STATUS);
        EXPECT_EQ(shown.clicks, c.clicks);
        if (c.matchRow < 0) {
            EXPECT_EQ(shown.cursorRow, w.textTop() + 1) << "the cursor stays";
            continue;
        }
        const int row = w.textTop() + c.matchRow;
        EXPECT_EQ(shown.cursorRow, row);
        EXPECT_EQ(shown.cursorColumn, 4 + c.matchColumn);
        const uint8_t select = selectAttrFor(rig.patch.textColour);
        const int length = c.length;
        for (int i = 0; i < length; i++) EXPECT_EQ(shown.attr(row, 4 + c.matchColumn + i), select) << "cell " << i;
        EXPECT_EQ(shown.attr(row, 4 + c.matchColumn + length), rig.patch.textColour);
    }
}

TEST(TopicFind, ThePromptOffersTheLastText) {
    const struct {
        const char* name;
        KeyList keys;  // after a find of "again" and Home; Ctrl+F opens the prompt
                       // while a match is shown too
        const char* topLine;
    } cases[] = {
        {"Enter finds it again", {"ctrl+f", "Enter"}, "set O_NONBLOCK again"},
        {"a character typed starts a new text", KeyList{"ctrl+f"} + typed("close") + KeyList{"Enter"},
         "use close to end"},
        {"Backspace edits it", KeyList{"ctrl+f"} + repeated("Backspace", 4) + KeyList{"Enter"},
         "open and possibly create a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot shown = afterKeysOverOpen(KeyList{"F3"} + typed("again") + KeyList{"Enter", "Home"} + c.keys);
        EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), c.topLine);
    }
}

TEST(TopicFind, TheMatchIsAWordForEnter) {
    const Snapshot shown = afterKeysOverOpen(KeyList{"F3"} + typed("close to") + KeyList{"Enter", "Enter"});
    EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), " CLOSE");
}

TEST(TopicFind, EscInThePromptClosesOnlyThePrompt) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("open", 3);
    const Snapshot before = rig.snapshot();
    rig.keys({"Down", "F3", "lshift+o"});
    rig.look("prompt");
    rig.key("Esc");
    rig.look("after Esc");
    rig.key("Esc");
    rig.run();
    const Snapshot& prompt = rig.seen("prompt");
    EXPECT_EQ(statusText(prompt, LOWER_WINDOW).substr(0, 10), "[ Find: O ");
    EXPECT_EQ(prompt.cursorRow, LOWER_WINDOW.frameTop);
    const Snapshot& after = rig.seen("after Esc");
    EXPECT_EQ(statusText(after, LOWER_WINDOW), TOPIC_STATUS);
    EXPECT_EQ(after.cursorRow, LOWER_WINDOW.textTop() + 1);
    EXPECT_EQ(after.clicks, 0);
    EXPECT_EQ(rig.last().cells, before.cells) << "the second Esc closes the window";
}

}  // namespace
