/*
 * Checks that framing a window and restoring it cancel out on an emulated screen, whatever is
 * drawn in between. frameWindow keeps what the rectangle covers, together with the cursor, in a
 * save area, then blanks the interior and draws the border; restoreWindow, given the same corners
 * and area, puts it all back. The comparisons use raw screen bytes, so characters and attributes
 * both count. A rectangle that does not suit its area has to throw before a single cell changes.
 */
#include "viewer/frame.h"

#include "tests/viewer/screen_fixture.h"
#include "viewer/screen_area.h"

using namespace platform;
using namespace viewer;

namespace {

constexpr ScreenPos TOP_LEFT = screenPos(2, 2);
constexpr ScreenPos BOTTOM_RIGHT = screenPos(12, 77);

using FrameTest = ScreenTest;

TEST_F(FrameTest, FrameThenRestoreLeavesScreenAndCursorAsBefore) {
    fillScreen();
    setCursor(7, 40);
    std::vector<uint8_t> before = screenBytes();

    frameWindow(TOP_LEFT, BOTTOM_RIGHT, frameSpec(3, 0x2E), windowSaveArea());
    // Outside the rectangle nothing changed; inside it is blank in 0x07.
    std::vector<uint8_t> framed = screenBytes();
    // A cell is two bytes, the character at cellOffset and its attribute right after it. The loop
    // sorts cells into three groups: (5,10) is inside, (1,10) is outside, and (2,10) is neither,
    // so it belongs to the border, where just the attribute is checked.
    for (int row = 0; row < SCREEN_ROWS; row++)
        for (int column = 0; column < SCREEN_COLUMNS; column++) {
            size_t at = cellOffset(uint8_t(row), uint8_t(column));
            bool inside = row > 2 && row < 12 && column > 2 && column < 77;
            bool outside = row < 2 || row > 12 || column < 2 || column > 77;
            SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
            if (outside) {
                EXPECT_EQ(framed[at], before[at]);
                EXPECT_EQ(framed[at + 1], before[at + 1]);
            } else if (inside) {
                EXPECT_EQ(framed[at], ' ');
                EXPECT_EQ(framed[at + 1], 0x07);
            } else {
                EXPECT_EQ(framed[at + 1], 0x2E);
            }
        }

    // Whatever is drawn inside and wherever the cursor goes meanwhile.
    clearInterior(TOP_LEFT, BOTTOM_RIGHT);
    putText(5, 10, 0x4F, "drawn over the window");
    setCursor(4, 4);
    areaWrite(TOP_LEFT + SCREEN_POS_STEP, BOTTOM_RIGHT - SCREEN_POS_STEP, "and written through the BIOS");
    // The cursor ends outside the rectangle, so its return to (7, 40) has to come from what
    // frameWindow stored.
    setCursor(20, 3);

    restoreWindow(TOP_LEFT, BOTTOM_RIGHT, windowSaveArea());
    EXPECT_EQ(screenBytes(), before);
    EXPECT_EQ(cursorWord(), screenPos(7, 40));
    EXPECT_TRUE(pc.m.interruptsEnabled);
}

TEST_F(FrameTest, SetNumberChoosesTheBoxCharacters) {
    struct Case {
        uint8_t setNumber;
        uint8_t expected[BOX_CHARS_PER_SET];
    };
    // Numbers 0 and 9 expect the same characters as set 1, so a number outside 1 to 4 falls back
    // to that set instead of indexing past the table.
    const Case cases[] = {
        {0, {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9}},
        {1, {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9}},
        {2, {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC}},
        {3, {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE}},
        {4, {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD}},
        {9, {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9}},  // a damaged configuration
    };
    // Columns 25 to 55 leave 55 - 25 - 1 = 29 cells between the corners, and rows 1 to 13 leave
    // rows 2 to 12 for the sides.
    const ScreenPos topLeft = screenPos(1, 25), bottomRight = screenPos(13, 55);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << int(c.setNumber));
        fillScreen();
        frameWindow(topLeft, bottomRight, frameSpec(c.setNumber, 0x70), keyUsageSaveArea());
        const uint8_t* e = c.expected;
        EXPECT_EQ(charAt(1, 25), e[BOX_TOP_LEFT]);
        EXPECT_EQ(textAt(1, 26, 54), std::string(29, char(e[BOX_TOP])));
        EXPECT_EQ(charAt(1, 55), e[BOX_TOP_RIGHT]);
        for (uint8_t row = 2; row <= 12; row++) {
            EXPECT_EQ(charAt(row, 25), e[BOX_SIDE]) << "row " << int(row);
            EXPECT_EQ(charAt(row, 55), e[BOX_SIDE]) << "row " << int(row);
            EXPECT_EQ(attrAt(row, 55), 0x70) << "row " << int(row);
        }
        EXPECT_EQ(charAt(13, 25), e[BOX_BOTTOM_LEFT]);
        EXPECT_EQ(textAt(13, 26, 54), std::string(29, char(e[BOX_BOTTOM])));
        EXPECT_EQ(charAt(13, 55), e[BOX_BOTTOM_RIGHT]);
        EXPECT_EQ(attrAt(13, 40), 0x70);
        restoreWindow(topLeft, bottomRight, keyUsageSaveArea());
    }
}

TEST_F(FrameTest, RectangleThatDoesNotFitItsSaveAreaIsRefused) {
    struct Case {
        const char* name;
        ScreenPos topLeft, bottomRight;
        SaveArea (*area)();
    };
    const Case cases[] = {
        {"window rectangle in the error box's area", TOP_LEFT, BOTTOM_RIGHT, errorBoxSaveArea},
        {"one column too wide", screenPos(10, 28), screenPos(14, 54), errorBoxSaveArea},
        {"one row too high", screenPos(10, 28), screenPos(15, 53), errorBoxSaveArea},
        {"corners swapped", BOTTOM_RIGHT, TOP_LEFT, windowSaveArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillScreen();
        setCursor(7, 40);
        std::vector<uint8_t> before = screenBytes();
        // Both functions have to check before they write, since the bytes and the cursor are
        // compared after the two throws. The rectangle that is too wide has 5 rows of 27 columns,
        // the one that is too high 6 rows of 26.
        EXPECT_THROW(frameWindow(c.topLeft, c.bottomRight, frameSpec(1, 0x70), c.area()), std::length_error);
        EXPECT_THROW(restoreWindow(c.topLeft, c.bottomRight, c.area()), std::length_error);
        EXPECT_EQ(screenBytes(), before);
        EXPECT_EQ(cursorWord(), screenPos(7, 40));
    }
}

}  // namespace
