// What the screen model keeps beyond the cells the replay tests compare:
// the modes the key encoder honours, replies and bells for the program,
// damage, the main screen behind the alternate one, and resizing.
#include "host/screen/screen_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace host;

// Drives a ScreenModel with the bytes a program would write and checks the state it keeps. Each
// test builds its own models, so nothing carries over between tests. Replies, bells, clipboard
// writes and damage gather inside the model until a take call hands them over and empties them,
// which is why several tests take twice. Other tests look at the grid itself after resizes, split
// input, scrolling within margins and random bytes.
struct ModesCase {
    const char* name;
    std::string bytes;
    TerminalModes modes;
};

TEST(ScreenModel, ModesTheProgramSets) {
    // The expected modes are positional: mouse, encoding, bracketed paste, focus, cursor keys,
    // keypad. In the RIS case the literal is broken before the c, as a hex escape would otherwise
    // swallow that letter as another digit.
    const ModesCase cases[] = {
        {"none", "", {}},
        {"cursor keys", "\x1b[?1h", {MouseTracking::Off, MouseEncoding::X10, false, false, true, false}},
        {"cursor keys off again", "\x1b[?1h\x1b[?1l", {}},
        {"keypad", "\x1b=", {MouseTracking::Off, MouseEncoding::X10, false, false, false, true}},
        {"keypad off again", "\x1b=\x1b>", {}},
        {"paste and focus",
         "\x1b[?2004h\x1b[?1004h",
         {MouseTracking::Off, MouseEncoding::X10, true, true, false, false}},
        {"click, SGR",
         "\x1b[?1000h\x1b[?1006h",
         {MouseTracking::Click, MouseEncoding::Sgr, false, false, false, false}},
        {"drag, UTF-8",
         "\x1b[?1002h\x1b[?1005h",
         {MouseTracking::Drag, MouseEncoding::Utf8, false, false, false, false}},
        {"move, urxvt",
         "\x1b[?1003h\x1b[?1015h",
         {MouseTracking::Move, MouseEncoding::Urxvt, false, false, false, false}},
        {"click, X10", "\x1b[?1000h", {MouseTracking::Click, MouseEncoding::X10, false, false, false, false}},
        {"reset by RIS",
         "\x1b[?1h\x1b=\x1b[?2004h\x1b[?1000h\x1b"
         "c",
         {}},
    };
    for (const ModesCase& tc : cases) {
        ScreenModel model(24, 80);
        model.write(tc.bytes);
        TerminalModes m = model.modes();
        EXPECT_EQ(int(m.mouse), int(tc.modes.mouse)) << tc.name;
        EXPECT_EQ(int(m.mouseEncoding), int(tc.modes.mouseEncoding)) << tc.name;
        EXPECT_EQ(m.bracketedPaste, tc.modes.bracketedPaste) << tc.name;
        EXPECT_EQ(m.focusEvents, tc.modes.focusEvents) << tc.name;
        EXPECT_EQ(m.cursorKeys, tc.modes.cursorKeys) << tc.name;
        EXPECT_EQ(m.keypad, tc.modes.keypad) << tc.name;
        // Comes after modes() has run, so bytes that call caused would show up here.
        EXPECT_EQ(model.takeReplies(), "") << tc.name << ": reading the modes sends the program nothing";
    }
}

TEST(ScreenModel, RepliesAndBellsAreCollectedForTheCaller) {
    ScreenModel model(24, 80);
    // The cursor goes to row 5, column 7, counted from 1, and the position report repeats those
    // numbers in six bytes, which the substr calls below rely on. The bells come in separate
    // writes to show that the count adds up.
    model.write("\x1b[5;7H\x1b[6n\a");
    model.write("\x1b[c\a");
    std::string replies = model.takeReplies();
    EXPECT_EQ(replies.substr(0, 6), "\x1b[5;7R");
    EXPECT_EQ(replies.substr(6, 3), "\x1b[?");
    EXPECT_EQ(replies.back(), 'c');
    EXPECT_EQ(model.takeBells(), 2);
    EXPECT_EQ(model.takeReplies(), "");
    EXPECT_EQ(model.takeBells(), 0);
}

