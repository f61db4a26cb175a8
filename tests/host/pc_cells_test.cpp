// PC cells as the terminal shows them and back, and where the PC's screen
// lies on terminals of other sizes.
#include "host/screen/pc_cells.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

// Checks the conversions between PC text cells, a character byte with an attribute byte, and the
// screen model's styled Unicode cells, then the placement of the PC screen's window. Tables give
// the expected result in each direction, and a sweep ties displayCell and pcCell together by going
// there and back. The PC numbers colours with blue as bit 0 and red as bit 2, ANSI the other way
// round, so PC 1 is ANSI 4 and PC 6 is ANSI 3.
TEST(PcColors, BlueAndRedSwapAndIntensityGivesTheBrightColours) {
    const uint8_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (uint8_t pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColorOfPc(pc), ansi[pc]) << "PC colour " << int(pc);
}

// A colour of -1: the terminal's default.
struct DisplayCase {
    uint8_t character, attribute;
    char32_t glyph;
    int fg, bg;
    bool blink;
};

Color colorOf(int index) { return index < 0 ? Color{} : Color::indexed(uint8_t(index)); }

TEST(PcCells, DisplayCellTakesTheGlyphAndColours) {
    // The attribute's low four bits are the foreground, the next three the background and the top
    // bit blink. For 0x4E, foreground 14 becomes ANSI 11 and background 4 becomes 1. Foreground 7
    // and background 0 turn into the terminal's defaults, but foreground 0 and background 7 keep
    // their indices, as 0x70 shows.
    const DisplayCase cases[] = {
        {'A', 0x07, U'A', -1, -1, false},      {0xC9, 0x1F, U'\u2554', 15, 4, false},
        {0xB0, 0x4E, U'\u2591', 11, 1, false}, {0x00, 0x70, U' ', 0, 7, false},
        {0x20, 0x17, U' ', -1, 4, false},      {0x03, 0x8C, U'\u2665', 9, -1, true},
        {0xFF, 0x3A, U'\u00A0', 10, 6, false},
    };
    for (const DisplayCase& tc : cases) {
        Cell c = displayCell({tc.character, tc.attribute});
        std::string name = "byte " + std::to_string(tc.character) + " attribute " + std::to_string(tc.attribute);
        EXPECT_EQ(c.chars[0], tc.glyph) << name;
        EXPECT_EQ(c.width, 1) << name;
        EXPECT_EQ(c.style.fg, colorOf(tc.fg)) << name;
        EXPECT_EQ(c.style.bg, colorOf(tc.bg)) << name;
        EXPECT_EQ(c.style.blink, tc.blink) << name;
    }
}

// Starts at byte 1 because byte 0 is drawn as a space, just like 0x20, so its cell can't tell
// which of the two it came from.
TEST(PcCells, EveryPcCellComesBackFromItsDisplayCell) {
    for (int ch = 1; ch < 256; ++ch)
        for (int attr = 0; attr < 256; ++attr) {
            PcCell pc{static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)};
            ASSERT_EQ(pcCell(displayCell(pc)), pc) << "byte " << ch << " attribute " << attr;
        }
}

// The text must fit in Cell::chars, as the loop has no bound of its own. An empty text leaves the
// characters as a new Cell has them.
Cell cellOf(std::u32string_view chars, Style style = {}, uint8_t width = 1) {
    Cell c;
    for (size_t i = 0; i < chars.size(); ++i) c.chars[i] = chars[i];
    c.style = style;
    c.width = width;
    return c;
}

// Takes a plain function pointer, to which the captureless lambdas in the table convert, so a
// style can be built inside an initializer.
Style styled(void (*set)(Style&)) {
    Style s;
    set(s);
    return s;
}

struct MirrorCase {
    const char* name;
    Cell cell;
    PcCell pc;
};

