/*
 * Writes text into the video memory of an emulated PC and checks how words are found, copied and
 * painted there. findWordStart turns a cursor cell into the column where a word starts, or -1;
 * copyScreenWord takes such a column and leaves the word in popupState().searchWord, where the
 * tests read it. A cell is two bytes, the character and then its attribute, and the painting
 * changes the second one.
 */
#include "helpdata/word_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "helpdata/popup_state.h"
#include "tests/helpdata/help_pc.h"
#include "viewer/screen_buffer.h"

using namespace platform;
using namespace helpdata;
using namespace viewer;

namespace {

constexpr int ROW = 5;

// Writes `text` on `row` from column 0, the rest of the row blank.
void putRow(int row, const std::string& text, uint8_t attribute = 0x07) {
    // The whole row is written, so nothing from an earlier putRow remains behind a shorter text.
    for (int column = 0; column < SCREEN_COLUMNS; column++) {
        const char c = column < int(text.size()) ? text[column] : ' ';
        pokeByte(SCREEN_COLOUR, cellOffset(uint8_t(row), uint8_t(column)), uint8_t(c));
        pokeByte(SCREEN_COLOUR, uint16_t(cellOffset(uint8_t(row), uint8_t(column)) + 1), attribute);
    }
}

TEST(WordCapture, FindsAndCopiesTheWordAtTheCursor) {
    struct Case {
        const char* name;
        std::string row;
        std::string next;  // the row below
        int column;
        int start;
        std::string word;
    } cases[] = {
        {"on a letter inside a call", "x = printf(x);", "", 6, 4, "printf"},
        {"on the space right after a word", "puts  more", "", 4, 0, "puts"},
        {"between spaces, word further right", "a     strcpy", "", 3, 6, "strcpy"},
        {"between spaces, nothing further right", "a      ", "next", 3, -1, ""},
        {"equals sign: the left word wins", "x=y", "", 1, 0, "x"},
        {"#include is one word", "  #include <stdio.h>", "", 5, 2, "#include"},
        {"--verbose is one word", "--verbose", "", 0, 0, "--verbose"},
        {"a.b_c+d is one word", "a.b_c+d", "", 3, 0, "a.b_c+d"},
        {"the comma ends a word", "printf, puts", "", 2, 0, "printf"},
        {"cursor in column 79 after a word ending in 78", std::string(75, ' ') + "abcd", "", 79, 75, "abcd"},
        {"word running out of column 79 goes on below", std::string(77, ' ') + "abc", "def ghi", 78, 77, "abcdef"},
        {"word of 25 characters: 19 copied", "abcdefghijklmnopqrstuvwxy", "", 0, 0, "abcdefghijklmnopqrs"},
        {"a byte of 0x80 up ends a word", "caf\x82x", "", 1, 0, "caf"},
        {"empty row", "", "", 40, -1, ""},
    };
    // A cell right behind a word still belongs to it: in "x=y" the cursor on the equals sign finds
    // the x. With no word at the cursor or to its left, the search goes right, but not into the
    // next row, and gives -1 at the end. Copying does go on below: "abc" in columns 77 to 79 joins
    // "def" into "abcdef".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpPc pc;
        pc.run([&] {
            putRow(ROW, c.row);
            putRow(ROW + 1, c.next);
            const int start = findWordStart(ROW, c.column);
            EXPECT_EQ(start, c.start);
            if (start >= 0) {
                EXPECT_EQ(copyScreenWord(ROW, start), c.word.empty() ? 0 : 1);
                EXPECT_EQ(std::string(popupState().searchWord), c.word);
            }
        });
    }
}

TEST(WordCapture, CopySkipsLeadingPunctuationAndStopsAtTheScreenEnd) {
    struct Case {
        const char* name;
        int row;
        std::string text;
        int column;
        int result;
        std::string word;
    } cases[] = {
        {"leading parenthesis skipped", ROW, "(abc)", 0, 1, "abc"},
        {"space at the start copies nothing", ROW, " abc", 0, 0, ""},
        {"two leading punctuation characters skipped", ROW, "((abc", 0, 1, "abc"},
        {"each skipped character costs one of the 19", ROW, "((abcdefghijklmnopqrstu", 0, 1, "abcdefghijklmnopq"},
        {"last cell of the screen", SCREEN_ROWS - 1, std::string(78, ' ') + "ab", 78, 1, "ab"},
    };
    // Skipped characters use up the limit of 19: after two parentheses there is room for 17
    // letters, so the copy ends at q.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpPc pc;
        pc.run([&] {
            putRow(c.row, c.text);
            // Beyond the last row the buffer holds word characters too.
            for (uint16_t offset = SCREEN_ROWS * SCREEN_ROW_BYTES; offset < SCREEN_ROWS * SCREEN_ROW_BYTES + 40;
                 offset += 2) {
                // Twenty cells of z are more than the longest word copied. A copy that ran past
                // the last cell would give "abz" and so on instead of "ab".
                pokeByte(SCREEN_COLOUR, offset, 'z');
            }
            EXPECT_EQ(copyScreenWord(c.row, c.column), c.result);
            EXPECT_EQ(std::string(popupState().searchWord), c.word);
        });
    }
}

TEST(WordCapture, PaintsAttributesUpToASpaceAndTestsCells) {
    HelpPc pc;
    pc.run([&] {
        putRow(ROW, "ab cd");
        paintWordAttr(ROW, 0, 0x70);
        auto attr = [](int column) { return peekByte(SCREEN_COLOUR, uint16_t(cellOffset(ROW, uint8_t(column)) + 1)); };
        EXPECT_EQ(attr(0), 0x70);
        EXPECT_EQ(attr(1), 0x70);
        EXPECT_EQ(attr(2), 0x07);
        EXPECT_EQ(attr(3), 0x07);
        EXPECT_EQ(peekByte(SCREEN_COLOUR, cellOffset(ROW, 0)), 'a');
        EXPECT_EQ(cellIsNonSpace(ROW, 1), 1);
        EXPECT_EQ(cellIsNonSpace(ROW, 2), 0);

        // A screen without a space: the painting ends with the last cell.
        for (int row = 0; row < SCREEN_ROWS; row++) putRow(row, std::string(SCREEN_COLUMNS, 'x'));
        // This is the attribute of the first cell behind the screen. Its value differs from the
        // painted 0x70, so painting one cell too many would show.
        pokeByte(SCREEN_COLOUR, uint16_t(SCREEN_ROWS * SCREEN_ROW_BYTES + 1), 0x11);
        paintWordAttr(SCREEN_ROWS - 1, 70, 0x70);
        EXPECT_EQ(peekByte(SCREEN_COLOUR, uint16_t(cellOffset(SCREEN_ROWS - 1, 79) + 1)), 0x70);
        EXPECT_EQ(peekByte(SCREEN_COLOUR, uint16_t(SCREEN_ROWS * SCREEN_ROW_BYTES + 1)), 0x11);
    });
}

}  // namespace
