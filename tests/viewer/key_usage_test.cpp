// The Key Usage box over the viewer window, in both placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/popup_rig.h"
#include "tests/support/viewer_geometry.h"
#include "viewer/key_usage.h"

using namespace platform;
using namespace viewer;

namespace {

// The key is in capitals while the tests put the cursor on "printf", so the lookup has to match
// across case.
std::vector<TopicSource> topics() { return {numberedTopic("PRINTF", 30), numberedTopic("PUTS", 5)}; }

// Pairs the application's cursor row with the placement it must lead to: row 3 gives the lower
// window, row 20 the upper one.
struct BoxCase {
    uint8_t appRow;
    WindowRows window;
};

TEST(KeyUsage, CoversTheWindowAndGoesWithTheNextKey) {
    for (const BoxCase& c : {BoxCase{3, LOWER_WINDOW}, BoxCase{20, UPPER_WINDOW}}) {
        SCOPED_TRACE("application cursor on row " + std::to_string(c.appRow));
        PopupRig rig;
        rig.help(topics());
        rig.cursorOnWord("printf", c.appRow);
        rig.keys({"F10", "Right", "Esc"});
        rig.run();
        // Index 1 is the screen after F10 and index 2 the one after Right, so these indexes must
        // follow any change to the key list.
        const Snapshot& box = rig.shots.at(1);
        // The box reaches one row past the window frame at each end, so its first text line lands
        // on frameTop itself. Its sides stand in columns 25 and 55, which leaves 26 to 54 for
        // text.
        int top = c.window.frameTop - 1;
        int bottom = c.window.frameBottom() + 1;
        EXPECT_EQ(uint8_t(box.at(top, 25)), 0xDA);
        EXPECT_EQ(uint8_t(box.at(top, 40)), 0xC4);
        EXPECT_EQ(uint8_t(box.at(top, 55)), 0xBF);
        EXPECT_EQ(uint8_t(box.at(top + 6, 25)), 0xB3);
        EXPECT_EQ(uint8_t(box.at(bottom, 25)), 0xC0);
        EXPECT_EQ(uint8_t(box.at(bottom, 55)), 0xD9);
        EXPECT_EQ(box.attr(top, 25), 0x70);
        EXPECT_EQ(box.attr(bottom, 55), 0x70);
        for (int i = 0; i < KEY_USAGE_LINE_COUNT; i++) {
            EXPECT_EQ(box.text(c.window.frameTop + i, 26, KEY_USAGE_LINE_LENGTH), KEY_USAGE_LINES[i]) << "line " << i;
            EXPECT_EQ(box.attr(c.window.frameTop + i, 26), 0x34);
            EXPECT_EQ(box.attr(c.window.frameTop + i, 54), 0x34);
        }
        EXPECT_EQ(box.text(top, 24, 1), rig.opened().text(top, 24, 1)) << "nothing left of the box changes";
        EXPECT_EQ(box.clicks, 0);

        const Snapshot& moved = rig.shots.at(2);
        EXPECT_EQ(moved.cells, rig.opened().cells) << "Right closed the box";
        EXPECT_EQ(moved.cursorRow, c.window.textTop());
        // Text starts in column 4, so a single Right gives 5.
        EXPECT_EQ(moved.cursorColumn, 5) << "and then moved the cursor";
    }
}

TEST(KeyUsage, F10AgainShowsItAgainAndEscLeavesEverything) {
    PopupRig rig;
    rig.help(topics());
    rig.cursorOnWord("printf", 20);
    Snapshot before = rig.snapshot();
    rig.keys({"F10", "F10", "Esc"});
    rig.run();
    // The second F10 arrives with the box up. If it did no more than close the box, this screen
    // would show the bare window.
    EXPECT_EQ(rig.shots.at(2).cells, rig.shots.at(1).cells);
    expectGolden(rig.shots.at(2), "key_usage_upper");
    EXPECT_EQ(rig.last().cells, before.cells);
    EXPECT_EQ(rig.last().cursorRow, 20);
    EXPECT_EQ(rig.last().cursorColumn, 7);
}

}  // namespace
