// F5's zoomed window: the frame on the screen's edge with 21 text rows,
// paging by the rows shown, the boxes over it, and the screen put back
// exactly by F5 and by Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_lists.h"
#include "tests/support/popup_rig.h"
#include "tests/support/reading_topics.h"
#include "tests/support/viewer_geometry.h"
#include "viewer/key_usage.h"
#include "viewer/window.h"

using namespace platform;
using namespace viewer;

namespace {

// Row 0 is the frame and row 1 a blank margin, so the 21 text rows are screen rows 2 to 22.
constexpr int ZOOM_TEXT_TOP = 2;

// Trailing blanks are cut so that a row compares equal to a topic line. On a blank row
// find_last_not_of gives npos, and npos + 1 is 0, so the result is the empty string that openLines
// gives past the topic's end.
std::string zoomRow(const Snapshot& shot, int row) {
    std::string s = shot.text(row, 2, 76);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The rows of OPEN from line `first` on, as the zoomed window shows them.
std::vector<std::string> openLines(int first, int count) {
    // The window shows the first line as " open(2)", not as openTopicLines gives it, so it is
    // replaced before comparing.
    std::vector<std::string> lines = openTopicLines();
    lines[0] = " open(2)";
    std::vector<std::string> rows;
    for (int n = first; n < first + count; n++) rows.push_back(n < int(lines.size()) ? lines[size_t(n)] : "");
    return rows;
}

std::vector<std::string> zoomRows(const Snapshot& shot) {
    std::vector<std::string> rows;
    for (int r = ZOOM_TEXT_TOP; r < ZOOM_TEXT_TOP + 21; r++) rows.push_back(zoomRow(shot, r));
    return rows;
}

// Down and Right before F5 put the cursor on text row 1, column 1. As text starts at screen column
// 2, it must stand at column 3 once zoomed.
TEST(Zoom, CoversTheScreenWithTwentyOneRows) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("open", 3);
    rig.keys({"Down", "Right"});
    rig.key("F5");
    rig.look("zoomed");
    rig.key("Esc");
    rig.run();
    const Snapshot& shown = rig.seen("zoomed");
    // The three cells are the top left corner, the bottom right corner and the left edge halfway
    // down, on a screen of 25 rows by 80 columns.
    EXPECT_EQ(uint8_t(shown.at(0, 0)), 0xD5);
    EXPECT_EQ(uint8_t(shown.at(24, 79)), 0xBE);
    EXPECT_EQ(uint8_t(shown.at(12, 0)), 0xB3);
    EXPECT_EQ(shown.text(0, 6, 54), TOPIC_STATUS);
    EXPECT_EQ(shown.text(1, 1, 78), std::string(78, ' ')) << "a blank margin, as in the half window";
    EXPECT_EQ(zoomRows(shown), openLines(0, 21));
    EXPECT_EQ(shown.cursorRow, ZOOM_TEXT_TOP + 1) << "the cursor keeps its cell of the text";
    EXPECT_EQ(shown.cursorColumn, 3);
}

struct ZoomCase {
    const char* name;
    std::vector<std::string> keys;  // after F5
    int topLine;
    int cursorRow;  // below the top text row
    int clicks;     // of the last key
};

TEST(Zoom, ScrollsAndPagesByTheRowsShown) {
    // clang-format off
    const std::vector<ZoomCase> cases = {
        {"Down to the bottom row", repeated("Down", 20), 0, 20, 0},
        {"Down on the bottom row scrolls", repeated("Down", 21), 1, 20, 0},
        {"PgDn: as far as the topic's last line on the bottom row", {"PgDn"}, 8, 0, 0},
        {"PgDn at the end", {"PgDn", "PgDn"}, 8, 0, 1},
        {"Down at the end", KeyList{"PgDn"} + repeated("Down", 21), 8, 20, 1},
        {"PgUp back", {"PgDn", "PgUp"}, 0, 0, 0},
        {"PgUp at the start", {"PgUp"}, 0, 0, 1},
        {"End: the last line on the bottom row", {"End"}, 8, 0, 0},
        {"Home", {"End", "Home"}, 0, 0, 0},
        {"Up on the top row brings a line back", {"PgDn", "Up"}, 7, 0, 0},
    };
    // clang-format on
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(readingTopics());
        rig.cursorOnWord("open", 3);
        rig.key("F5");
        rig.keys(c.keys);
        rig.look("after the keys");
        rig.key("Esc");
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        // Comparing all 21 rows shows a line drawn twice or left over from before scrolling, which
        // the top row alone would not.
        EXPECT_EQ(zoomRows(shown), openLines(c.topLine, 21));
        EXPECT_EQ(shown.cursorRow, ZOOM_TEXT_TOP + c.cursorRow);
        EXPECT_EQ(shown.clicks, c.clicks);
    }
}

// One Esc ends the F10 case as well, so it must close the box and the zoomed window together.
TEST(Zoom, TheScreenComesBackExactly) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        bool windowOpen;  // the half window is what comes back
    } cases[] = {
        {"Esc from the zoomed window", {"PgDn", "F5", "PgDn", "Esc"}, false},
        {"F5 again", {"Down", "F5", "F5"}, true},
        {"F10's box over the zoomed window, then Esc", {"F5", "F10", "Esc"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(readingTopics());
        rig.cursorOnWord("open", 3);
        const Snapshot before = rig.snapshot();
        std::vector<std::string> keys = c.keys;
        const std::string last = keys.back();
        keys.pop_back();
        rig.keys(keys);
        rig.key(last);
        // F5 leaves the half window open, so its screen is looked at first and a further Esc
        // closes it.
        if (c.windowOpen) {
            rig.look("after");
            rig.key("Esc");
        }
        rig.run();
        if (c.windowOpen) {
            const Snapshot& after = rig.seen("after");
            // Index 1 is the screen after the first key, so a new case with windowOpen set must
            // have its half window ready after one key.
            EXPECT_EQ(after.cells, rig.shots[1].cells) << "the half window as it stood after Down";
            EXPECT_EQ(after.cursorRow, LOWER_WINDOW.textTop() + 1);
        } else {
            EXPECT_EQ(rig.last().cells, before.cells);
            EXPECT_EQ(rig.last().cursorRow, 3);
        }
    }
}

TEST(Zoom, KeyUsageStandsWhereItDoesOverTheHalfWindow) {
    const Snapshot shown = afterKeysOverOpen({"F5", "F10"});
    EXPECT_EQ(shown.text(LOWER_WINDOW.frameTop, 26, 29), KEY_USAGE_LINES[0]);
    EXPECT_EQ(shown.text(LOWER_WINDOW.frameTop + 10, 26, 29), KEY_USAGE_LINES[10]);
}

}  // namespace
