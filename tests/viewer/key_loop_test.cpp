// The viewer on a whole pop-up: the window, its text and every key of the
// key loop, seen on the emulated PC's screen, cursor and speaker.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/popup_rig.h"
#include "tests/support/viewer_geometry.h"
#include "viewer/window.h"

using namespace platform;
using namespace viewer;

namespace {

std::vector<TopicSource> standardTopics() {
    return {numberedTopic("ABS", 3), numberedTopic("PRINTF", 30), numberedTopic("PUTS", 10),
            numberedTopic("STRCPY", 20)};
}

std::vector<std::string> repeat(const std::string& key, int times) {
    return std::vector<std::string>(size_t(times), key);
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int totalClicks(const PopupRig& rig) {
    int clicks = 0;
    // A snapshot holds just the clicks of its own step, so they have to be added up for the whole
    // script.
    for (const Snapshot& shot : rig.shots) clicks += shot.clicks;
    return clicks;
}

struct PlacementCase {
    uint8_t appRow;
    WindowRows window;
};

TEST(ViewerWindow, OpensAwayFromTheCursorAndEscPutsTheScreenBack) {
    // Rows 12 and 13 are the two sides of the switch, rows 0 and 24 the ends of the screen. A
    // cursor in the upper part gets the lower window and the other way round, so the word asked
    // about stays in view.
    const PlacementCase cases[] = {{12, LOWER_WINDOW}, {13, UPPER_WINDOW}, {0, LOWER_WINDOW}, {24, UPPER_WINDOW}};
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE("application cursor on row " + std::to_string(c.appRow));
        PopupRig rig;
        rig.help(standardTopics());
        rig.cursorOnWord("printf", c.appRow);
        Snapshot before = rig.snapshot();
        rig.key("Esc");
        rig.run();

        const Snapshot& shown = rig.opened();
        const WindowRows& w = c.window;
        EXPECT_EQ(uint8_t(shown.at(w.frameTop, 2)), 0xD5);
        EXPECT_EQ(uint8_t(shown.at(w.frameTop, 77)), 0xB8);
        EXPECT_EQ(uint8_t(shown.at(w.frameBottom(), 2)), 0xD4);
        EXPECT_EQ(uint8_t(shown.at(w.frameBottom(), 77)), 0xBE);
        EXPECT_EQ(uint8_t(shown.at(w.frameTop + 5, 2)), 0xB3);
        for (int col : {2, 5, 6, 40, 59, 60, 77}) EXPECT_EQ(shown.attr(w.frameTop, col), 0x2E) << "column " << col;
        EXPECT_EQ(statusText(shown, w), TOPIC_STATUS);
        EXPECT_EQ(textRows(shown, w), numberedLines("PRINTF", 1));
        for (int col : {3, 4, 40, 76}) EXPECT_EQ(shown.attr(w.textTop(), col), 0x07) << "column " << col;
        // Columns 3 to 76 are 74 cells: the row between the top edge and the text has to stay
        // blank.
        EXPECT_EQ(shown.text(w.frameTop + 1, 3, 74), std::string(74, ' '));
        EXPECT_EQ(shown.cursorRow, w.textTop());
        EXPECT_EQ(shown.cursorColumn, 4);
        EXPECT_EQ(shown.cursorShape, 0x0007);
        for (int row = 0; row < 25; row++) {
            if (row >= w.frameTop && row <= w.frameBottom()) continue;
            EXPECT_EQ(shown.rows[size_t(row)], before.rows[size_t(row)]) << "row " << row;
        }

        const Snapshot& after = rig.last();
        EXPECT_EQ(after.cells, before.cells);
        EXPECT_EQ(after.cursorRow, c.appRow);
        EXPECT_EQ(after.cursorColumn, 7);
        EXPECT_EQ(after.cursorShape, 0x0607);
        EXPECT_EQ(totalClicks(rig), 0);
    }
}

TEST(ViewerWindow, ShowsHeadingMarkersWithoutTheirPercentSigns) {
    PopupRig rig;
    TopicSource topic;
    topic.keys.push_back({"SPRINTF", 0});
    // A rewritten marker leaves a blank behind its word, so the heading shows two blanks before
    // "formatted". The topic has five lines and the text area seven rows, so the sixth row is
    // already the heading of the next topic in the file.
    topic.lines = {"%%SPRINTF formatted", "see %%PUTS and %%ABS", "100%d stays, %% note stays", "%%", "end"};
    rig.help({topic, numberedTopic("PUTS", 3), numberedTopic("ABS", 3)});
    rig.cursorOnWord("sprintf", 3);
    rig.key("Esc");
    rig.run();
    std::vector<std::string> rows = textRows(rig.opened(), LOWER_WINDOW);
    EXPECT_EQ(rows[0], " SPRINTF  formatted");
    EXPECT_EQ(rows[1], "see  PUTS  and  ABS");
    EXPECT_EQ(rows[2], "100%d stays, %% note stays");
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(rows[4], "end");
    EXPECT_EQ(rows[5], " PUTS");
}

// A line reaching the last text column wraps; the next row's line covers
// what wrapped, except on the bottom row, where the text area scrolls up.
TEST(ViewerWindow, LinesOfAFullRowAndLonger) {
    // Text runs from column 4 to 75, which is 72 cells, so 4 of these 76 characters wrap onto the
    // next row, where line "3" covers them.
    const std::string wide(76, 'b');
    const struct {
        const char* name;
        std::string lastLine;
        std::vector<std::string> rows;
        // clang-format off
    } cases[] = {
        {"72 characters on the bottom row", std::string(70, 'g') + "XY",
         {wide.substr(0, 72), "3", "row 4", "row 5", "row 6", std::string(70, 'g') + "XY", ""}},
        {"73 characters on the bottom row", std::string(71, 'g') + "XY",
         {wide.substr(0, 72), "3", "row 4", "row 5", "row 6", std::string(71, 'g') + "X", "Y"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        TopicSource topic;
        topic.keys.push_back({"LONG", 0});
        // The seventh line lands on the bottom row and reaches column 75, so the text area scrolls
        // up by one and the heading is lost. With 72 characters the new bottom row is empty, with
        // 73 it holds the final Y; "row 8" is not shown in either case.
        topic.lines = {"%%LONG", wide, "3", "row 4", "row 5", "row 6", c.lastLine, "row 8"};
        rig.help({topic});
        rig.cursorOnWord("long", 3);
        rig.key("Esc");
        rig.run();
        EXPECT_EQ(textRows(rig.opened(), LOWER_WINDOW), c.rows);
        // The wrap and the scroll must stay within the text rows and leave the row above the
        // bottom edge blank.
        EXPECT_EQ(rig.opened().text(LOWER_WINDOW.frameBottom() - 1, 3, 74), std::string(74, ' '));
    }
}

TEST(ViewerWindow, LeavesAFullScreenAsExpected) {
    PopupRig rig;
    rig.help(standardTopics());
    rig.appScreen({"C> type notes.txt", "", "  use printf to print", "  and puts for a line"}, 2, 9);
    rig.key("Esc");
    rig.run();
    expectGolden(rig.opened(), "topic_window_lower");
}

// One navigation: the keys after the window opened on `word`'s topic, and
// what the window shows before the Esc that ends the script.
struct NavigationCase {
    const char* name;
    const char* word;
    std::vector<std::string> keys;
    std::vector<std::string> lines;  // the seven text rows
    int cursorRow;                   // rows below the text area's top
    int cursorColumn;
    // Counts the final key alone: with PgDn twice on PUTS the first one clicks at the topic's end
    // and the second is silent, which gives 0.
    int clicksOfLastKey;
};

TEST(KeyLoop, CursorAndPagingKeysAtEveryEdge) {
    // clang-format off
    const std::vector<NavigationCase> cases = {
        {"Up on the top row, nothing above", "printf", {"Up"}, numberedLines("PRINTF", 1), 0, 4, 1},
        {"Left on column 4", "printf", {"Left"}, numberedLines("PRINTF", 1), 0, 4, 1},
        {"Right to column 75", "printf", repeat("Right", 71), numberedLines("PRINTF", 1), 0, 75, 0},
        {"Right on column 75", "printf", repeat("Right", 72), numberedLines("PRINTF", 1), 0, 75, 1},
        {"Left back from column 75", "printf", repeat("Right", 71) + repeat("Left", 1), numberedLines("PRINTF", 1), 0,
         74, 0},
        {"Down to the bottom row", "printf", repeat("Down", 6), numberedLines("PRINTF", 1), 6, 4, 0},
        {"Down on the bottom row scrolls", "printf", repeat("Down", 7), numberedLines("PRINTF", 2), 6, 4, 0},
        {"Up to the top row again", "printf", repeat("Down", 7) + repeat("Up", 6), numberedLines("PRINTF", 2), 0, 4, 0},
        {"Up on the top row brings the line back", "printf", repeat("Down", 7) + repeat("Up", 7),
         numberedLines("PRINTF", 1), 0, 4, 0},
        {"Up at the topic's start again", "printf", repeat("Down", 7) + repeat("Up", 8), numberedLines("PRINTF", 1), 0,
         4, 1},
        {"Down to the topic's end", "puts", repeat("Down", 9), numberedLines("PUTS", 4), 6, 4, 0},
        {"Down at the topic's end", "puts", repeat("Down", 10), numberedLines("PUTS", 4), 6, 4, 1},
        {"PgDn from the top row: seven lines", "printf", {"PgDn"}, numberedLines("PRINTF", 8), 0, 4, 0},
        {"PgDn from the bottom row: thirteen", "printf", repeat("Down", 6) + repeat("PgDn", 1),
         numberedLines("PRINTF", 14), 6, 4, 0},
        {"PgDn from the middle row", "printf", repeat("Down", 3) + repeat("PgDn", 1), numberedLines("PRINTF", 11), 3, 4,
         0},
        {"PgUp at the start: thirteen clicks", "printf", {"PgUp"}, numberedLines("PRINTF", 1), 0, 4, 13},
        {"PgUp from the bottom row", "printf", repeat("Down", 6) + repeat("PgDn", 1) + repeat("PgUp", 1),
         numberedLines("PRINTF", 7), 6, 4, 0},
        {"PgUp from the top row past the start", "printf", {"PgDn", "PgUp"}, numberedLines("PRINTF", 1), 0, 4, 6},
        {"PgDn meets the topic's end", "puts", {"PgDn"}, numberedLines("PUTS", 4), 0, 4, 1},
        {"PgDn after the end", "puts", {"PgDn", "PgDn"}, numberedLines("PUTS", 4), 0, 4, 0},
        {"Home after scrolling", "printf", {"PgDn", "Down", "Down", "PgDn", "Home"}, numberedLines("PRINTF", 1), 0, 4, 0},
        {"Home empties the line stack", "printf", {"PgDn", "PgDn", "Home", "Up"}, numberedLines("PRINTF", 1), 0, 4, 1},
        {"Scrolling after Home", "printf", std::vector<std::string>{"PgDn", "Home"} + repeat("Down", 7) + repeat("Up", 7),
         numberedLines("PRINTF", 1), 0, 4, 0},
        {"End keeps the cursor", "printf", {"Down", "Down", "Right", "End"}, numberedLines("PRINTF", 24), 2, 5, 0},
        {"Down after End", "printf", repeat("Down", 6) + repeat("End", 1) + repeat("Down", 1),
         numberedLines("PRINTF", 24), 6, 4, 1},
        {"Back up from the end", "printf", {"End", "PgUp", "PgUp"}, numberedLines("PRINTF", 1), 0, 4, 3},
    };
    // clang-format on
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(standardTopics());
        rig.cursorOnWord(c.word, 3);
        rig.keys(c.keys);
        rig.look("after the keys");
        rig.key("Esc");
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        EXPECT_EQ(textRows(shown, LOWER_WINDOW), c.lines);
        EXPECT_EQ(shown.cursorRow, LOWER_WINDOW.textTop() + c.cursorRow);
        EXPECT_EQ(shown.cursorColumn, c.cursorColumn);
        EXPECT_EQ(shown.clicks, c.clicksOfLastKey);
        EXPECT_EQ(shown.tones, 0);
        EXPECT_EQ(statusText(shown, LOWER_WINDOW), TOPIC_STATUS);
    }
}

TEST(KeyLoop, EndShowsPleaseWaitWhileItReads) {
    PopupRig rig;
    rig.help(standardTopics());
    rig.cursorOnWord("printf", 3);
    bool armed = false;
    Snapshot reading;
    // The wait text is on the screen just while End reads, so the snapshot is taken from inside a
    // DOS call. The hook disarms itself, so that later calls do not replace the first picture.
    rig.onDosCall = [&](const Regs&) {
        if (!armed) return;
        armed = false;
        reading = rig.snapshot();
    };
    rig.keys({"Down", "Down", "Right"});
    // Arming sits between Right and End in the script; otherwise a DOS call made while the window
    // opens would use up the snapshot.
    rig.then([&] { armed = true; });
    rig.key("End");
    rig.look("after End");
    rig.key("Esc");
    rig.run();

    // Without a DOS call the snapshot is still empty, and the checks below would have no screen to
    // read.
    ASSERT_FALSE(reading.cells.empty()) << "End read nothing";
    const WindowRows& w = LOWER_WINDOW;
    // The text starts at the cursor, which two Downs and one Right have moved to the third row and
    // column 5.
    EXPECT_EQ(reading.text(w.textTop() + 2, 5, 21), "*****PLEASE WAIT*****");
    EXPECT_EQ(reading.attr(w.textTop() + 2, 5), 0x07);
    std::vector<std::string> rows = textRows(reading, w);
    // The wait row was checked above; emptying it lets the whole area be compared with seven empty
    // rows.
    rows[2].clear();
    EXPECT_EQ(rows, std::vector<std::string>(7, "")) << "the rest of the text area is cleared";
    EXPECT_EQ(textRows(rig.seen("after End"), w), numberedLines("PRINTF", 24));
}

struct TopicStepCase {
    const char* word;
    std::vector<std::string> keys;
    const char* topLine;
};

// F7 on the first topic stays there, while F8 on the last wraps to the first. Scrolling beforehand
// makes no difference: PgDn and Down in PRINTF and then F7 still give ABS.
TEST(KeyLoop, PriorAndNextTopicStepThroughTheIndex) {
    // clang-format off
    const std::vector<TopicStepCase> cases = {
        {"abs", {"F7"}, " ABS"},       {"abs", {"F8"}, " PRINTF"},          {"puts", {"F7"}, " PRINTF"},
        {"strcpy", {"F8"}, " ABS"},    {"printf", {"F8", "F8"}, " STRCPY"}, {"strcpy", {"F7", "F7"}, " PRINTF"},
        {"printf", {"PgDn", "Down", "F7"}, " ABS"},
    };
    // clang-format on
    for (const TopicStepCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " then " + c.keys.back() + " (" + std::to_string(c.keys.size()) + " keys)");
        PopupRig rig;
        rig.help(standardTopics());
        rig.cursorOnWord(c.word, 3);
        rig.keys(c.keys);
        rig.look("after the keys");
        rig.key("Up");  // a new topic starts with an empty line stack
        rig.key("Esc");
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        EXPECT_EQ(textRow(shown, LOWER_WINDOW.textTop()), c.topLine);
        EXPECT_EQ(shown.cursorRow, LOWER_WINDOW.textTop());
        EXPECT_EQ(shown.cursorColumn, 4);
        // F7 and F8 themselves are silent, even where F7 cannot go back. The one click shows that
        // no lines of the former topic are left for Up to bring back.
        EXPECT_EQ(totalClicks(rig), 1) << "only the Up on the new topic's start clicks";
    }
}

TEST(KeyLoop, NextTopicWrapsOverACutOffRecordAtTheEnd) {
    PopupRig rig;
    rig.help(standardTopics());
    {
        // Five bytes are less than an index record, so the file now ends in the middle of one. The
        // inner block closes the stream, which writes the bytes out before the pop-up reads the
        // file.
        std::ofstream hdx(rig.pc.driveC / "HELP.HDX", std::ios::binary | std::ios::app);
        hdx << "12345";
    }
    rig.cursorOnWord("strcpy", 3);
    rig.key("F8");
    rig.look("after F8");
    rig.key("Esc");
    rig.run();
    EXPECT_EQ(textRows(rig.seen("after F8"), LOWER_WINDOW)[0], " ABS");
}

std::vector<TopicSource> wordTopics() {
    TopicSource printf;
    printf.keys.push_back({"PRINTF", 0});
    // The rows serve the word tests: one Down reaches a word in the index, two a word that is not
    // in it, and three an empty line.
    printf.lines = {"%%PRINTF", "PUTS is related", "qqq is unknown", "", "end of printf"};
    return {numberedTopic("ABS", 3), printf, numberedTopic("PUTS", 10), numberedTopic("STRCPY", 20)};
}

struct WordCase {
    const char* name;
    std::vector<std::string> keys;
    const char* topLine;  // of the text area before the Esc
    const char* status;
    int clicks;
};

// QQQ would stand between PUTS and STRCPY, so the index opens with STRCPY as its first entry;
// without a word it opens at ABS. After qqq, Home is needed to get back to ABS before Right
// reaches PRINTF.
TEST(KeyLoop, EnterAndSlashAskForHelpOnAWord) {
    // clang-format off
    const std::vector<WordCase> cases = {
        {"Enter on a word in the index", {"Down", "Enter"}, " PUTS", TOPIC_STATUS, 0},
        {"Enter on a word not in the index", {"Down", "Down", "Enter"}, "STRCPY", INDEX_STATUS, 0},
        {"... and Esc from that index", {"Down", "Down", "Enter", "Esc"}, " PRINTF", TOPIC_STATUS, 0},
        {"... and an entry chosen there", {"Down", "Down", "Enter", "Home", "Right", "Enter"}, " PRINTF", TOPIC_STATUS,
         0},
        {"Enter on no word", {"Down", "Down", "Down", "Enter"}, "ABS", INDEX_STATUS, 0},
        {"... and an entry chosen there", {"Down", "Down", "Down", "Enter", "Enter"}, " ABS", TOPIC_STATUS, 0},
        {"/ opens the index", {"/"}, "ABS", INDEX_STATUS, 0},
        {"? opens the index", {"?"}, "ABS", INDEX_STATUS, 0},
        {"Esc from it", {"Down", "/", "Esc"}, " PRINTF", TOPIC_STATUS, 0},
        {"An entry chosen in it", {"?", "Right", "Right", "Enter"}, " PUTS", TOPIC_STATUS, 0},
    };
    // clang-format on
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help(wordTopics());
        rig.cursorOnWord("printf", 3);
        bool inIndex = std::string(c.status) == INDEX_STATUS;
        rig.keys(c.keys);
        rig.look("after the keys");
        // From the index one Esc goes back to the topic and a second closes the window.
        rig.key("Esc", inIndex ? 2 : 1);
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        std::string top = textRow(shown, LOWER_WINDOW.textTop());
        // Entries start at column 10, not at the text's column 4, and just the first one is
        // compared because others share its row.
        if (inIndex) top = shown.text(LOWER_WINDOW.textTop(), 10, int(std::strlen(c.topLine)));
        EXPECT_EQ(top, c.topLine);
        EXPECT_EQ(statusText(shown, LOWER_WINDOW), c.status);
        EXPECT_EQ(totalClicks(rig), c.clicks);
    }
}