// The program's colour and size queries, answered as xterm answers them:
// from the looks the session gave (the outer terminal's), else xterm's.
TEST(ScreenModel, ColourAndSizeQueriesAreAnsweredFromTheTerminalsLooks) {
    // Sets just some of the looks; the cases show the rest falling back to xterm's, such as the
    // white background and green 2.
    TerminalLooks outer;
    outer.foreground = "rgb:f0f0/f0f0/f0f0";
    outer.palette[1] = "rgb:aaaa/0000/0000";
    outer.cellWidth = 9;
    outer.cellHeight = 18;
    struct Case {
        const char* name;
        bool outerLooks;
        std::string query;
        std::string reply;
    } cases[] = {
        {"foreground", true, "\x1b]10;?\x07", "\x1b]10;rgb:f0f0/f0f0/f0f0\x1b\\"},
        {"xterm's foreground", false, "\x1b]10;?\x1b\\", "\x1b]10;rgb:0000/0000/0000\x1b\\"},
        {"foreground then background", true, "\x1b]10;?;?\x07",
         "\x1b]10;rgb:f0f0/f0f0/f0f0\x1b\\\x1b]11;rgb:ffff/ffff/ffff\x1b\\"},
        {"palette pairs", true, "\x1b]4;1;?;2;?;196;?;244;?\x07",
         "\x1b]4;1;rgb:aaaa/0000/0000\x1b\\\x1b]4;2;rgb:0000/cdcd/0000\x1b\\\x1b]4;196;rgb:ffff/0000/0000\x1b\\"
         "\x1b]4;244;rgb:8080/8080/8080\x1b\\"},
        {"a colour set, not asked", true, "\x1b]4;1;rgb:00/00/00\x07\x1b]11;red\x07", ""},
        {"past the palette", true, "\x1b]4;256;?;-1;?\x07", ""},
        {"size in cells", false, "\x1b[18t", "\x1b[8;24;80t"},
        {"size in pixels", true, "\x1b[14t\x1b[16t", "\x1b[4;432;720t\x1b[6;18;9t"},
        {"pixels unknown", false, "\x1b[14t\x1b[16t", ""},
        {"version", false, "\x1b[>q", "\x1bP>|libvterm(0.3)\x1b\\"},
    };
    for (const Case& c : cases) {
        ScreenModel model(24, 80);
        if (c.outerLooks) model.setLooks(outer);
        model.write(c.query);
        EXPECT_EQ(model.takeReplies(), c.reply) << c.name;
    }
}

// Clipboard writes are kept only when allowed, the last one of them; a read
// is never answered.
TEST(ScreenModel, ClipboardWritesOnlyWhenAllowedAndNeverAReadsAnswer) {
    ScreenModel denied(4, 10);
    denied.write("\x1b]52;c;aGk=\x07\x1b]52;c;?\x07");
    EXPECT_FALSE(denied.takeClipboardWrite());
    EXPECT_EQ(denied.takeReplies(), "");

    ScreenModel allowed(4, 10);
    allowed.allowClipboardWrites(true);
    // The second request is cut between writes, three characters into a base64 group, so the model
    // has to join the pieces before decoding. Its targets, pc, come back as cp.
    allowed.write("\x1b]52;c;Zmlyc3Q=\x07\x1b]52;pc;aGk");
    allowed.write("gdGhlcmU=\x1b\\\x1b]52;c;?\x07");
    std::optional<ClipboardWrite> last = allowed.takeClipboardWrite();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->targets, "cp");
    EXPECT_EQ(last->text, "hi there");
    EXPECT_EQ(allowed.takeReplies(), "");
    EXPECT_FALSE(allowed.takeClipboardWrite());

    // The length is a multiple of four and so well-formed base64, which leaves the size, 1,125,000
    // bytes decoded, as the reason for dropping it.
    allowed.write("\x1b]52;c;" + std::string(1500000, 'A') + "\x07");
    EXPECT_FALSE(allowed.takeClipboardWrite()) << "too long: dropped, not cut";
}

