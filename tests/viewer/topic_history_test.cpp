// Back and forward: the topic before a jump comes back with its top line
// and cursor cell, cell for cell; forward again; a new jump drops what lay
// ahead; 32 topics can be gone back over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_lists.h"
#include "tests/support/popup_rig.h"
#include "tests/support/reading_topics.h"
#include "tests/support/viewer_geometry.h"

using namespace platform;

namespace {

// The cursor on "close" of line 5 of OPEN, its top line 4, after a page
// down and back up.
const std::vector<std::string> ON_CLOSE = {"PgDn", "Up", "Up", "Up", "Down", "Right", "Right", "Right", "Right"};

struct BackCase {
    const char* name;
    std::vector<std::string> before;  // keys up to the screen to come back to
    std::vector<std::string> jump;    // keys that leave it
    std::vector<std::string> back;    // keys that should bring it back
};

TEST(TopicHistory, BackGivesTheScreenLeftCellForCell) {
    // clang-format off
    const std::vector<BackCase> cases = {
        {"Enter on a word, Backspace", ON_CLOSE, {"Enter"}, {"Backspace"}},
        {"Enter on a word, Ctrl+Left", ON_CLOSE, {"Enter"}, {"ctrl+left"}},
        {"Enter on a word, Alt+Left", ON_CLOSE, {"Enter"}, {"alt+greyleft"}},
        {"F8, Backspace", {"Down", "Down"}, {"F8"}, {"Backspace"}},
        {"F7 twice, back twice", {"PgDn"}, {"F7", "F7"}, {"Backspace", "Backspace"}},
        {"a pick from the index", {"PgDn", "PgDn"}, {"?", "End", "Enter"}, {"Backspace"}},
        {"back and forward again", ON_CLOSE, {"Enter"}, {"Backspace", "ctrl+right", "Backspace"}},
        {"back and forward with Alt", ON_CLOSE, {"Enter"}, {"alt+greyleft", "alt+greyright", "alt+greyleft"}},
    };
    // clang-format on
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(readingTopics());
        rig.cursorOnWord("open", 3);
        rig.keys(c.before);
        rig.look("left");
        rig.keys(c.jump);
        rig.look("elsewhere");
        rig.keys(c.back);
        rig.look("back");
        rig.key("Esc");
        rig.run();
        const Snapshot& left = rig.seen("left");
        const Snapshot& back = rig.seen("back");
        EXPECT_NE(rig.seen("elsewhere").cells, left.cells);
        EXPECT_EQ(back.cells, left.cells);
        EXPECT_EQ(back.cursorRow, left.cursorRow);
        EXPECT_EQ(back.cursorColumn, left.cursorColumn);
        EXPECT_EQ(back.clicks, 0);
    }
}

TEST(TopicHistory, ForwardGoesBackToTheTopicGoneBackFrom) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("open", 3);
    rig.keys(ON_CLOSE + KeyList{"Enter", "Down"});
    rig.look("close");
    rig.key("Backspace");
    rig.key("alt+greyright");
    rig.look("forward");
    rig.key("alt+greyleft");
    rig.look("Alt+Left");
    rig.key("Esc");
    rig.run();
    EXPECT_EQ(rig.seen("forward").cells, rig.seen("close").cells);
    EXPECT_EQ(rig.seen("forward").cursorRow, rig.seen("close").cursorRow);
    EXPECT_EQ(textRow(rig.seen("Alt+Left"), LOWER_WINDOW.textTop()), "open line 04");
}

struct EdgeCase {
    const char* name;
    std::vector<std::string> keys;
    int clicksOfLastKey;
    const char* topLine;
};

TEST(TopicHistory, NothingToGoToClicksAndChangesNothing) {
    // clang-format off
    const std::vector<EdgeCase> cases = {
        {"Backspace on the first topic", {"Down", "Backspace"}, 1, " open(2)"},
        {"forward with nothing ahead", {"F8", "ctrl+right"}, 1, " READ"},
        {"Alt with the keypad's Left is no key", {"F8", "alt+left"}, 0, " READ"},
        {"a new jump drops what lay ahead", {"F8", "Backspace", "F7", "ctrl+right"}, 1, " open(2)"},
        {"32 topics back", repeated("F8", 37) + repeated("Backspace", 32), 0, " XSTRL"},
        {"and no more", repeated("F8", 37) + repeated("Backspace", 33), 1, " XSTRL"},
    };
    // clang-format on
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot shown = afterKeysOverOpen(c.keys);
        EXPECT_EQ(shown.clicks, c.clicksOfLastKey);
        EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), c.topLine);
    }
}

}  // namespace