// An index whose first key starts with a character the search passes over:
// its entry, read back from the screen, finds nothing.
TEST(KeyLoop, AnEntryTheSearchCannotFind) {
    TopicSource paren;
    paren.keys.push_back({"(ABC", 0});
    paren.lines = {"paren topic", "its second line"};
    TopicSource printf;
    printf.keys.push_back({"PRINTF", 0});
    printf.lines = {"%%PRINTF", "", "after the empty line"};
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int column;
        const char* text;  // on the text area's top row from `column`
        int clicks;
        // clang-format off
    } cases[] = {
        {"from Enter: a click, the entries stay", {"Down", "Enter", "Enter"}, 10, "(ABC   ", 1},
        {"from /: the record the search read last", {"/", "Enter"}, 4, "paren topic ", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        rig.help({paren, printf, numberedTopic("ZZZ", 3)});
        rig.cursorOnWord("printf", 3);
        rig.keys(c.keys);
        rig.look("after the keys");
        // One Esc is enough in both cases: even where the entries are still on the screen, the
        // status line is the topic's again and the window has left the index.
        rig.key("Esc");
        rig.run();
        const Snapshot& shown = rig.seen("after the keys");
        EXPECT_EQ(shown.text(LOWER_WINDOW.textTop(), c.column, int(std::strlen(c.text))), c.text);
        EXPECT_EQ(statusText(shown, LOWER_WINDOW), TOPIC_STATUS);
        EXPECT_EQ(shown.clicks, c.clicks);
    }
}

