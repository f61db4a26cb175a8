// Faults of libvterm that our patches to it fix, each reached the way a
// hosted program reaches it, through the screen model: parameters past its
// array and numbers past any size, C1 controls written in UTF-8, a repeat
// of nothing, a scroll region, saved cursor and line table left at the old
// size by a resize, and strings and characters split between writes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/screen/screen_model.h"

namespace {

using namespace host;

std::string separators(int n) { return std::string(size_t(n), ';'); }

std::string repeated(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
}

std::string rowText(const ScreenModel& m, int r) {
    std::string text;
    for (int c = 0; c < m.cols(); ++c) {
        char32_t ch = m.cell(r, c).chars[0];
        text += ch == 0 ? ' ' : ch < 0x80 ? char(ch) : '?';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Where two models' screens first differ; empty when they do not.
std::string difference(const ScreenModel& a, const ScreenModel& b) {
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c)
            if (!(a.cell(r, c) == b.cell(r, c))) return "cell " + std::to_string(r) + "," + std::to_string(c);
    if (!(a.cursor() == b.cursor())) return "cursor";
    if (!(a.modes() == b.modes())) return "modes";
    if (a.title() != b.title()) return "title";
    return "";
}

ScreenModel& writeAll(ScreenModel& m, const std::vector<std::string>& writes) {
    for (const std::string& w : writes) m.write(w);
    return m;
}

// Each case: the writes leave the screen that the plain bytes do.
struct SameAs {
    const char* name;
    std::vector<std::string> writes;
    std::string plain;
};

void expectSameScreens(const SameAs* begin, const SameAs* end) {
    for (const SameAs* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        ScreenModel got(5, 40);
        ScreenModel want(5, 40);
        writeAll(got, c->writes);
        want.write(c->plain);
        EXPECT_EQ(difference(got, want), "");
    }
}

// The sixteenth parameter takes whatever follows it: more separators would
// write past the array, into the terminal's own state.
TEST(VtermFaults, SeparatorsPastTheLastParameterAreLeftOut) {
    const std::string sgr15 = "\x1b[38;2" + separators(14) + "1m";
    const SameAs cases[] = {
        {"text with separators", {"a;b:c;;;;;;;;;;;;;;;;;;;;;"}, "a;b:c;;;;;;;;;;;;;;;;;;;;;"},
        {"one separator too many", {"\x1b[38;2" + separators(15) + "1mx"}, sgr15 + "x"},
        {"colons count as separators",
         {"\x1b[4" + std::string(20, ':') + "3mx"},
         "\x1b[4" + std::string(15, ':') + "3mx"},
        {"split anywhere", {"\x1b", "[1" + separators(10), separators(10) + "m;;"}, "\x1b[1" + separators(15) + "m;;"},
        {"after a private leader", {"\x1b[?" + separators(20) + "2004h"}, "\x1b[?" + separators(15) + "2004h"},
        {"CAN ends the sequence", {"\x1b[" + separators(10) + "\x18" + separators(10)}, separators(10)},
        {"nor does DEL",
         {"\x1b[" + separators(10) + "\x7f" + separators(10) + "5m"},
         "\x1b[" + separators(10) + "\x7f" + separators(5) + "5m"},
        {"a control after Esc", {"\x1b\r[" + separators(20) + "5m"}, "\x1b\r[" + separators(15) + "5m"},
        {"a C0 control inside does not",
         {"\x1b[" + separators(10) + "\r" + separators(10) + "5m"},
         "\x1b[" + separators(10) + "\r" + separators(5) + "5m"},
        {"an Esc in a string starts a sequence",
         {"\x1bP" + separators(3) + "\x1b[" + separators(20) + "7mx"},
         "\x1bP" + separators(3) + "\x1b[" + separators(15) + "7mx"},
    };
    expectSameScreens(std::begin(cases), std::end(cases));

    ScreenModel model(5, 20);
    model.write("\x1b[38;2" + separators(40) + "1;2;3mrgb\x1b[?2004h\x1b[31mx");
    EXPECT_TRUE(model.modes().bracketedPaste);
    EXPECT_EQ(model.cell(0, 3).chars[0], U'x');
    EXPECT_EQ(model.cell(0, 3).style.fg, Color::indexed(1));
}

// A number of any length is capped where it is read (the sanitizer build
// reports the signed overflow it once was), and a capped one still means
// "as far as it goes".
TEST(VtermFaults, NumbersOfAnyLengthAreCapped) {
    const std::string digits25 = "1234567890123456789012345";
    struct Case {
        const char* name;
        std::string bytes;
        int row, col;
        std::string title;
    };
    const Case cases[] = {
        {"a cursor move", "\x1b[123456789012345678901234567C", 0, 19, ""},
        {"a position", "\x1b[" + digits25 + ";" + digits25 + "H", 4, 19, ""},
        {"an OSC's number", "\x1b]" + digits25 + ";x\x07\x1b]2;t\x07", 0, 0, "t"},
        {"an OSC's number without its text", "\x1b]" + digits25 + "\x07\x1b]0;u\x1b\\", 0, 0, "u"},
        {"a mode", "\x1b[?" + digits25 + "h\x1b[?2004h", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model(5, 20);
        model.write(c.bytes);
        EXPECT_EQ(model.cursor().row, c.row);
        EXPECT_EQ(model.cursor().col, c.col);
        EXPECT_EQ(model.title(), c.title);
    }
}

// A C1 control written in UTF-8 was a glyph of width -1, stepping the
// cursor left of column 0, where a tab stop set then wrote outside its
// table: it is U+FFFD, one column, as the screen shows it anyway.
TEST(VtermFaults, AC1ControlInUtf8IsTheReplacementCharacter) {
    const std::string fffd = "\xef\xbf\xbd";
    const SameAs cases[] = {
        {"within a write",
         {"a\xc2\x85"
          "b\xc2\x9f"},
         "a" + fffd + "b" + fffd},
        {"split after its lead byte",
         {"a\xc2",
          "\x85"
          "b"},
         "a" + fffd + "b"},
        {"a lead byte alone between writes", {"a\xc2", "", "\x9b"}, "a" + fffd},
        {"other characters of that lead byte",
         {"\xc2\xa9\xc2",
          "\xa0"
          "b"},
         "\xc2\xa9\xc2\xa0"
         "b"},
        {"a lead byte before a control", {"\xc2\r", "\x85"}, fffd + "\r" + fffd},
        {"before a sequence", {"\xc2\x1b[1;2H\x9b"}, fffd + "\x1b[1;2H" + fffd},
        {"before a string", {"\xc3\x1b]0;t\x07\xa9"}, fffd + "\x1b]0;t\x07" + fffd},
        {"before text", {"\xc2", "A\x85"}, fffd + "A" + fffd},
        {"before another lead byte", {"\xc2\xc2\xa9\xc2\xfe"}, fffd + "\xc2\xa9" + fffd + "\xfe"},
        {"before 0xFE, which does not wait for the rest", {"\xc2\xfe\xa9"}, fffd + fffd + fffd},
        // The decoder's buffer full but for one code point (the sanitizer
        // build sees the write past it).
        {"at the end of a long run",
         {repeated("\xc3\xa9", 1023) + "\xc2"
                                       "A"},
         repeated("\xc3\xa9", 1023) + fffd + "A"},
    };
    expectSameScreens(std::begin(cases), std::end(cases));
}

// Each of these once hung the model, wrote outside libvterm's memory or
// put its cursor off the screen; what follows must land where a terminal
// puts it.
TEST(VtermFaults, WhatBrokeLibvtermLeavesTheModelWorking) {
    struct ModelCase {
        const char* name;
        std::string bytes;
        std::string row0;
        int cursorCol;
    };
    const ModelCase cases[] = {
        {"a C1 control at column 0, then a tab stop there", "\xc2\x85\x1bHx", "?x", 2},
        {"a C1 control broken by a control", "\xc2\r\x85\x1bHx", "?x", 2},
        {"a repeat before any character", "\x1b[3bx", "x", 1},
        {"a repeat of a zero-width character", "\xe2\x80\x8b\x1b[3bx", "x", 1},
        {"a repeat after the screen was filled", "\x1b#8\x1b[H\x1b[2J\x1b[3bx", "x", 1},
        {"a repeat still repeats", "ab\x1b[3bx", "abbbbx", 6},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model(5, 20);
        model.write(c.bytes);
        EXPECT_EQ(rowText(model, 0), c.row0);
        EXPECT_EQ(model.cursor().row, 0);
        EXPECT_EQ(model.cursor().col, c.cursorCol);
    }
}

// Every cell of the grid is one a terminal can show: a wide character's
// two halves side by side, nothing of width 0 but a right half.
std::string badCell(const ScreenModel& m) {
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) {
            int width = m.cell(r, c).width;
            bool rightHalf = c + 1 < m.cols() && m.cell(r, c + 1).width == 0;
            bool leftHalf = c > 0 && m.cell(r, c - 1).width == 2;
            if ((width == 2) != rightHalf || (width == 0) != leftHalf)
                return std::to_string(r) + "," + std::to_string(c);
        }
    return "";
}

TEST(VtermFaults, NoGlyphTakesACellATerminalHasNot) {
    struct Case {
        const char* name;
        int cols;
        std::string bytes;
        int row, col;
        char32_t at;
    };
    const Case cases[] = {
        {"a zero-width character after a tab", 20, "\t\xe2\x80\x8bx", 0, 8, U'x'},
        {"a zero-width character at the start", 20, "\xe2\x80\x8bx", 0, 0, U'x'},
        {"a repeat of a wide character at the right edge", 3, "\xe6\x9c\xac\x1b[bx", 1, 0, U'x'},
        {"a repeat of one that fits", 5, "\xe6\x9c\xac\x1b[b", 0, 2, U'\u672c'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model(5, c.cols);
        model.write(c.bytes);
        EXPECT_EQ(badCell(model), "");
        EXPECT_EQ(model.cell(c.row, c.col).chars[0], c.at);
    }
}

// A reset on the alternate screen once left the model on it, and a later
// switch back brought the main screen from before the reset.
TEST(VtermFaults, AResetOnTheAlternateScreenBringsTheMainOneBack) {
    ScreenModel model(5, 20);
    model.write(
        "main\x1b[?1049halt\x1b"
        "c");
    EXPECT_FALSE(model.altScreen());
    EXPECT_EQ(rowText(model, 0), "");
    model.write("x\x1b[?1049hy\x1b[?1049l");
    EXPECT_FALSE(model.altScreen());
    EXPECT_EQ(rowText(model, 0), "x");
}

TEST(VtermFaults, AStringSplitBetweenWritesIsTakenWhole) {
    const std::string title = "\x1b]0;he\rllo\x1b\\x";
    for (size_t split = 0; split <= title.size(); ++split) {
        SCOPED_TRACE(split);
        ScreenModel model(5, 20);
        model.write(title.substr(0, split));
        model.write(title.substr(split));
        EXPECT_EQ(model.title(), "hello");
        EXPECT_EQ(rowText(model, 0), "x");
    }

    // Broken off after its ESC, then a write of controls only: the ESC is
    // left out once, and nothing is read past a write's end.
    for (const char* controls : {"\r", "\x7f", "\0"}) {
        ScreenModel model(5, 20);
        for (std::string_view piece : {std::string_view("\x1b]0;hel"), std::string_view("lo\x1b"),
                                       std::string_view(controls, 1), std::string_view("\\x")})
            model.write(piece);
        EXPECT_EQ(model.title(), "hello");
        EXPECT_EQ(rowText(model, 0), "x");
    }

    // Kitty graphics and the other strings no terminal draws, split
    // anywhere: none of their payload reaches the screen.
    const std::string strings = "a\x1b_Ga=T,f=24;AAAA\x1b\\b\x1b^pm\x1b\\c\x1bXsos\x1b\\d";
    for (size_t split = 0; split <= strings.size(); ++split) {
        SCOPED_TRACE(split);
        ScreenModel model(5, 20);
        model.write(strings.substr(0, split));
        model.write(strings.substr(split));
        EXPECT_EQ(rowText(model, 0), "abcd");
    }

    // Longer than any title: as far as the model keeps, the rest left out.
    ScreenModel longer(5, 20);
    longer.write("\x1b]0;" + std::string(5000, 'a'));
    longer.write("bbb\x07x");
    EXPECT_EQ(longer.title(), std::string(4096, 'a'));
    EXPECT_EQ(rowText(longer, 0), "x");

    // A resize in the middle of a string or sequence leaves it whole, as
    // a terminal's parser does.
    struct Resized {
        const char* begun;
        const char* rest;
        std::string title;
        int row;
    };
    const Resized resized[] = {{"\x1b]0;ti", "tle\x07x", "title", 0}, {"\x1b[3", ";4Hx", "", 2}, {"\x1b", "Mx", "", 0}};
    for (const Resized& c : resized) {
        SCOPED_TRACE(c.begun);
        ScreenModel model(5, 20);
        model.write(c.begun);
        model.resize(6, 20);
        model.write(c.rest);
        EXPECT_EQ(model.title(), c.title);
        EXPECT_EQ(rowText(model, c.row), std::string(size_t(c.row == 2 ? 3 : 0), ' ') + "x");
    }
}

TEST(VtermFaults, AResizeLeavesNoRegionSavedCursorOrLineTablePastTheScreen) {
    // A scroll region below the new bottom: scrolling goes on, over the
    // whole screen, and the cursor stays where the resize left it.
    ScreenModel region(40, 80);
    region.write("\x1b[20;30r\x1b[8;3H");
    region.resize(10, 20);
    EXPECT_EQ(region.cursor().row, 7);
    EXPECT_EQ(region.cursor().col, 2);
    region.write("\x1b[10;1Ha\nb\x1b[2S\x1b[3L\x1b[3M\x1b[4@c");
    EXPECT_EQ(rowText(region, 6), "a");
    EXPECT_EQ(region.cursor().row, 9);

    // Left and right margins past the new right edge.
    ScreenModel margins(10, 40);
    margins.write("\x1b[?69h\x1b[30;35s\x1b[5;1H");
    margins.resize(10, 20);
    margins.write("\x1b[5;1Hxy\x1b[2@\x1b[P\x1b[S");
    EXPECT_EQ(rowText(margins, 3), "xy");

    // A cursor saved on the larger screen, by DECSC or on entering the
    // alternate screen, comes back on the edge of the smaller one.
    for (const char* restore : {"\x1b"
                                "8",
                                "\x1b[?1049l"}) {
        SCOPED_TRACE(restore);
        ScreenModel saved(40, 80);
        saved.write(std::string("\x1b[39;70H") + (restore[1] == '8' ? "\x1b"
                                                                      "7"
                                                                    : "\x1b[?1049h"));
        saved.resize(10, 20);
        saved.write(restore);
        EXPECT_EQ(saved.cursor().row, 9);
        EXPECT_EQ(saved.cursor().col, 19);
        saved.write("\x1b#5\x1bHz");
        EXPECT_EQ(saved.cell(9, 19).chars[0], U'z');
    }

    // Rows added by a resize have their line of the double-width table (the
    // sanitizer build sees a write past the old one).
    ScreenModel grown(5, 20);
    grown.resize(40, 20);
    grown.write("\x1b[40;1H\x1b#6ab\n\x1b#3");
    EXPECT_EQ(rowText(grown, 38), "ab");
}

// Each SGR leaves the pen that its bytes mean, and only that: once faint,
// dotted and dashed underlines and the underline colour were unknown, 58's
// arguments were read as SGRs of their own (5 a blink, 46 a cyan
// background, 0 a reset), and a colour space in the colon form was taken
// for red.
TEST(VtermFaults, EverySgrLeavesThePenItMeans) {
    auto styled = [](auto set) {
        Style s;
        set(s);
        return s;
    };
    const struct {
        const char* sgr;
        Style want;
    } cases[] = {
        {"2", styled([](Style& s) { s.dim = true; })},
        {"1;2;22", Style{}},
        {"1;2;3;4:3;5;7;8;9;58:5:1;0", Style{}},
        {"4:4", styled([](Style& s) { s.underline = Underline::Dotted; })},
        {"4:5", styled([](Style& s) { s.underline = Underline::Dashed; })},
        {"4;58;5;46", styled([](Style& s) {
             s.underline = Underline::Single;
             s.underlineColor = Color::indexed(46);
         })},
        {"4:3;58;2;255;0;0", styled([](Style& s) {
             s.underline = Underline::Curly;
             s.underlineColor = Color::rgb(255, 0, 0);
         })},
        {"4;58:2::1:2:3;59", styled([](Style& s) { s.underline = Underline::Single; })},
        {"38:2::1:2:3;48:2:4:5:6", styled([](Style& s) {
             s.fg = Color::rgb(1, 2, 3);
             s.bg = Color::rgb(4, 5, 6);
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sgr);
        ScreenModel m(2, 10);
        m.write(std::string("\x1b[") + c.sgr + "mx");
        EXPECT_TRUE(m.cell(0, 0).style == c.want);
    }
}

}  // namespace