TEST(ScreenModel, DamageCoversWhatChangedSinceLastTaken) {
    ScreenModel model(24, 80);
    // Throws away the damage a new model starts with, so that the next take shows the write alone.
    model.takeDamage();
    // Row 3, column 10 is row 2, column 9 from 0, so the two letters fill the span 9 to 11. The
    // limit of 4 below allows one neighbour on either side.
    model.write("\x1b[3;10Hab");
    Damage d = model.takeDamage();
    // Stops the test on a wrong count, since the loop indexes 24 rows.
    ASSERT_EQ(d.rows.size(), 24u);
    for (int r = 0; r < 24; ++r) {
        const Span& s = d.rows[size_t(r)];
        if (r == 2) {
            EXPECT_LE(s.begin, 9);
            EXPECT_GE(s.end, 11);
            EXPECT_LE(s.end - s.begin, 4) << "no more than the cells written and their neighbours";
        } else {
            EXPECT_TRUE(s.empty()) << "row " << r;
        }
    }
    EXPECT_EQ(d.scrolled, 0);
    EXPECT_FALSE(model.takeDamage().any());

    // Two newlines on the last row scroll the whole screen twice.
    model.write("\x1b[24;1H\n\n");
    EXPECT_EQ(model.takeDamage().scrolled, 2);

    // Makes a Damage of the right size and empties its spans, ready to gather what several takes
    // report.
    Damage gathered = fullDamage(24, 80);
    for (Span& s : gathered.rows) s = {};
    model.write("\x1b[2;5Hx");
    model.takeDamage(gathered);
    // The y lands in row 1, column 19, and the newline on the last row then moves it to row 0, so
    // the gathered span there must reach 20.
    model.write("\x1b[2;20Hy\x1b[24;1H\n");
    model.takeDamage(gathered);
    EXPECT_LE(gathered.rows[1].begin, 4);
    EXPECT_GE(gathered.rows[0].end, 20) << "the row scrolled up from row 2";
    EXPECT_EQ(gathered.scrolled, 1);
    EXPECT_FALSE(model.takeDamage().any());
    // The newline is at the bottom margin of rows 5 to 10, so just that region moves.
    model.write("\x1b[5;10r\x1b[10;1H\n");
    EXPECT_EQ(model.takeDamage().scrolled, 0) << "a region's scroll is no scroll of the screen";
}

TEST(ScreenModel, LeavingTheAlternateScreenBringsBackTheMainOne) {
    ScreenModel model(5, 10);
    model.write("main");
    model.write("\x1b[?1049h");
    EXPECT_TRUE(model.altScreen());
    EXPECT_EQ(model.cell(0, 0).chars[0], U' ') << "the alternate screen starts blank";
    // Overwrites the corner where the main text stood and moves the cursor away, so that a failure
    // to restore either would show.
    model.write("\x1b[Halt\x1b[3;3H");
    model.write("\x1b[?1049l");
    EXPECT_FALSE(model.altScreen());
    EXPECT_EQ(model.cell(0, 0).chars[0], U'm');
    EXPECT_EQ(model.cell(0, 3).chars[0], U'n');
    EXPECT_EQ(model.cursor().col, 4) << "the cursor saved on the way in";
}