TEST(KeyLoop, KeysAreToldApartByScanCodeAlone) {
    PopupRig rig;
    rig.help(standardTopics());
    rig.cursorOnWord("printf", 3);
    // Shift gives F1 and F7 other scan codes than the plain keys have, so here they must do
    // nothing, while plain F1 would leave the window and plain F7 would change the topic.
    const std::vector<std::string> ignored = {"lshift+F1", "lshift+F7", "a"};
    for (const std::string& chord : ignored) {
        rig.key(chord);
        rig.look("after " + chord);
    }
    // Keypad 2 and 6 with NumLock on: digits, but the scan codes of Down and Right.
    rig.keystroke(0x5032);
    rig.look("after keypad 2");
    // The high byte 0x4D decides; the low byte 0x36, the character 6, is ignored.
    rig.keystroke(0x4D36);
    rig.look("after keypad 6");
    rig.key("Esc");
    rig.run();
    for (const std::string& chord : ignored) {
        EXPECT_EQ(rig.seen("after " + chord).cells, rig.opened().cells) << chord << " changed the screen";
        EXPECT_EQ(rig.seen("after " + chord).clicks, 0) << chord;
    }
    EXPECT_EQ(rig.seen("after keypad 2").cursorRow, LOWER_WINDOW.textTop() + 1);
    EXPECT_EQ(rig.seen("after keypad 6").cursorRow, LOWER_WINDOW.textTop() + 1);
    EXPECT_EQ(rig.seen("after keypad 6").cursorColumn, 5);
}

