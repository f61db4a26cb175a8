/*
 * Checks that text written at the BIOS cursor stays inside a rectangle given by two corner cells,
 * and that clearing the rectangle leaves its border alone. The write cases share one routine: fill
 * the screen with a pattern, clear the interior, label its rows, place the cursor, write, then
 * read back text, cursor and colours. The pattern left outside shows any stray write, and the row
 * labels show how far the area has scrolled.
 */
#include "viewer/screen_area.h"

#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"

using namespace platform;
using namespace viewer;

namespace {

// Working corners of a window whose text area is rows 4 to 10, columns 4 to 75.
constexpr ScreenPos TOP_LEFT = screenPos(3, 3);
// Both corners lie on the border and are not part of the text area, which is 7 rows of 72 columns.
constexpr ScreenPos BOTTOM_RIGHT = screenPos(11, 76);

// One write and its result. In the wrap case the cursor starts in column 70, so "abcdef" fills
// columns 70 to 75, "ghij" goes to columns 4 to 7 of the next row, and the cursor ends in column
// 8.
struct AreaWriteCase {
    const char* name;
    uint8_t row, column;  // the cursor before the write
    const char* text;
    std::vector<std::pair<uint8_t, std::string>> rows;  // text-area rows from column 4, trailing blanks cut
    uint8_t cursorRow, cursorColumn;
};

// For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty
// string. The case that expects "" on row 10 relies on this.
std::string rowTail(uint8_t row) {
    std::string text = ScreenTest::textAt(row, 4, 75);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

using AreaWriteTest = ScreenTest;

TEST_F(AreaWriteTest, KeepsTheTextInsideTheArea) {
    // clang-format off
    const AreaWriteCase cases[] = {
        {"within a row", 5, 10, "abc", {{5, "row5  abc"}}, 5, 13},
        {"wraps at the right edge", 5, 70, "abcdefghij", {{5, "row5" + std::string(62, ' ') + "abcdef"}, {6, "ghij"}}, 6, 8},
        {"last column filled leaves the cursor on the next row", 5, 74, "ab", {{5, "row5" + std::string(66, ' ') + "ab"}, {6, "row6"}}, 6, 4},
        {"left of the area starts at its first column", 6, 1, "xy", {{6, "xyw6"}}, 6, 6},
        {"above the area starts on its first row", 1, 10, "xy", {{4, "row4  xy"}}, 4, 12},
        {"above and left: the first cell", 0, 0, "xy", {{4, "xyw4"}}, 4, 6},
        {"carriage return goes back to the first column", 5, 10, "ab\rcd", {{5, "cdw5  ab"}}, 5, 6},
        {"scrolls at the bottom and goes on on the last row",
         10,
         70,
         "abcdefghij",
         {{4, "row5"}, {8, "row9"}, {9, "row10" + std::string(61, ' ') + "abcdef"}, {10, "ghij"}},
         10,
         8},
        {"a full last row scrolls once after its last character",
         10,
         74,
         "ab",
         {{4, "row5"}, {9, "row10" + std::string(65, ' ') + "ab"}, {10, ""}},
         10,
         4},
        {"below the area: one scroll, the cursor one row up", 11, 10, "z", {{4, "row5"}, {10, "      z"}}, 10, 11},
    };
    // clang-format on
    for (const AreaWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the pattern has to be in place before the interior is cleared, so
        // that only the border and the cells beyond it still hold it.
        fillScreen();
        clearInterior(TOP_LEFT, BOTTOM_RIGHT);
        // After one scroll row 4 reads "row5". The teletype call writes characters without
        // changing attributes, so the labels keep the colour set by clearInterior.
        for (uint8_t row = 4; row <= 10; row++) {
            setCursor(row, 4);
            for (char ch : "row" + std::to_string(row)) biosTeletype(uint8_t(ch));
        }
        // Writing the labels has moved the cursor, so it is placed only now.
        setCursor(c.row, c.column);
        areaWrite(TOP_LEFT, BOTTOM_RIGHT, c.text);
        for (const auto& [row, expected] : c.rows) EXPECT_EQ(rowTail(row), expected) << "row " << int(row);
        EXPECT_EQ(cursorWord(), screenPos(c.cursorRow, c.cursorColumn));
        // Every cell of the area is in the text colour, scrolled-in rows too,
        // and the cells around the area are untouched.
        for (uint8_t row = 4; row <= 10; row++)
            for (uint8_t column = 4; column <= 75; column++)
                ASSERT_EQ(attrAt(row, column), TEST_TEXT_COLOUR) << row << "," << int(column);
        // One cell on each side of the area: above, below, left and right. Cell (11, 10) is also
        // where the last case starts, so that write must scroll and not print there.
        for (auto [row, column] : {std::pair{3, 10}, {11, 10}, {6, 3}, {6, 76}})
            EXPECT_EQ(charAt(uint8_t(row), uint8_t(column)), patternChar(uint8_t(row), uint8_t(column)))
                << row << "," << column;
    }
}

// Corners (10, 28) and (14, 53) enclose rows 11 to 13 and columns 29 to 52. The loops go one cell
// beyond the corners, so the border and its outer neighbours are checked too. Pattern characters
// start at '!', so none of them can pass for a blank.
TEST_F(AreaWriteTest, ClearInteriorBlanksOnlyInsideTheCorners) {
    fillScreen();
    clearInterior(screenPos(10, 28), screenPos(14, 53));
    for (uint8_t row = 9; row <= 15; row++)
        for (uint8_t column = 27; column <= 54; column++) {
            SCOPED_TRACE(testing::Message() << "cell " << int(row) << "," << int(column));
            bool inside = row >= 11 && row <= 13 && column >= 29 && column <= 52;
            EXPECT_EQ(charAt(row, column), inside ? ' ' : patternChar(row, column));
            EXPECT_EQ(attrAt(row, column), inside ? TEST_TEXT_COLOUR : patternAttr(row, column));
        }
}

}  // namespace