TEST(ScreenModel, ShrinkingKeepsTheCursorsRowAndGrowingAddsBlanks) {
    ScreenModel model(10, 20);
    // The last row gets no line break, as one there would scroll the first letter off.
    for (int i = 0; i < 10; ++i) model.write(std::string(1, char('a' + i)) + (i < 9 ? "\r\n" : ""));
    // Six rows must go and the cursor is on the last, so they go from the top: g to j remain, with
    // j in row 3. Growing again leaves j there and adds the new rows below it.
    model.resize(4, 8);
    EXPECT_EQ(model.rows(), 4);
    EXPECT_EQ(model.cols(), 8);
    EXPECT_EQ(model.cursor().row, 3);
    EXPECT_EQ(model.cell(3, 0).chars[0], U'j');
    EXPECT_EQ(model.cell(0, 0).chars[0], U'g');
    model.resize(6, 30);
    EXPECT_EQ(model.cell(3, 0).chars[0], U'j');
    EXPECT_EQ(model.cell(5, 29).chars[0], U' ');
    EXPECT_TRUE(model.takeDamage().any());
}

TEST(ScreenModel, ASequenceSplitBetweenWritesIsCarriedOver) {
    ScreenModel model(5, 10);
    // Cuts SGR 31 between its digits and the euro sign before its third byte. Both must come out
    // as if written at once: red is index 1, and the euro fills column 1.
    model.write("\x1b[3");
    model.write("1mr\xe2\x82");
    model.write("\xac");
    EXPECT_EQ(model.cell(0, 0).style.fg, Color::indexed(1));
    EXPECT_EQ(model.cell(0, 1).chars[0], U'\u20ac');
    // One four-byte character spread over four writes. It is two columns wide, so it takes columns
    // 2 and 3 and the x lands in 4.
    model.write("\xf0");
    model.write("\x9f");
    model.write("\x98");
    EXPECT_EQ(model.cursor().col, 2) << "nothing drawn while the character is incomplete";
    model.write("\x80x\xc3");
    model.write("\xa9");
    EXPECT_EQ(model.cell(0, 2).chars[0], U'\U0001F600');
    EXPECT_EQ(model.cell(0, 4).chars[0], U'x');
    EXPECT_EQ(model.cell(0, 5).chars[0], U'\u00e9');
    // The lead byte promises two more, but a z follows: the unfinished character becomes a
    // replacement character and the z is kept as a letter.
    model.write("\xe2z");
    EXPECT_EQ(model.cell(0, 6).chars[0], U'\ufffd') << "a broken character stays broken";
    EXPECT_EQ(model.cell(0, 7).chars[0], U'z');
}

// Rows moving within left and right margins pass cells outside them: a
// wide character across a margin keeps neither half, on the rows moved and
// on those moved into.
TEST(ScreenModel, AWideCharacterAcrossAMarginGoesWhenTheRegionScrolls) {
    const char* scrolls[] = {"\x1b[S", "\x1b[T", "\x1b[2S", "\x1b[L", "\x1b[M"};
    for (const char* scroll : scrolls) {
        // Skips the ESC, so that the trace prints readably.
        SCOPED_TRACE(scroll + 1);
        ScreenModel model(4, 12);
        // On every other row wide characters at columns 2-3 and 7-8, across
        // the margins of columns 3 to 7.
        for (int r = 0; r < 4; ++r)
            model.write("\x1b[" + std::to_string(r + 1) + ";1H" +
                        (r % 2 == 0 ? "ab\xe6\x9c\xac"
                                      "cde\xe6\x9c\xac"
                                      "f"
                                    : "abcdefghif"));
        // Turns on left and right margins and sets them to columns 3 to 7, then the region to rows
        // 1 to 3, counted from 0. The cursor is put inside at row 2, column 3, because inserting
        // and deleting lines act just there.
        model.write("\x1b[?69h\x1b[4;8s\x1b[2;4r\x1b[3;4H");
        model.write(scroll);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 12; ++c) {
                int width = model.cell(r, c).width;
                bool rightHalf = c + 1 < 12 && model.cell(r, c + 1).width == 0;
                bool leftHalf = c > 0 && model.cell(r, c - 1).width == 2;
                // A cell of width 2 must have a cell of width 0 to its right, and the reverse, so
                // half a character left on its own fails in either direction.
                EXPECT_TRUE((width == 2) == rightHalf && (width == 0) == leftHalf) << r << "," << c;
            }
        EXPECT_EQ(model.cell(0, 2).chars[0], U'\u672c') << "outside the region it stays";
        EXPECT_EQ(model.cell(1, 9).chars[0], U'f');
    }
}