TEST(KeyLoop, AKeystrokeWithoutScanCodeLeavesTheWindowAndTheCursorInIt) {
    PopupRig rig;
    rig.help(standardTopics());
    rig.cursorOnWord("printf", 3);
    rig.keys({"Down", "Right"});
    rig.look("in the window");
    // Scan code 0 ends the pop-up without putting the screen back: the window and the cursor's
    // place in it remain, and just the cursor's shape returns to the application's.
    rig.keystroke(0x0041);
    rig.run();
    const Snapshot& left = rig.last();
    EXPECT_EQ(left.cells, rig.seen("in the window").cells);
    EXPECT_EQ(left.cursorRow, LOWER_WINDOW.textTop() + 1);
    EXPECT_EQ(left.cursorColumn, 5);
    EXPECT_EQ(left.cursorShape, 0x0607);
    EXPECT_EQ(rig.filesOnC(), (std::vector<std::string>{"HELP.HDX", "HELP.HLP"}));
}

TEST(KeyLoop, F1LeavesTheWindowWithTheApplicationsCursor) {
    PopupRig rig;
    rig.help(standardTopics());
    rig.cursorOnWord("printf", 3);
    bool tmpWhileScrolled = false;
    rig.keys({"PgDn"});
    rig.then([&] {
        // Scrolling puts the temporary file to use, so it has to exist after PgDn. Both spellings
        // are tried because the host's file system may tell upper and lower case apart.
        tmpWhileScrolled = std::filesystem::exists(rig.pc.driveC / "cvnhv4.tmp") ||
                           std::filesystem::exists(rig.pc.driveC / "CVNHV4.TMP");
    });
    rig.key("F1");
    rig.run();
    const Snapshot& left = rig.last();
    EXPECT_TRUE(tmpWhileScrolled);
    EXPECT_EQ(textRows(left, LOWER_WINDOW), numberedLines("PRINTF", 8));
    EXPECT_EQ(uint8_t(left.at(LOWER_WINDOW.frameTop, 2)), 0xD5);
    // F1 keeps the scrolled window on the screen yet gives the cursor back at row 3, column 7,
    // where cursorOnWord had put it.
    EXPECT_EQ(left.cursorRow, 3);
    EXPECT_EQ(left.cursorColumn, 7);
    EXPECT_EQ(left.cursorShape, 0x0607);
    EXPECT_EQ(rig.filesOnC(), (std::vector<std::string>{"HELP.HDX", "HELP.HLP"}));
}

