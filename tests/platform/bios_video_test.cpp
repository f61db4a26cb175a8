/*
 * Checks the BIOS's screen services by their effect on video memory, on the cursor and, for the
 * bell, on the speaker. The table tests give each case a new machine, put known contents on the
 * screen, call one service and compare chosen cells. A cell is two bytes, character then
 * attribute, so an 80-column row takes 160 bytes. Blanked cells get other attributes than the
 * filled rows, so the tests can tell a blanked cell from one that was moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "tests/support/bios_pc.h"

using namespace platform;

namespace {
struct CellCheck {
    int row, column;
    char character;
    uint8_t attribute;
};

// Every row holds its own letter ('a' for row 0) in attribute 0x07, so a
// moved row is known by its letter.
void fillRows() {
    for (int row = 0; row < SCREEN_ROWS; row++) {
        // The 25 rows run from 'a' to 'y', so a 'y' in row 23 shows that the bottom row moved up
        // by one.
        for (int column = 0; column < SCREEN_COLUMNS; column++) BiosPc::putCell(row, column, uint8_t('a' + row), 0x07);
    }
}

void expectCells(const std::vector<CellCheck>& checks) {
    for (const CellCheck& c : checks) {
        SCOPED_TRACE("cell " + std::to_string(c.row) + "," + std::to_string(c.column));
        // The cast matters where char is signed: a character from 0x80 up would otherwise compare
        // as a negative number.
        EXPECT_EQ(BiosPc::charAt(c.row, c.column), uint8_t(c.character));
        EXPECT_EQ(BiosPc::attributeAt(c.row, c.column), c.attribute);
    }
}

// Row in the high byte and column in the low one, as INT 10h takes them in DH and DL: pos(7, 9) is
// 0x0709.
uint16_t pos(int row, int column) { return uint16_t(row << 8 | column); }

// Both corners belong to the window. A count of 0, or one larger than the window's height, blanks
// all of it.
struct ScrollCase {
    const char* name;
    bool up;
    uint8_t lines;
    uint16_t topLeft, bottomRight;
    std::vector<CellCheck> cells;
};

TEST(BiosVideo, ScrollsWindows) {
    // In the first case the window is rows 1 to 3, columns 1 to 5. Row 1 gets row 2's 'c', row 2
    // gets 'd' and row 3 is blanked in 0x1E, while columns 0 and 6 and rows 0 and 4 stay. In the
    // clipped case the corner 40,200 becomes 24,79, so row 23 gets 'y' and row 24 is blanked.
    const ScrollCase cases[] = {
        {"up one line inside a window",
         true,
         1,
         pos(1, 1),
         pos(3, 5),
         {{1, 1, 'c', 0x07},
          {2, 5, 'd', 0x07},
          {3, 1, ' ', 0x1E},
          {3, 5, ' ', 0x1E},
          {1, 0, 'b', 0x07},
          {1, 6, 'b', 0x07},
          {4, 1, 'e', 0x07},
          {0, 1, 'a', 0x07}}},
        {"down two lines",
         false,
         2,
         pos(1, 1),
         pos(4, 5),
         {{1, 1, ' ', 0x1E}, {2, 5, ' ', 0x1E}, {3, 1, 'b', 0x07}, {4, 5, 'c', 0x07}, {5, 1, 'f', 0x07}}},
        {"zero lines clears",
         true,
         0,
         pos(2, 2),
         pos(3, 3),
         {{2, 2, ' ', 0x1E}, {3, 3, ' ', 0x1E}, {2, 4, 'c', 0x07}, {4, 2, 'e', 0x07}}},
        {"more lines than the window clears",
         false,
         5,
         pos(2, 2),
         pos(3, 3),
         {{2, 2, ' ', 0x1E}, {3, 3, ' ', 0x1E}, {1, 2, 'b', 0x07}}},
        {"corner beyond the screen is clipped",
         true,
         1,
         pos(23, 70),
         pos(40, 200),
         {{23, 70, 'y', 0x07}, {23, 79, 'y', 0x07}, {24, 79, ' ', 0x1E}, {23, 69, 'x', 0x07}}},
        {"whole screen up",
         true,
         1,
         pos(0, 0),
         pos(24, 79),
         {{0, 0, 'b', 0x07}, {23, 40, 'y', 0x07}, {24, 0, ' ', 0x1E}}},
        {"top below bottom does nothing", true, 1, pos(5, 0), pos(4, 79), {{4, 0, 'e', 0x07}, {5, 0, 'f', 0x07}}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        BiosPc pc;
        fillRows();
        // Just past the screen on page 0: clipping must keep it.
        pokeByte(VIDEO_COLOUR_SEGMENT, 4000, 'Z');
        if (c.up) {
            biosScrollUp(c.lines, 0x1E, c.topLeft, c.bottomRight);
        } else {
            biosScrollDown(c.lines, 0x1E, c.topLeft, c.bottomRight);
        }
        expectCells(c.cells);
        // Offset 4000 is 25 rows of 160 bytes, the first byte after the last cell.
        EXPECT_EQ(peekByte(VIDEO_COLOUR_SEGMENT, 4000), 'Z');
    }
}

// The text goes out one character at a time from the start position, and the end position is where
// the cursor must stand afterwards. Only the bell case expects a speaker event; the others rely on
// the default of 0.
struct TeletypeCase {
    const char* name;
    int row, column;
    std::string text;
    int endRow, endColumn;
    std::vector<CellCheck> cells;
    size_t speakerEvents = 0;
};

TEST(BiosVideo, TeletypeActsAtTheEdges) {
    // A row that scrolls in takes its attribute from the cell under the cursor. A line feed at
    // 24,10 finds 0x4F there. A wrap from column 79 has already moved the cursor to 24,0, so it
    // finds 0x2A, not the 0x07 of the cell just written.
    const TeletypeCase cases[] = {
        {"keeps the cell's attribute", 5, 5, "X", 5, 6, {{5, 5, 'X', 0x1E}, {5, 6, 'f', 0x07}}},
        {"wraps after column 79", 5, 79, "XY", 6, 1, {{5, 79, 'X', 0x07}, {6, 0, 'Y', 0x07}}},
        {"backspace moves left without erasing", 5, 3, "\b", 5, 2, {{5, 2, 'f', 0x07}}},
        {"backspace stops at column 0", 5, 0, "\b\b", 5, 0, {{5, 0, 'f', 0x07}}},
        {"carriage return goes to column 0", 5, 40, "\r", 5, 0, {{5, 0, 'f', 0x07}}},
        {"line feed keeps the column", 5, 40, "\n", 6, 40, {{6, 40, 'g', 0x07}}},
        {"line feed on the bottom row scrolls",
         24,
         10,
         "\n",
         24,
         10,
         {{0, 0, 'b', 0x07}, {23, 10, 'y', 0x4F}, {24, 0, ' ', 0x4F}, {24, 79, ' ', 0x4F}}},
        {"wrap on the bottom row scrolls",
         24,
         79,
         "X",
         24,
         0,
         {{23, 79, 'X', 0x07}, {23, 0, 'y', 0x2A}, {24, 0, ' ', 0x2A}, {24, 79, ' ', 0x2A}, {0, 0, 'b', 0x07}}},
        {"bell sounds and writes nothing", 5, 5, "\a", 5, 5, {{5, 5, 'f', 0x1E}}, 1},
    };
    for (const TeletypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        BiosPc pc;
        fillRows();
        // These three cells get attributes of their own, so a result shows which cell an attribute
        // was taken from.
        BiosPc::putCell(5, 5, 'f', 0x1E);
        BiosPc::putCell(24, 10, 'y', 0x4F);
        BiosPc::putCell(24, 0, 'y', 0x2A);
        biosSetCursor(uint8_t(c.row), uint8_t(c.column));
        for (char ch : c.text) biosTeletype(uint8_t(ch));
        CursorState cursor = biosReadCursor();
        EXPECT_EQ(cursor.row, c.endRow);
        EXPECT_EQ(cursor.column, c.endColumn);
        expectCells(c.cells);
        EXPECT_EQ(takeSpeakerEvents().size(), c.speakerEvents);
    }
}

TEST(BiosVideo, BellIsATone) {
    BiosPc pc;
    biosTeletype(0x07);
    std::vector<SpeakerEvent> events = takeSpeakerEvents();
    ASSERT_EQ(events.size(), 1u);
    // Divisor 1331 gives about 896 Hz. The length only has to be more than zero.
    EXPECT_EQ(events[0].frequencyHz, TIMER_CLOCK_HZ / 1331);
    EXPECT_GT(events[0].loopTurns, 0u);
}

struct ModeCase {
    uint8_t mode;
    uint16_t segment;
    uint8_t columns;
    uint16_t cursorShape;
};

TEST(BiosVideo, SetModeClearsAndHomes) {
    const ModeCase cases[] = {
        {0x03, VIDEO_COLOUR_SEGMENT, 80, 0x0607},
        {0x07, VIDEO_MONO_SEGMENT, 80, 0x0B0C},
        {0x01, VIDEO_COLOUR_SEGMENT, 40, 0x0607},
        {0x0D, VIDEO_COLOUR_SEGMENT, 40, 0x0607},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        BiosPc pc;
        // Offset 162 is row 1, column 1 with 80 columns and row 2, column 1 with 40, so it is on
        // the screen in either text width.
        pokeByte(c.segment, 162, 'Q');
        // The cursor is moved and reshaped first, since otherwise the checks below could pass
        // without the mode call resetting anything.
        biosSetCursor(3, 4);
        biosSetCursorShape(0x2000);
        biosSetVideoMode(c.mode);
        EXPECT_EQ(biosVideoMode(), c.mode);
        EXPECT_EQ(currentVideoSegment(), c.segment);
        Regs regs;
        regs.setAh(0x0F);
        // Function 0Fh answers with the number of columns in AH and the active page in BH.
        raiseInterrupt(0x10, regs);
        EXPECT_EQ(regs.ah(), c.columns);
        EXPECT_EQ(regs.bh(), 0);
        CursorState cursor = biosReadCursor();
        EXPECT_EQ(cursor.shape, c.cursorShape);
        EXPECT_EQ(cursor.row, 0);
        EXPECT_EQ(cursor.column, 0);
        EXPECT_NE(peekByte(c.segment, 162), 'Q');
    }
}

TEST(BiosVideo, UnknownModeChangesNothing) {
    BiosPc pc;
    BiosPc::putCell(0, 0, 'Q', 0x07);
    // An unsupported mode must be turned down before anything is cleared: the mode stays 3 and the
    // cell keeps its 'Q'.
    biosSetVideoMode(0x13);
    EXPECT_EQ(biosVideoMode(), 3);
    EXPECT_EQ(BiosPc::charAt(0, 0), 'Q');
}

TEST(BiosVideo, CursorOfEachPageApart) {
    BiosPc pc;
    Regs set;
    set.setAh(0x02);
    set.setBh(1);
    set.dx = pos(7, 9);
    // Raised directly because biosSetCursor() takes no page; the call after it moves page 0's
    // cursor.
    raiseInterrupt(0x10, set);
    biosSetCursor(2, 3);
    biosSetCursorShape(0x0D0E);
    Regs read;
    read.setAh(0x03);
    read.setBh(1);
    raiseInterrupt(0x10, read);
    EXPECT_EQ(read.dx, pos(7, 9));
    // Positions are kept for each page, but the shape is shared: it was set without naming a page
    // and is read back through page 1.
    EXPECT_EQ(read.cx, 0x0D0E);
    CursorState page0 = biosReadCursor();
    EXPECT_EQ(page0.row, 2);
    EXPECT_EQ(page0.column, 3);
}

TEST(BiosVideo, ScreenRowsAsUtf8) {
    BiosPc pc;
    const uint8_t row0[] = {0xC9, 0xCD, 'A', 0x00, 'b', 0x20, 0x00};
    // A zero byte shows as a space between 'A' and 'b', while the blanks after 'b' are dropped
    // from the end of the row.
    for (int i = 0; i < 7; i++) BiosPc::putCell(0, i, row0[i], 0x07);
    BiosPc::putCell(1, 79, 0xFF, 0x07);
    std::vector<std::string> rows = screenRows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "\u2554\u2550A b");
    // Byte 0xFF is a no-break space, which is not trimmed, so the row keeps its full 80
    // characters.
    EXPECT_EQ(rows[1], std::string(79, ' ') + "\u00A0");
    EXPECT_EQ(rows[2], "");
}
}  // namespace
