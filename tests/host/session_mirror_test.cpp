// The mirror between the hosted program's screen and the PC's video
// buffer, on a booted PC without a terminal.
#include <gtest/gtest.h>

#include <string>

#include "host/screen/session_mirror.h"
#include "platform/controls.h"
#include "tests/support/booted_pc.h"

using namespace host;

namespace {
struct MirrorPc {
    BootedPc pc;
    ScreenModel model;
    Mirror mirror;
    MirrorPc(int rows, int cols) : model(rows, cols) {}
    void sync() { mirrorModel(mirror, model, model.takeDamage()); }
    char32_t shownAt(int row, int col, bool insideWindow = false) {
        Frame frame = composeFrame(mirror, model, model.rows(), model.cols(), insideWindow);
        return frame.lines[size_t(row)][col].chars[0];
    }
};

uint8_t videoChar(int row, int col) { return platform::readVideoCell(row, col).character; }
}  // namespace

TEST(SessionMirror, TheProgramsScreenReachesTheVideoBufferWithTheCursor) {
    MirrorPc m(24, 80);
    m.model.write(
        "hello\r\nwor\xe4\xb8\xad"
        "d");  // a wide character the code page lacks
    m.sync();
    EXPECT_EQ(videoChar(0, 0), 'h');
    EXPECT_EQ(videoChar(1, 2), 'r');
    EXPECT_NE(videoChar(1, 3), ' ') << "a stand-in for the wide character";
    EXPECT_EQ(videoChar(24, 0), ' ') << "the row the terminal lacks is blank";
    platform::BiosCursor cursor = platform::readBiosCursor();
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.column, 6);
}

TEST(SessionMirror, PcDrawingIsShownUntilTheProgramDrawsOverItAndRestoringShowsTheCellExactly) {
    MirrorPc m(24, 80);
    m.model.write(
        "ab\xe4\xb8\xad"
        "cd");
    m.sync();
    platform::VideoCell underWide = platform::readVideoCell(0, 2);
    platform::writeVideoCell(0, 0, {'X', 0x1E});
    platform::writeVideoCell(0, 4, {'Y', 0x1E});
    EXPECT_TRUE(pcDrawingShown(m.mirror));
    EXPECT_EQ(m.shownAt(0, 0), U'X');
    EXPECT_EQ(m.shownAt(0, 1), U'b');
    // The window goes over the wide character and is put back from its save area.
    platform::writeVideoCell(0, 2, {'Z', 0x1E});
    EXPECT_EQ(m.shownAt(0, 2), U'Z');
    platform::writeVideoCell(0, 2, underWide);
    EXPECT_EQ(m.shownAt(0, 2), U'\u4E2D') << "the program's own character, not the stand-in";
    // The program draws over one of the PC's cells; the other stays.
    m.model.write("\x1b[1;1HQ");
    m.sync();
    EXPECT_EQ(m.shownAt(0, 0), U'Q');
    EXPECT_EQ(m.shownAt(0, 4), U'Y');
    EXPECT_EQ(videoChar(0, 0), 'Q');
}

TEST(SessionMirror, TheMirrorFollowsTheCursorOnALargeScreen) {
    MirrorPc m(60, 200);
    m.model.write("\x1b[50;150Hprintf");
    m.sync();
    int top = m.mirror.place.top, left = m.mirror.place.left;
    EXPECT_GT(top, 0);
    EXPECT_GT(left, 0);
    platform::BiosCursor cursor = platform::readBiosCursor();
    EXPECT_EQ(top + cursor.row, 49);
    EXPECT_EQ(left + cursor.column, 155);
    EXPECT_EQ(videoChar(49 - top, 149 - left), 'p');
    // Inside a window the cursor shown is the PC's, where its screen lies.
    platform::writeBiosCursor({3, 4, 0x0607});
    Frame frame = composeFrame(m.mirror, m.model, 60, 200, true);
    EXPECT_EQ(frame.cursor.row, top + 3);
    EXPECT_EQ(frame.cursor.col, left + 4);
}

TEST(SessionMirror, PcDrawingIsKnownUntilTheProgramDrawsOverIt) {
    MirrorPc m(24, 80);
    m.model.write("one\r\ntwo");
    m.sync();
    platform::writeVideoCell(0, 1, {'X', 0x70});
    ASSERT_TRUE(pcScreenChanged(m.mirror));
    notePcDrawing(m.mirror);
    EXPECT_TRUE(m.mirror.pcDrawn);
    // Output elsewhere leaves the PC's cell where it is.
    m.model.write("\r\nthree");
    m.sync();
    EXPECT_TRUE(m.mirror.pcDrawn);
    EXPECT_EQ(videoChar(0, 1), 'X');
    // Over it, the program's cell replaces it.
    m.model.write("\x1b[1;1Hnew");
    m.sync();
    EXPECT_FALSE(m.mirror.pcDrawn);
    EXPECT_EQ(videoChar(0, 1), 'e');
}
