// The help index on a whole pop-up: opened at once because the application's
// cursor stands on an empty row, then browsed with the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpdata/popup_state.h"
#include "tests/support/golden.h"
#include "tests/support/popup_rig.h"
#include "tests/support/viewer_geometry.h"
#include "viewer/window.h"

using namespace platform;
using namespace helpdata;
using namespace viewer;

namespace {

// Entries start 23 columns apart and the text area has seven rows, which makes the 21 places of a
// page. Places count along the row first, so Right adds 1 to the place and Down adds 3.
constexpr int PAGE_COLUMNS[3] = {10, 33, 56};

std::vector<TopicSource> keyedTopics(int count) {
    std::vector<TopicSource> topics;
    for (int i = 0; i < count; i++) {
        char key[16];
        // Three digits with leading zeros keep alphabetical and numeric order the same up to K999,
        // so a record's number can be read off its key.
        std::snprintf(key, sizeof(key), "K%03d", i);
        topics.push_back(numberedTopic(key, 2));
    }
    return topics;
}

// The 21 places of a page, the word at each ("" where none).
std::vector<std::string> pageEntries(const Snapshot& shot, const WindowRows& w) {
    std::vector<std::string> entries;
    for (int row = w.textTop(); row <= w.textBottom(); row++)
        for (int column : PAGE_COLUMNS) {
            std::string s = shot.text(row, column, 20);
            // An entry ends at its first blank. A place that starts with a blank gives "", and 20
            // characters without a blank are kept whole.
            entries.push_back(s.substr(0, s.find(' ')));
        }
    return entries;
}

std::vector<std::string> keyRange(int first, int count) {
    std::vector<std::string> entries;
    for (int i = first; i < first + count; i++) {
        char key[16];
        std::snprintf(key, sizeof(key), "K%03d", i);
        entries.push_back(key);
    }
    // Pads with empty words to a full page so that the result compares directly with pageEntries:
    // keyRange(0, 15) is K000 to K014 and then six "".
    entries.resize(21);
    return entries;
}

// Places (index 0 to 20) whose entry shows the given attribute.
std::vector<int> placesIn(const Snapshot& shot, const WindowRows& w, uint8_t attribute) {
    std::vector<int> places;
    for (int place = 0; place < 21; place++) {
        // Place 18 is row 18 / 3 = 6 of the text area and column 18 % 3 = 0. Empty places are
        // passed over whatever their attribute, since they hold no entry.
        int row = w.textTop() + place / 3;
        int column = PAGE_COLUMNS[place % 3];
        if (shot.at(row, column) != ' ' && shot.attr(row, column) == attribute) places.push_back(place);
    }
    return places;
}

// An application screen with the cursor on an empty row 5: no word, so the
// index opens at its first record in the lower window.
void openAtIndex(PopupRig& rig) { rig.appScreen({"C> dir"}, 5, 0); }

TEST(HelpIndex, OpensAtOnceWithTheFirstPageSelected) {
    PopupRig rig;
    rig.help(keyedTopics(100));
    openAtIndex(rig);
    // Keys are queued first and played by run, so the Esc that ends the pop-up is in the script
    // before it starts. opened() is the screen before the first key.
    rig.key("Esc");
    rig.run();
    const Snapshot& shown = rig.opened();
    EXPECT_EQ(pageEntries(shown, LOWER_WINDOW), keyRange(0, 21));
    EXPECT_EQ(placesIn(shown, LOWER_WINDOW, 0x70), std::vector<int>{0});
    EXPECT_EQ(placesIn(shown, LOWER_WINDOW, 0x07).size(), 20u);
    EXPECT_EQ(statusText(shown, LOWER_WINDOW), INDEX_STATUS);
    EXPECT_EQ(shown.cursorRow, 5) << "the hardware cursor rests at the application's";
    EXPECT_EQ(shown.cursorColumn, 0);
    expectGolden(shown, "index_page_lower");
}

struct BrowseCase {
    const char* name;
    int records;
    std::vector<std::string> keys;
    std::vector<std::string> entries;  // the page before the Esc
    int selected;                      // place 0 to 20
};

// A page is 21 records, so PgDn from record 0 shows 21 to 41, and End with 100 records starts at
// 100 - 21 = 79. Six Downs reach place 18; the seventh has no row below, turns the page and lands
// on place 0. Paging back keeps the selected place, except on the first page, where PgUp acts as
// Home and selects place 0. With four records place 4 is empty, so neither Right from 3 nor Down
// from 1 moves.
TEST(HelpIndex, PagingAndTheSelection) {
    const std::vector<BrowseCase> cases = {
        {"PgDn shows the next 21", 100, {"PgDn"}, keyRange(21, 21), 0},
        {"PgUp goes back 42 records", 100, {"PgDn", "Right", "PgUp"}, keyRange(0, 21), 1},
        {"PgUp on the first page is Home", 100, {"Right", "Down", "PgUp"}, keyRange(0, 21), 0},
        {"PgUp from the third page", 100, {"PgDn", "PgDn", "PgUp"}, keyRange(21, 21), 0},
        {"Home", 100, {"PgDn", "PgDn", "Down", "Home"}, keyRange(0, 21), 0},
        {"End shows the last 21", 100, {"End"}, keyRange(79, 21), 0},
        {"End of a short index shows it all", 15, {"PgDn", "End"}, keyRange(0, 15), 0},
        {"PgDn on the last page keeps it", 100, {"End", "Right", "Down", "PgDn"}, keyRange(79, 21), 0},
        {"Down to the bottom row", 100, std::vector<std::string>(6, "Down"), keyRange(0, 21), 18},
        {"Down on the bottom row is PgDn", 100, std::vector<std::string>(7, "Down"), keyRange(21, 21), 0},
        {"Up on the top row is PgUp, keeping the column", 100, {"PgDn", "Right", "Right", "Up"}, keyRange(0, 21), 2},
        {"Up within the page", 100, {"Down", "Down", "Up"}, keyRange(0, 21), 3},
        {"Left in the first column does nothing", 100, {"Left"}, keyRange(0, 21), 0},
        {"Right to the third column", 100, {"Right", "Right"}, keyRange(0, 21), 2},
        {"Right in the third column does nothing", 100, {"Right", "Right", "Right"}, keyRange(0, 21), 2},
        {"Left back", 100, {"Right", "Right", "Left"}, keyRange(0, 21), 1},
        {"Right onto an empty place does nothing", 4, {"Down", "Right"}, keyRange(0, 4), 3},
        {"Down onto an empty place does nothing", 4, {"Right", "Down"}, keyRange(0, 4), 1},
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(keyedTopics(c.records));
        openAtIndex(rig);
        rig.keys(c.keys);
        rig.key("Esc");
        rig.run();
        // shots[0] is the opened window and each key adds one, so this index is the page after the
        // last key and before the Esc.
        const Snapshot& shown = rig.shots.at(c.keys.size());
        EXPECT_EQ(pageEntries(shown, LOWER_WINDOW), c.entries);
        EXPECT_EQ(placesIn(shown, LOWER_WINDOW, 0x70), std::vector<int>{c.selected});
        int clicks = 0;
        for (const Snapshot& s : rig.shots) clicks += s.clicks + s.tones;
        EXPECT_EQ(clicks, 0) << "the index makes no sound";
    }
}

// Three records share the key B yet fill one place, so a single Right reaches B, and C stands at
// place 2.
TEST(HelpIndex, ShowsAKeyOnceWhateverItsRepeats) {
    PopupRig rig;
    TopicSource b1 = numberedTopic("B", 2);
    TopicSource b2 = numberedTopic("B", 2);
    TopicSource b3 = numberedTopic("B", 2);
    rig.help({numberedTopic("A", 2), b1, b2, b3, numberedTopic("C", 2)});
    openAtIndex(rig);
    rig.keys({"Right", "Enter", "Esc"});
    rig.run();
    std::vector<std::string> expected = {"A", "B", "C"};
    expected.resize(21);
    EXPECT_EQ(pageEntries(rig.opened(), LOWER_WINDOW), expected);
    EXPECT_EQ(textRow(rig.shots.at(2), LOWER_WINDOW.textTop()), " B") << "Enter on B shows its topic";
}

// A key of 19 characters fills its field; its entry ends after them and
// the record it came from stays as read.
TEST(HelpIndex, AKeyThatFillsItsFieldIsShownWholeAndChosen) {
    const std::string longKey = "ABCDEFGHIJKLMNOPQRS";
    for (uint8_t endRule : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(testing::Message() << "end rule " << int(endRule));
        PopupRig rig;
        rig.help({numberedTopic("A", 2), numberedTopic(longKey, 3, endRule)});
        openAtIndex(rig);
        uint16_t programData = 0;
        // The program's data segment is picked up during a DOS call, while the pop-up runs, so
        // that its state can be read from memory later.
        rig.onDosCall = [&](const Regs&) { programData = programDataSegment(); };
        HelpIndexRecord listedLast{};
        // Runs before Right is played, when the page has just been listed and the state still
        // holds the last record read, the one with the long key.
        rig.then([&] { listedLast = recordAt<PopupState>(programData, POPUP_STATE_OFFSET).record; });
        rig.keys({"Right", "Enter", "Esc"});
        rig.run();
        EXPECT_EQ(rig.opened().text(LOWER_WINDOW.textTop(), 33, 21), longKey + "  ");
        EXPECT_EQ(std::string(listedLast.key, HDX_KEY_SIZE), longKey);
        EXPECT_EQ(listedLast.endRule, endRule) << "the entry was ended inside the record";
        EXPECT_EQ(rig.shots.at(1).text(LOWER_WINDOW.textTop(), 33, 20), longKey + " ");
        EXPECT_EQ(textRow(rig.shots.at(2), LOWER_WINDOW.textTop()), " " + longKey) << "Enter shows its topic";
    }
}

TEST(HelpIndex, EnterShowsTheTopicAndEscClosesTheWindow) {
    PopupRig rig;
    rig.help(keyedTopics(30));
    openAtIndex(rig);
    Snapshot before = rig.snapshot();
    // The shots follow the keys: 1 is the page from record 21, 2 selects K022, 3 is its topic, 4
    // the Up that clicks, 5 the index again, 6 the topic again and 7 the closed window.
    rig.keys({"PgDn", "Right", "Enter", "Up", "/", "Esc", "Esc"});
    rig.run();
    const Snapshot& topic = rig.shots.at(3);
    EXPECT_EQ(textRows(topic, LOWER_WINDOW)[0], " K022");
    EXPECT_EQ(textRows(topic, LOWER_WINDOW)[1], "K022 02");
    EXPECT_EQ(statusText(topic, LOWER_WINDOW), TOPIC_STATUS);
    EXPECT_EQ(topic.cursorRow, LOWER_WINDOW.textTop());
    EXPECT_EQ(topic.cursorColumn, 4);
    EXPECT_EQ(rig.shots.at(4).clicks, 1) << "Up on the new topic's start";
    EXPECT_EQ(pageEntries(rig.shots.at(5), LOWER_WINDOW), keyRange(0, 21)) << "/ opens the index at its start";
    EXPECT_EQ(textRows(rig.shots.at(6), LOWER_WINDOW)[0], " K022") << "Esc from / brings the topic back";
    EXPECT_EQ(rig.last().cells, before.cells);
    EXPECT_EQ(rig.last().cursorRow, 5);
}

TEST(HelpIndex, EscOrAKeystrokeWithoutScanCodeEndsThePopupWithTheScreenBack) {
    // The high byte is the scan code: 0x011B is Esc with scan code 1, while 0x0041 is the
    // character A with scan code 0. In an index that opened at once, both close the window.
    for (uint16_t keystroke : {uint16_t(0x011B), uint16_t(0x0041)}) {
        SCOPED_TRACE(testing::Message() << "keystroke 0x" << std::hex << keystroke);
        PopupRig rig;
        rig.help(keyedTopics(5));
        openAtIndex(rig);
        Snapshot before = rig.snapshot();
        rig.key("Right");
        rig.keystroke(keystroke);
        rig.run();
        EXPECT_EQ(rig.last().cells, before.cells);
        EXPECT_EQ(rig.last().cursorRow, 5);
        EXPECT_EQ(rig.last().cursorShape, 0x0607);
        EXPECT_EQ(rig.filesOnC(), (std::vector<std::string>{"HELP.HDX", "HELP.HLP"}));
    }
}

// One past the last record of a full index does not fit in 16 bits; paging
// past the end must still find nothing to show rather than wrap to a
// negative record number.
TEST(HelpIndex, PgDnPastTheEndOfAFullIndex) {
    PopupRig rig;
    rig.help(fullIndexTopics());
    openAtIndex(rig);
    rig.keys({"End", "PgDn", "Esc"});
    rig.run();
    // Stops the test if the number of shots is off, because the lines below index them directly:
    // one for the opening and one for each of the three keys.
    ASSERT_EQ(rig.shots.size(), 4u);
    // 32766 - 20 = 32746, so these two corners fit a page filled with the last 21 entries.
    EXPECT_EQ(rig.shots[2].text(LOWER_WINDOW.textTop(), 10, 6), "W32746");
    EXPECT_EQ(rig.shots[2].text(LOWER_WINDOW.textBottom(), 56, 6), "W32766");
    EXPECT_EQ(rig.shots[2].rows, rig.shots[1].rows) << "no error box, the last page stays";
}

}  // namespace