TEST(PcCells, NearestPcCellOfAModelCell) {
    // The background has three bits, as the fourth is blink: bright blue, index 12, drops to PC 1
    // and gives 0x17 with the default foreground 7. Reverse swaps the default 0x07 into 0x70, bold
    // adds 0x08 and blink 0x80. A wide character becomes '?' and its right half a space, so the
    // columns still line up.
    const MirrorCase cases[] = {
        {"plain letter", cellOf(U"A"), {'A', 0x07}},
        {"letter in code page 437", cellOf(U"\u00e9"), {0x82, 0x07}},
        {"accented letter outside it", cellOf(U"\u0151"), {'o', 0x07}},
        {"dash", cellOf(U"\u2014"), {'-', 0x07}},
        {"no close glyph", cellOf(U"\u20ac"), {'?', 0x07}},
        {"combining mark dropped", cellOf(U"e\u0301"), {'e', 0x07}},
        {"wide character", cellOf(U"\u65e5", {}, 2), {'?', 0x07}},
        {"right half of a wide character", cellOf(U"", {}, 0), {' ', 0x07}},
        {"true red", cellOf(U"x", styled([](Style& s) { s.fg = Color::rgb(255, 0, 0); })), {'x', 0x04}},
        {"256-colour red", cellOf(U"x", styled([](Style& s) { s.fg = Color::indexed(196); })), {'x', 0x04}},
        {"bright yellow", cellOf(U"x", styled([](Style& s) { s.fg = Color::indexed(11); })), {'x', 0x0E}},
        {"true blue background", cellOf(U"x", styled([](Style& s) { s.bg = Color::rgb(0, 0, 255); })), {'x', 0x17}},
        {"bright background as its dark one",
         cellOf(U"x", styled([](Style& s) { s.bg = Color::indexed(12); })),
         {'x', 0x17}},
        {"white background", cellOf(U"x", styled([](Style& s) { s.bg = Color::rgb(255, 255, 255); })), {'x', 0x77}},
        {"reverse", cellOf(U"x", styled([](Style& s) { s.reverse = true; })), {'x', 0x70}},
        {"bold", cellOf(U"x", styled([](Style& s) { s.bold = true; })), {'x', 0x0F}},
        {"blink", cellOf(U"x", styled([](Style& s) { s.blink = true; })), {'x', 0x87}},
    };
    for (const MirrorCase& tc : cases) {
        PcCell got = pcCell(tc.cell);
        EXPECT_EQ(int(got.character), int(tc.pc.character)) << tc.name;
        EXPECT_EQ(int(got.attribute), int(tc.pc.attribute)) << tc.name;
    }
}

struct PlacementCase {
    int rows, cols, cursorRow, cursorCol;
    MirrorWindow window;
};

TEST(MirrorPlacement, TopLeftWhenTheCursorIsThereElseAroundTheCursor) {
    // A window lists top, left, rows and columns, at most 25 by 80. Cursor 24,79 still fits the
    // top left window, so that wins over centring. Cursor 50,150 on 60 by 200 gives top 50 - 12 =
    // 38, held to 60 - 25 = 35, and left 150 - 40 = 110. Cursor 30,10 gives top 18 and a left of
    // -30 held to 0.
    const PlacementCase cases[] = {
        {24, 80, 23, 79, {0, 0, 24, 80}},      {25, 80, 24, 0, {0, 0, 25, 80}},
        {60, 200, 0, 0, {0, 0, 25, 80}},       {60, 200, 24, 79, {0, 0, 25, 80}},
        {60, 200, 50, 150, {35, 110, 25, 80}}, {60, 200, 59, 199, {35, 120, 25, 80}},
        {60, 200, 30, 10, {18, 0, 25, 80}},    {60, 200, 10, 100, {0, 60, 25, 80}},
        {10, 40, 9, 39, {0, 0, 10, 40}},       {30, 100, 29, 5, {5, 0, 25, 80}},
        {20, 120, 3, 110, {0, 40, 20, 80}},
    };
    for (const PlacementCase& tc : cases) {
        MirrorWindow w = placeMirror(tc.rows, tc.cols, tc.cursorRow, tc.cursorCol);
        EXPECT_EQ(w, tc.window) << tc.cols << "x" << tc.rows << " cursor " << tc.cursorRow << "," << tc.cursorCol
                                << ": got top " << w.top << " left " << w.left << " rows " << w.rows << " cols "
                                << w.cols;
    }
}

}  // namespace
