// Tab and Shift+Tab over the references of a topic: keys of other topics
// and name(n), never the topic's own key or heading, scrolling to those out
// of view; F2's box of the new keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_lists.h"
#include "tests/support/popup_rig.h"
#include "tests/support/reading_topics.h"
#include "tests/support/viewer_geometry.h"
#include "viewer/more_keys.h"

using namespace platform;
using namespace viewer;

namespace {

// One key sequence and the place it must lead to. Lines and columns count from 0 within the topic,
// so a reference keeps the same numbers however far the window has scrolled.
struct ReferenceCase {
    const char* name;
    KeyList keys;
    // The topic line shown in the window's first text row; 0 means the window has not scrolled.
    int topLine;
    int line;    // of the topic, under the cursor
    int column;  // of the text
    int clicks;  // of the last key
};

TEST(References, TabAndShiftTabStepThroughThem) {
    // clang-format off
    const std::vector<ReferenceCase> cases = {
        {"a key of another topic, not the own key or heading", {"tab"}, 0, 5, 4, 0},
        {"name(n) that is no key, scrolled into view", repeated("tab", 2), 22, 25, 4, 0},
        {"a key written as name(n)", repeated("tab", 3), 22, 27, 3, 0},
        {"the next on the line", repeated("tab", 4), 22, 27, 12, 0},
        {"none after the last", repeated("tab", 5), 22, 27, 12, 1},
        {"from inside a reference, the next one", repeated("Down", 5) + repeated("Right", 6) + KeyList{"tab"}, 22, 25, 4, 0},
        {"Shift+Tab before the first", {"lshift+tab"}, 0, 0, 0, 1},
        {"Shift+Tab back on the line", repeated("tab", 4) + KeyList{"lshift+tab"}, 22, 27, 3, 0},
        {"Shift+Tab back above the window", repeated("tab", 4) + repeated("lshift+tab", 3), 5, 5, 4, 0},
    };
    // clang-format on
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot shown = afterKeysOverOpen(c.keys);
        const std::vector<std::string> lines = openTopicLines();
        EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), c.topLine == 0 ? " open(2)" : lines[size_t(c.topLine)]);
        EXPECT_EQ(shown.cursorRow, LOWER_WINDOW.textTop() + c.line - c.topLine);
        EXPECT_EQ(shown.cursorColumn, 4 + c.column);
        EXPECT_EQ(shown.clicks, c.clicks);
    }
}

TEST(References, EnterFollowsOne) {
    // Three Tabs stop on the key written as name(n), and Enter must open the topic of that key.
    const Snapshot shown = afterKeysOverOpen(repeated("tab", 3) + KeyList{"Enter"});
    EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), " READ");
}

TEST(MoreKeys, F2ShowsTheNewKeysUntilTheNextKeyActs) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("open", 3);
    const Snapshot before = rig.snapshot();
    rig.key("F2");
    rig.look("box");
    rig.key("Down");
    rig.look("after Down");
    // Opens the box a second time so that Esc arrives while it is up. That one Esc must close both
    // the box and the window.
    rig.key("F2");
    rig.key("Esc");
    rig.run();
    const Snapshot& box = rig.seen("box");
    // The border starts one row above the window frame, so line i of the box is on row top + 1 +
    // i.
    const int top = LOWER_WINDOW.frameTop - 1;
    EXPECT_EQ(uint8_t(box.at(top, 25)), 0xDA);
    EXPECT_EQ(box.attr(top, 25), 0x70);
    for (int i = 0; i < MORE_KEYS_LINE_COUNT; i++) {
        EXPECT_EQ(box.text(top + 1 + i, 26, MORE_KEYS_LINE_LENGTH), MORE_KEYS_LINES[i]) << "line " << i;
        EXPECT_EQ(box.attr(top + 1 + i, 26), 0x34);
    }
    const Snapshot& after = rig.seen("after Down");
    // Down has moved the cursor one line from the first text row, so the key that removed the box
    // was also carried out.
    EXPECT_EQ(after.cursorRow, LOWER_WINDOW.textTop() + 1);
    EXPECT_EQ(after.rows, rig.opened().rows) << "the box is gone, the window as it was";
    EXPECT_EQ(rig.last().cells, before.cells) << "Esc over the box leaves the application's screen";
}

}  // namespace