// Plain ASCII goes into the grid a row's run at a time: over wide
// characters, to the right edge and past it with and without autowrap.
TEST(ScreenModel, ARunOfAsciiLandsAsCharacterByCharacter) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string row0, row1;
        int row, col;
    };
    const std::string wide = "\xe6\x9c\xac";  // U+672C, two columns
    // Writing over one half of a wide character blanks the other: ab from column 1 leaves a space
    // in column 0. After ten letters the cursor stays in column 9 with the wrap pending, and
    // twelve put two on the next row. Without autowrap x, y and z all land in column 9 and z
    // remains.
    const Case cases[] = {
        {"over a wide character's right half", wide + "\x1b[1;2Hab", " ab", "", 0, 3},
        {"over its left half", "a" + wide + "\x1b[1;1Hxy", "xy", "", 0, 2},
        {"ending on a left half", "ab" + wide + "\x1b[1;1Hxyz", "xyz", "", 0, 3},
        {"to the right edge", std::string(10, 'a'), "aaaaaaaaaa", "", 0, 9},
        {"wrapping", std::string(12, 'b'), "bbbbbbbbbb", "bb", 1, 2},
        {"without autowrap", "\x1b[?7l" + std::string(9, 'c') + "xyz", "cccccccccz", "", 0, 9},
        {"then a combining character", "abc\xcc\x81", "abc", "", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model(3, 10);
        model.write(c.bytes);
        // Reads a row as text: right halves are skipped, characters beyond ASCII become '?' and
        // trailing blanks are cut. For a blank row the search gives npos, and npos + 1 wraps to 0,
        // an empty string.
        auto text = [&](int r) {
            std::string t;
            for (int col = 0; col < 10; ++col) {
                const Cell& cell = model.cell(r, col);
                if (cell.width == 0) continue;
                t += cell.chars[0] < 0x80 ? char(cell.chars[0]) : '?';
            }
            return t.substr(0, t.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(text(0), c.row0);
        EXPECT_EQ(text(1), c.row1);
        EXPECT_EQ(model.cursor().row, c.row);
        EXPECT_EQ(model.cursor().col, c.col);
        for (int col = 0; col < 10; ++col) EXPECT_NE(model.cell(0, col).width, 2) << col;
    }
    // The text above compares a cell's first character alone, so the accent is checked here: it
    // joins the c as the cell's second character.
    ScreenModel combined(3, 10);
    combined.write("abc\xcc\x81");
    EXPECT_EQ(combined.cell(0, 2).chars[1], U'\u0301');
}

// libvterm decodes characters beyond Unicode from this megabyte, once put
// a replacement character left of column 0 somewhere in it, and took C1
// controls in it for glyphs.
TEST(ScreenModel, RandomBytesStayOnTheGridAsUnicode) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1);
    std::string bytes(1 << 20, '\0');
    for (char& b : bytes) b = char(random());
    ScreenModel model(24, 80);
    model.write(bytes);
    EXPECT_TRUE(model.cursor().row >= 0 && model.cursor().row < 24 && model.cursor().col >= 0 &&
                model.cursor().col < 80);
    // Zero is allowed, as it marks an unused place in a cell. Surrogates, control characters and
    // values past 0x10FFFF are not.
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c)
            for (char32_t ch : model.cell(r, c).chars)
                EXPECT_TRUE(ch <= 0x10FFFF && !(ch >= 0xD800 && ch < 0xE000) && !(ch >= 0x7F && ch < 0xA0) &&
                            !(ch > 0 && ch < 0x20))
                    << "cell " << r << "," << c;
}

}  // namespace
