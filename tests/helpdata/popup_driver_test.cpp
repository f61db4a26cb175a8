// The pop-up driver on the emulated PC: colours, the video buffer, opening
// the files and the clean-up after every way out.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "helpdata/popup_driver.h"
#include "helpdata/popup_state.h"
#include "tests/support/popup_rig.h"
#include "tests/support/viewer_geometry.h"

using namespace platform;
using namespace helpdata;

namespace {

std::vector<TopicSource> topics() { return {numberedTopic("PRINTF", 12), numberedTopic("PUTS", 5)}; }

// The expected values swap the two halves of the text colour and clear the top bit: 0x1E becomes
// 0xE1 and then 0x61. Where that would leave the same colour in both halves, the foreground
// becomes 0: 0x19 gives 0x91, then 0x11, and ends as 0x10.
TEST(PopupColours, SelectionIsTheTextColourReversed) {
    const struct {
        uint8_t textColour;
        uint8_t selectAttr;
    } cases[] = {{0x07, 0x70}, {0x19, 0x10}, {0x1E, 0x61}, {0x7F, 0x70}, {0x70, 0x07}, {0x8F, 0x78}, {0x00, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "textColour 0x" << std::hex << int(c.textColour));
        EXPECT_EQ(selectAttrFor(c.textColour), c.selectAttr);
    }
}

// Values copied from the patch block after one pop-up, because the next pop-up works on the same
// block.
struct SeenAfterPopup {
    uint16_t screenSegment;
    uint8_t selectAttr;
    uint8_t plainAttr;
};

TEST(PopupVideo, AutoScreenIsResolvedOnceFromTheMode) {
    const struct {
        uint8_t mode;
        uint16_t segment;
        uint8_t selectAttr;
    } cases[] = {{7, SCREEN_MONO, 0x78}, {3, SCREEN_COLOUR, 0x61}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        PopupRig rig;
        setVideoMode(c.mode);
        rig.help(topics());
        rig.patch.textColour = 0x1E;
        rig.appScreen({}, 3, 0);  // an empty row: the index opens
        rig.popups = 2;
        std::vector<SeenAfterPopup> seen;
        rig.afterEachPopup = [&] {
            seen.push_back({patchBlock().screenSegment, patchBlock().selectAttr, patchBlock().plainAttr});
        };
        // The video mode is switched before the second pop-up, so a driver that looked at it again
        // would report the other segment and the second entry of seen would fail.
        rig.betweenPopups = [&] { setVideoMode(c.mode == 7 ? 3 : 7); };
        rig.keys({"Esc", "Esc"});
        rig.run();
        ASSERT_EQ(seen.size(), 2u);
        for (const SeenAfterPopup& s : seen) {
            EXPECT_EQ(s.screenSegment, c.segment);
            EXPECT_EQ(s.selectAttr, c.selectAttr);
            EXPECT_EQ(s.plainAttr, 0x1E);
        }
        const Snapshot& index = rig.opened();
        EXPECT_EQ(index.text(LOWER_WINDOW.textTop(), 10, 6), "PRINTF");
        EXPECT_EQ(index.attr(LOWER_WINDOW.textTop(), 10), c.selectAttr);
        EXPECT_EQ(index.attr(LOWER_WINDOW.textTop(), 33), 0x1E);
    }
}

// The two counts tell the order of opening. The index comes first, so its wrong name ends the
// attempt after one open with nothing to close; a wrong Help name costs a second open and one
// close, that of the index already open.
struct OpenFailureCase {
    const char* name;
    const char* helpFile;
    const char* hdxFile;
    int opens;   // open calls made
    int closes;  // close calls made
};

TEST(PopupFiles, AFileThatCannotBeOpenedShowsTheErrorBoxAndNoWindow) {
    const OpenFailureCase cases[] = {
        {"wrong HDX name", "C:\\HELP.HLP", "C:\\NOPE.HDX", 1, 0},
        {"wrong Help name", "C:\\NOPE.HLP", "C:\\HELP.HDX", 2, 1},
    };
    for (const OpenFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(topics());
        std::strcpy(rig.patch.helpFile, c.helpFile);
        std::strcpy(rig.patch.hdxFile, c.hdxFile);
        rig.cursorOnWord("printf", 3);
        Snapshot before = rig.snapshot();
        int opens = 0, closes = 0;
        rig.onDosCall = [&](const Regs& regs) {
            if (regs.ah() == 0x3D) opens++;
            if (regs.ah() == 0x3E) closes++;
        };
        rig.key("Enter");
        rig.run();
        ASSERT_EQ(rig.shots.size(), 2u) << "only the error box waits for a key";
        const Snapshot& box = rig.opened();
        EXPECT_EQ(box.text(12, 30, 19), "OPEN of help failed");
        EXPECT_EQ(uint8_t(box.at(10, 28)), 0xC9);
        for (int row : {15, 18, 21, 23}) EXPECT_EQ(box.rows[size_t(row)], before.rows[size_t(row)]) << "row " << row;
        EXPECT_EQ(box.text(13, 0, 28), before.text(13, 0, 28)) << "no window frame beside the box";
        EXPECT_EQ(rig.last().cells, before.cells);
        EXPECT_EQ(rig.last().cursorShape, 0x0607);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(closes, c.closes);
    }
}

TEST(PopupFiles, ASecondPopupClosesOnlyWhatItOpened) {
    PopupRig rig;
    rig.help(topics());
    rig.cursorOnWord("printf", 3);
    rig.popups = 2;
    // Minus one keeps the closes of the first pop-up out of the count. It becomes 0 before the
    // second one, whose index name is wrong, so a close counted from then on could only be aimed
    // at a handle left over from the first.
    int closesInSecond = -1;
    rig.betweenPopups = [&] {
        std::strcpy(patchBlock().hdxFile, "C:\\NOPE.HDX");
        closesInSecond = 0;
    };
    rig.onDosCall = [&](const Regs& regs) {
        if (regs.ah() == 0x3E && closesInSecond >= 0) closesInSecond++;
    };
    rig.keys({"PgDn", "Esc", "Esc"});
    rig.run();
    EXPECT_EQ(rig.shots.at(2).text(12, 30, 19), "OPEN of help failed");
    EXPECT_EQ(closesInSecond, 0);
    // PgDn scrolled the topic, which needs the temporary file for the lines going off the top;
    // that file has to be gone by now.
    EXPECT_EQ(rig.filesOnC(), (std::vector<std::string>{"HELP.HDX", "HELP.HLP"}));
}

TEST(PopupFiles, AnIndexWithoutAWholeRecordOpensAnEmptyIndex) {
    PopupRig rig;
    rig.help(topics());
    // Twenty bytes are less than one index record, so the record count comes out as 0. The look-up
    // reports a file failure, Enter answers the box, and the index then opens with seven blank
    // rows.
    std::filesystem::resize_file(rig.pc.driveC / "HELP.HDX", 20);
    rig.cursorOnWord("printf", 3);
    Snapshot before = rig.snapshot();
    rig.keys({"Enter", "Esc"});
    rig.run();
    EXPECT_EQ(rig.opened().text(12, 30, 12), "File failure");
    const Snapshot& index = rig.shots.at(1);
    EXPECT_EQ(statusText(index, LOWER_WINDOW), std::string("[ Corvane help system: Use Cursors - Enter to select ]"));
    EXPECT_EQ(textRows(index, LOWER_WINDOW), std::vector<std::string>(7, ""));
    EXPECT_EQ(rig.last().cells, before.cells);
}

TEST(PopupFiles, AWordNotInTheIndexOpensItWhereTheSearchStopped) {
    PopupRig rig;
    rig.help({numberedTopic("ABS", 2), numberedTopic("PRINTF", 2), numberedTopic("PUTS", 2), numberedTopic("STRCPY", 2),
              numberedTopic("ZAP", 2)});
    // qsort sorts between PUTS and STRCPY. The search ends there and the index opens with the
    // lower neighbour, PUTS, at its top and selected, so Enter leads to that topic.
    rig.cursorOnWord("qsort", 3);
    rig.keys({"Enter", "Esc"});
    rig.run();
    const Snapshot& index = rig.opened();
    EXPECT_EQ(index.text(LOWER_WINDOW.textTop(), 10, 4), "PUTS");
    EXPECT_EQ(index.text(LOWER_WINDOW.textTop(), 33, 6), "STRCPY");
    EXPECT_EQ(textRow(rig.shots.at(1), LOWER_WINDOW.textTop()), " PUTS") << "Enter shows the selected key's topic";
}

}  // namespace