TEST(KeyLoop, ATmpFileThatCannotBeMadeStopsTheWindowAsAtTheTopicsEnd) {
    PopupRig rig;
    rig.help(standardTopics());
    // The path names a directory that is not on the drive, so making the file fails when scrolling
    // first needs it.
    std::strcpy(rig.patch.tmpFile, "C:\\NODIR\\CVNHV4.TMP");
    rig.cursorOnWord("printf", 3);
    // Six Downs reach the bottom row; the seventh has to scroll and so needs the file.
    rig.key("Down", 7);
    rig.look("first box");
    // The error box takes this Esc, not the window, which stays open with its first line still on
    // top.
    rig.key("Esc");
    rig.look("after the first box");
    rig.key("PgDn");
    rig.look("after PgDn");
    // Home lets the window try scrolling again and puts the cursor on the top row, so the same
    // seven Downs reach the failing step once more.
    rig.key("Home");
    rig.key("Down", 7);
    rig.look("second box");
    rig.key("Esc");
    rig.look("after the second box");
    rig.key("Esc");
    rig.run();
    const Snapshot& box = rig.seen("first box");
    EXPECT_EQ(box.text(12, 30, 17), "Create TMP failed");
    EXPECT_EQ(box.clicks, 0) << "the click comes after the box";
    EXPECT_EQ(rig.seen("after the first box").clicks, 1);
    EXPECT_EQ(textRows(rig.seen("after the first box"), LOWER_WINDOW), numberedLines("PRINTF", 1));
    EXPECT_EQ(rig.seen("after PgDn").cells, rig.seen("after the first box").cells)
        << "PgDn does nothing once the window has stopped";
    EXPECT_EQ(rig.seen("after PgDn").clicks, 0);
    EXPECT_EQ(rig.seen("second box").text(12, 30, 16), "Write TMP failed") << "after Home the next scroll fails again";
    EXPECT_EQ(rig.seen("after the second box").clicks, 1);
    EXPECT_EQ(textRows(rig.seen("after the second box"), LOWER_WINDOW), numberedLines("PRINTF", 1));
    EXPECT_EQ(rig.filesOnC(), (std::vector<std::string>{"HELP.HDX", "HELP.HLP"}));
}

TEST(KeyLoop, NoTmpFileIsLeftAfterScrollingAndEsc) {
    PopupRig rig;
    rig.help(standardTopics());
    rig.cursorOnWord("printf", 3);
    Snapshot before = rig.snapshot();
    // Two topics are scrolled, with F8 between them starting a new line stack, so the file's
    // removal is tested after more than one use.
    rig.keys({"PgDn", "PgDn", "F8", "PgDn", "Esc"});
    rig.run();
    EXPECT_EQ(rig.last().cells, before.cells);
    EXPECT_EQ(rig.filesOnC(), (std::vector<std::string>{"HELP.HDX", "HELP.HLP"}));
}

}  // namespace
