// The guard in front of libvterm, and the faults of libvterm 0.1.4 that it
// and the screen model keep a hosted program from reaching: separators past
// the parameter array, C1 controls written in UTF-8, a repeat of nothing,
// and a scroll region or saved cursor left outside a screen made smaller.
#include "host/screen/vterm_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/screen/screen_model.h"

namespace {

using namespace host;

std::string separators(int n) { return std::string(size_t(n), ';'); }

// The guard's output for a series of writes, joined, so that a case reads the same wherever its
// input was split.
struct Guarded {
    std::string bytes;
    std::vector<GuardCutAt> cuts;  // at counts from the start of all writes
};

// One guard takes all the writes in order, because a sequence or a lead byte begun in one write is
// finished in a later one. The loop counts on each call leaving in cuts only the cuts of its own
// write; older ones left there would be added twice.
Guarded guardAll(const std::vector<std::string>& writes) {
    VtermGuard guard;
    Guarded all;
    std::string scratch;
    std::vector<GuardCutAt> cuts;
    for (const std::string& w : writes) {
        std::string_view out = guardSequences(guard, w, scratch, cuts);
        // A cut's place counts from the start of this write's output, so the length gathered so
        // far is added, and this has to come before the bytes are appended. With 8 bytes from a
        // first write, a cut at 11 in the second is recorded at 19.
        for (GuardCutAt cut : cuts) all.cuts.push_back({all.bytes.size() + cut.at, cut.kind});
        all.bytes += out;
    }
    return all;
}

struct GuardCase {
    const char* name;
    std::vector<std::string> writes;
    std::string expected;
};

TEST(VtermGuard, LeavesOutSeparatorsPastTheLimitOnly) {
    // The 38;2 holds one separator and 14 more make 15, so the final 1 is the sixteenth parameter:
    // the longest form that passes unchanged.
    const std::string sgr15 = "\x1b[38;2" + separators(14) + "1m";
    // Where the count goes on across a control, 10 separators before it and 10 after come out as
    // 10 and 5. Where the sequence has ended or started again, both tens come out whole.
    // Separators after the final byte are plain text, which is why the ";;" of the split case
    // stays.
    const GuardCase cases[] = {
        {"text with separators", {"a;b:c;;;;;;;;;;;;;;;;;;;;;"}, "a;b:c;;;;;;;;;;;;;;;;;;;;;"},
        {"a sequence at the limit", {sgr15}, sgr15},
        {"one separator too many", {"\x1b[38;2" + separators(15) + "1m"}, sgr15},
        {"colons count as separators",
         {"\x1b[4" + std::string(20, ':') + "3m"},
         "\x1b[4" + std::string(15, ':') + "3m"},
        {"split anywhere", {"\x1b", "[1" + separators(10), separators(10) + "m;;"}, "\x1b[1" + separators(15) + "m;;"},
        {"after a private leader", {"\x1b[?" + separators(20) + "h"}, "\x1b[?" + separators(15) + "h"},
        {"an Esc inside starts again",
         {"\x1b[" + separators(10) + "\x1b[" + separators(10) + "m"},
         "\x1b[" + separators(10) + "\x1b[" + separators(10) + "m"},
        {"CAN ends the sequence",
         {"\x1b[" + separators(10) + "\x18" + separators(10)},
         "\x1b[" + separators(10) + "\x18" + separators(10)},
        {"a C0 control inside does not",
         {"\x1b[" + separators(10) + "\r" + separators(10) + "m"},
         "\x1b[" + separators(10) + "\r" + separators(5) + "m"},
        {"nor does DEL",
         {"\x1b[" + separators(10) + "\x7f" + separators(10) + "m"},
         "\x1b[" + separators(10) + "\x7f" + separators(5) + "m"},
        // libvterm stays in its escape state on these, so "[" after them
        // still starts a sequence.
        {"an intermediate after Esc", {"\x1b([" + separators(20) + "m"}, "\x1b([" + separators(15) + "m"},
        {"a control after Esc", {"\x1b\r[" + separators(20) + "m"}, "\x1b\r[" + separators(15) + "m"},
        {"a byte past 0x7F after Esc", {"\x1b\xe9[" + separators(20) + "m"}, "\x1b\xe9[" + separators(15) + "m"},
        {"an intermediate ends the parameters", {"\x1b[1 " + separators(20) + "q"}, "\x1b[1 " + separators(20) + "q"},
        {"the final byte ends it", {"\x1b[1m" + separators(20)}, "\x1b[1m" + separators(20)},
        {"a final byte after Esc ends it", {"\x1b=" + separators(20)}, "\x1b=" + separators(20)},
        {"a string's separators are its own", {"\x1b]0" + separators(20) + "\x07"}, "\x1b]0" + separators(20) + "\x07"},
        {"an Esc in a string starts a sequence",
         {"\x1bP" + separators(3) + "\x1b[" + separators(20) + "m"},
         "\x1bP" + separators(3) + "\x1b[" + separators(15) + "m"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guardAll(c.writes).bytes, c.expected);
    }
}

TEST(VtermGuard, AC1ControlInUtf8StandsAsTheReplacementCharacter) {
    // Only C2 followed by 80 to 9F is replaced as a pair; C2 A9 and C2 A0 pass as they are. A C2
    // that ends a write has to be held back, since bytes already handed on could not be replaced,
    // and an empty write must not lose it. When something else follows, the held byte alone
    // becomes EF BF BD and the follower keeps its own meaning: C2 C2 A9 gives EF BF BD C2 A9.
    const GuardCase cases[] = {
        {"within a write",
         {"a\xc2\x85"
          "b\xc2\x9f"},
         "a\xef\xbf\xbd"
         "b\xef\xbf\xbd"},
        {"split after its lead byte",
         {"a\xc2",
          "\x85"
          "b"},
         "a\xef\xbf\xbd"
         "b"},
        {"a lead byte alone between writes", {"a\xc2", "", "\x9b"}, "a\xef\xbf\xbd"},
        {"other characters of that lead byte",
         {"\xc2\xa9\xc2",
          "\xa0"
          "b"},
         "\xc2\xa9\xc2\xa0"
         "b"},
        {"inside a sequence it is no character", {"\x1b[1\xc2\x85"}, "\x1b[1\xc2\x85"},
        // libvterm's decoder would wait on the lead byte across these and
        // take the C1 control's second byte after them.
        {"a lead byte before a control", {"\xc2\r", "\x85"}, "\xef\xbf\xbd\r\x85"},
        {"before a sequence", {"\xc2\x1b[1;2H\x9b"}, "\xef\xbf\xbd\x1b[1;2H\x9b"},
        {"before text",
         {"\xc2", "A\x85"},
         "\xef\xbf\xbd"
         "A\x85"},
        {"before another lead byte", {"\xc2\xc2\xa9\xc2\xfe"}, "\xef\xbf\xbd\xc2\xa9\xef\xbf\xbd\xfe"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guardAll(c.writes).bytes, c.expected);
    }
}

// Places count in the guard's output. A Before kind gives the index of the final byte, so that the
// model can act while the sequence is still incomplete; an After kind gives the index just past
// it. In x ESC [ 5 b the b is byte 4, and in ab ESC 8 the cut is also 4, one past the 8.
TEST(VtermGuard, MarksRepeatsAlignmentAndCursorRestores) {
    struct CutCase {
        const char* name;
        std::vector<std::string> writes;
        // Parallel to kinds: entry i of both describes the same cut, in output order.
        std::vector<size_t> at;
        std::vector<GuardCut> kinds;
    };
    using enum GuardCut;
    const CutCase cases[] = {
        {"a repeat, at its final byte", {"x\x1b[5b"}, {4}, {BeforeRepeat}},
        {"a repeat split between writes", {"x\x1b[", "5b"}, {4}, {BeforeRepeat}},
        {"not with a leader or an intermediate", {"\x1b[>5b\x1b[5 b"}, {}, {}},
        {"DECALN, at its final byte", {"\x1b#8"}, {2}, {BeforeAlignment}},
        {"DECRC, after it",
         {"ab\x1b"
          "8cd"},
         {4},
         {AfterCursorRestore}},
        {"a character set is no restore", {"\x1b(8\x1b#3"}, {}, {}},
        {"a tab stop set or cleared, at its final byte",
         {"\x1bH\x1b[g\x1b[3g\x1b(H"},
         {1, 4, 8},
         {BeforeTabStop, BeforeTabStop, BeforeTabStop}},
        {"leaving 1049 or 1048, after the sequence",
         {"\x1b[?1049l", "\x1b[?25;1048l", "\x1b[?1049;25l"},
         {8, 19, 30},
         {AfterCursorRestore, AfterCursorRestore, AfterCursorRestore}},
        {"entering them, or another mode", {"\x1b[?1049h\x1b[?10490l\x1b[1049l"}, {}, {}},
        {"after a C1 control's stand-in",
         {"\xc2\x85\x1b"
          "8"},
         {5},
         {AfterCursorRestore}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded g = guardAll(c.writes);
        std::vector<size_t> at;
        std::vector<GuardCut> kinds;
        for (GuardCutAt cut : g.cuts) at.push_back(cut.at), kinds.push_back(cut.kind);
        // Whole vectors are compared, so an extra cut fails the case as surely as a misplaced one.
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(kinds, c.kinds);
    }
}

// An empty cell reads as a space and anything past ASCII as '?', so U+FFFD shows as '?'. Trailing
// blanks are dropped; on a blank row find_last_not_of gives npos, which plus 1 wraps to 0 and
// leaves an empty string.
std::string rowText(const ScreenModel& m, int r) {
    std::string text;
    for (int c = 0; c < m.cols(); ++c) {
        char32_t ch = m.cell(r, c).chars[0];
        text += ch == 0 ? ' ' : ch < 0x80 ? char(ch) : '?';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(VtermGuard, AProgramWritingTooManyParametersLeavesTheModelWhole) {
    ScreenModel model(5, 20);
    // The text rgb fills columns 0 to 2, so x is at column 3. The mode and the colour come after
    // the overlong sequence, to show that the parser still obeys what follows it.
    model.write("\x1b[38;2" + separators(40) + "1;2;3mrgb\x1b[?2004h\x1b[31mx");
    EXPECT_TRUE(model.modes().bracketedPaste);
    EXPECT_EQ(model.cell(0, 3).chars[0], U'x');
    EXPECT_EQ(model.cell(0, 3).style.fg, Color::indexed(1));
}

// Each of these once hung the model, wrote outside libvterm's memory or
// put its cursor off the screen; what follows must land where a terminal
// puts it.
TEST(VtermGuard, WhatBrokeLibvtermLeavesTheModelWorking) {
    struct ModelCase {
        const char* name;
        std::string bytes;
        std::string row0;
        int cursorCol;
    };
    // A repeat with nothing to repeat must draw nothing, so x lands in column 0 and the cursor in
    // 1. In the last case b is drawn three more times: ab, bbb and x make six columns.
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

TEST(VtermGuard, AStringSplitBetweenWritesIsTakenWhole) {
    const std::string title = "\x1b]0;he\rllo\x1b\\x";
    // Both ends are included, so one of the two writes is empty at the first and last split;
    // another split falls between the ESC and the backslash of the terminator.
    for (size_t split = 0; split <= title.size(); ++split) {
        SCOPED_TRACE(split);
        ScreenModel model(5, 20);
        model.write(title.substr(0, split));
        model.write(title.substr(split));
        // The carriage return inside the string is left out of the title and does not move the
        // cursor.
        EXPECT_EQ(model.title(), "hello");
        EXPECT_EQ(rowText(model, 0), "x");
    }

    // Longer than any title: taken as far as it came, the rest left out.
    ScreenModel longer(5, 20);
    longer.write("\x1b]0;" + std::string(5000, 'a'));
    longer.write("bbb\x07x");
    // The title holds what the first write brought. The bbb of the second is neither added to it
    // nor drawn, as the lone x on row 0 shows.
    EXPECT_EQ(longer.title(), std::string(5000, 'a'));
    EXPECT_EQ(rowText(longer, 0), "x");

    // A resize cuts off the string or sequence under way.
    const std::pair<const char*, const char*> cutOff[] = {
        {"\x1b]0;ti", "tle\x07x"}, {"\x1b[3", ";4Hx"}, {"\x1b", "Mx"}};
    for (auto [begun, rest] : cutOff) {
        SCOPED_TRACE(begun);
        ScreenModel resized(5, 20);
        resized.write(begun);
        resized.resize(6, 20);
        resized.write(rest);
        EXPECT_EQ(resized.title(), "");
        // The rest is swallowed up to its end and not drawn, or row 0 would read tlex or ;4Hx. Nor
        // is it obeyed: a completed 3;4H would put x on row 2.
        EXPECT_EQ(rowText(resized, 0), "x");
    }
}

TEST(VtermGuard, AScreenMadeSmallerTakesNoRegionOrSavedCursorPastItsEnd) {
    // A scroll region below the new bottom: scrolling goes on, over the
    // whole screen, and the cursor stays where the resize left it.
    ScreenModel region(40, 80);
    // Setting a region homes the cursor, so the move comes after it. Row 8, column 3 counts from 1
    // and is row 7, column 2 in the model, which still fits in 10 rows.
    region.write("\x1b[20;30r\x1b[8;3H");
    region.resize(10, 20);
    EXPECT_EQ(region.cursor().row, 7);
    EXPECT_EQ(region.cursor().col, 2);
    // The a is written on row 9, the newline scrolls it to 8 and the scroll by two lines to 6. The
    // line inserts and deletes act on row 9, below it, and leave it there.
    region.write("\x1b[10;1Ha\nb\x1b[2S\x1b[3L\x1b[3M\x1b[4@c");
    EXPECT_EQ(rowText(region, 6), "a");
    EXPECT_EQ(region.cursor().row, 9);

    // Left and right margins past the new right edge.
    ScreenModel margins(10, 40);
    // Mode 69 has to be on first, since without it CSI s saves the cursor instead of setting
    // margins.
    margins.write("\x1b[?69h\x1b[30;35s\x1b[5;1H");
    margins.resize(10, 20);
    margins.write("\x1b[5;1Hxy\x1b[2@\x1b[P\x1b[S");
    // Written on row 4 and scrolled up by one; the insert and delete act right of xy.
    EXPECT_EQ(rowText(margins, 3), "xy");

    // A cursor saved on the larger screen, by DECSC or on entering the
    // alternate screen, comes back on the edge of the smaller one.
    for (const char* restore : {"\x1b"
                                "8",
                                "\x1b[?1049l"}) {
        SCOPED_TRACE(restore);
        ScreenModel saved(40, 80);
        // Each restore needs its own kind of save: ESC 7 for ESC 8, and entering 1049 for leaving
        // it. The place saved is row 38, column 69, outside 10 by 20 both ways.
        saved.write(std::string("\x1b[39;70H") + (restore[1] == '8' ? "\x1b"
                                                                      "7"
                                                                    : "\x1b[?1049h"));
        // In the 1049 case the resize happens while the alternate screen is showing, so the main
        // screen's cursor is brought back only afterwards.
        saved.resize(10, 20);
        saved.write(restore);
        EXPECT_EQ(saved.cursor().row, 9);
        EXPECT_EQ(saved.cursor().col, 19);
        // ESC # 5 sets the line width of the cursor's row and ESC H a tab stop at its column, so
        // both use the restored position before z is drawn in the last cell.
        saved.write("\x1b#5\x1bHz");
        EXPECT_EQ(saved.cell(9, 19).chars[0], U'z');
    }
}

}  // namespace
