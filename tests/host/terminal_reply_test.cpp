// The outer terminal's replies to the start's queries, read into what the
// session restores and answers the program with; anything malformed is left
// out, so that it never reaches the program as an answer of its own.
#include <gtest/gtest.h>

#include <string>

#include "host/session/terminal.h"

namespace {

using namespace host;

// Each case gives one reply to takeReply on a fresh OuterTerminal, then checks its return value
// and every field listed, so a reply that lands in the wrong field fails too.
TEST(TerminalReply, TakesWhatTheTerminalSaysOfItselfAndNothingMalformed) {
    struct Case {
        const char* name;
        std::string reply;
        // Covers the looks only: the cursor style reply sets cursorStyle to 2 and still returns
        // false.
        bool changed;
        // For foreground and background, empty means as it was before the reply; for palette3 it
        // means the entry itself is empty.
        std::string foreground, background, palette3;
        // The reply gives height before width: 6;18;9t is a cell 9 wide and 18 high. A cursorStyle
        // of -1 is one never learned.
        int cellWidth, cellHeight, cursorStyle;
    } cases[] = {
        {"cursor style", "\x1bP1$r2 q\x1b\\", false, "", "", "", 0, 0, 2},
        {"a style no terminal has", "\x1bP1$r7 q\x1b\\", false, "", "", "", 0, 0, -1},
        {"a query it does not know", "\x1bP0$r\x1b\\", false, "", "", "", 0, 0, -1},
        {"foreground", "\x1b]10;rgb:f0f0/f0f0/f0f0\x1b\\", true, "rgb:f0f0/f0f0/f0f0", "", "", 0, 0, -1},
        {"background ended by BEL", "\x1b]11;rgb:00/00/00\x07", true, "", "rgb:00/00/00", "", 0, 0, -1},
        {"palette", "\x1b]4;3;rgb:cdcd/cdcd/0000\x1b\\", true, "", "", "rgb:cdcd/cdcd/0000", 0, 0, -1},
        {"past the 16", "\x1b]4;16;rgb:0000/0000/0000\x1b\\", false, "", "", "", 0, 0, -1},
        {"not a colour", "\x1b]10;rgb:00/00/00\x1b[2J\x1b\\", false, "", "", "", 0, 0, -1},
        {"a name, not rgb", "\x1b]11;black\x07", false, "", "", "", 0, 0, -1},
        {"cell size", "\x1b[6;18;9t", true, "", "", "", 9, 18, -1},
        {"no cell size", "\x1b[6;0;0t", false, "", "", "", 0, 0, -1},
    };
    for (const Case& c : cases) {
        OuterTerminal term;
        // Copied before the reply, so that the checks hold whatever colours a new OuterTerminal
        // starts with.
        TerminalLooks before = term.looks;
        EXPECT_EQ(takeReply(term, c.reply), c.changed) << c.name;
        EXPECT_EQ(term.looks.foreground, c.foreground.empty() ? before.foreground : c.foreground) << c.name;
        EXPECT_EQ(term.looks.background, c.background.empty() ? before.background : c.background) << c.name;
        EXPECT_EQ(term.looks.palette[3], c.palette3) << c.name;
        EXPECT_EQ(term.looks.cellWidth, c.cellWidth) << c.name;
        EXPECT_EQ(term.looks.cellHeight, c.cellHeight) << c.name;
        EXPECT_EQ(term.cursorStyle, c.cursorStyle) << c.name;
    }
}

}  // namespace
