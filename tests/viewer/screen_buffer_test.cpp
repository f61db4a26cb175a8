/*
 * Checks how the viewer reaches video memory. Block writes choose their segment from the current
 * video mode and, on a colour adapter, wait for a retrace first, while single-byte access takes
 * its segment from the patch block. The waits are counted from the port log, starting at an index
 * noted just before each call. waitRetrace returns with interrupts off, so whoever calls it has to
 * turn them on again, and the block writes are checked for that.
 */
#include "viewer/screen_buffer.h"

#include <functional>

#include "tests/support/screen_fixture.h"
#include "viewer/frame.h"

using namespace platform;
using namespace viewer;

namespace {

using ScreenBufferTest = ScreenTest;

// Every block write goes to the buffer of the video mode, after one retrace
// wait on a colour adapter and without touching the status port on mode 7.
TEST_F(ScreenBufferTest, BlockWritesFollowTheVideoMode) {
    const ScreenPos topLeft = screenPos(10, 28), bottomRight = screenPos(14, 53);
    struct Operation {
        const char* name;
        std::function<void()> run;
        uint8_t row, column, written;  // a cell it changes, and to what
    };
    // The order counts: frameWindow keeps the cells it covers in the save area, and restoreWindow
    // puts them back from there. That is why the second entry expects the pattern character again.
    const Operation operations[] = {
        {"frameWindow", [&] { frameWindow(topLeft, bottomRight, frameSpec(2, 0x0F), errorBoxSaveArea()); }, 10, 28,
         0xC9},
        {"restoreWindow", [&] { restoreWindow(topLeft, bottomRight, errorBoxSaveArea()); }, 10, 28,
         patternChar(10, 28)},
        {"putText", [] { putText(0, 0, 0x0F, "\xBB"); }, 0, 0, 0xBB},
    };
    struct Mode {
        uint8_t mode;
        uint16_t segment;
        uint16_t otherSegment;
        size_t retraceWaits;
    };
    const Mode modes[] = {{3, VIDEO_COLOUR_SEGMENT, VIDEO_MONO_SEGMENT, 1},
                          {7, VIDEO_MONO_SEGMENT, VIDEO_COLOUR_SEGMENT, 0}};
    for (const Mode& mode : modes) {
        // The mode is set before fillScreen, which fills the buffer that belongs to the current
        // mode.
        setVideoMode(mode.mode);
        EXPECT_EQ(videoSegment(), mode.segment);
        fillScreen();
        // Copied before the operations run and compared after all three, so a write to the wrong
        // buffer by one of them shows up.
        std::vector<uint8_t> other = screenBytes(mode.otherSegment);
        for (const Operation& operation : operations) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode.mode) << ", " << operation.name);
            size_t logStart = pc.m.portLog.size();
            operation.run();
            EXPECT_EQ(retraceStartsSince(logStart), mode.retraceWaits);
            // Zero starts alone would also fit reads that saw no start, so the reads themselves
            // are counted here.
            if (mode.retraceWaits == 0) {
                EXPECT_EQ(retraceReadsSince(logStart), 0u);
            }
            EXPECT_TRUE(pc.m.interruptsEnabled);
            EXPECT_EQ(charAt(operation.row, operation.column, mode.segment), operation.written);
        }
        EXPECT_EQ(screenBytes(mode.otherSegment), other);
    }
}

TEST_F(ScreenBufferTest, WaitRetraceReturnsAtTheStartOfARetraceWithInterruptsOff) {
    for (bool retraceUnderWay : {false, true}) {
        SCOPED_TRACE(retraceUnderWay ? "retrace under way" : "no retrace");
        // Turned on in each pass, since the previous waitRetrace left them off and the check below
        // would then prove nothing.
        pc.m.interruptsEnabled = true;
        // Step the port until its next read gives the wanted state.
        while (bool(portIn(PORT_CGA_STATUS) & CGA_STATUS_RETRACE) == retraceUnderWay) {
        }
        size_t logStart = pc.m.portLog.size();
        waitRetrace();
        EXPECT_FALSE(pc.m.interruptsEnabled);
        // A start is a clear read followed by a set one. With a retrace under way the reads go
        // set, clear, set, which counts as one: the wait must let the current retrace end and
        // catch the next.
        EXPECT_EQ(retraceStartsSince(logStart), 1u);
        EXPECT_TRUE(pc.m.portLog.back().value & CGA_STATUS_RETRACE);
    }
    enableInterrupts();
}

TEST_F(ScreenBufferTest, PutTextCarriageReturnGoesToColumnZeroOfTheNextRow) {
    fillScreen();
    putText(5, 10, 0x4F, "ab\rcd");
    EXPECT_EQ(textAt(5, 10, 11), "ab");
    EXPECT_EQ(textAt(6, 0, 1), "cd");
    for (auto [row, column] : {std::pair{5, 10}, {5, 11}, {6, 0}, {6, 1}})
        EXPECT_EQ(attrAt(uint8_t(row), uint8_t(column)), 0x4F) << row << "," << column;
    // Rules out two other readings of the carriage return: staying on the row, or going back to
    // the starting column. The pattern holds 'U' and 'I' in these cells, so it cannot match 'c' by
    // chance.
    EXPECT_NE(charAt(5, 12), 'c');
    EXPECT_NE(charAt(6, 10), 'c');

    putText(8, 0, 0x07, "\rx");  // from column 0 as well: the next row, not the same
    EXPECT_EQ(charAt(9, 0), 'x');
    EXPECT_NE(charAt(8, 0), 'x');
}

TEST_F(ScreenBufferTest, SingleBytesUseTheConfiguredSegmentNotTheMode) {
    // The video mode stays the same while both segments are tried, so at least one of them differs
    // from the mode's own.
    for (uint16_t segment : {VIDEO_COLOUR_SEGMENT, VIDEO_MONO_SEGMENT}) {
        SCOPED_TRACE(testing::Message() << std::hex << segment);
        patchBlock().screenSegment = segment;
        // Each function is checked against a direct peek or poke, not against the other, so a
        // segment error common to both cannot cancel out. The + 1 selects the attribute byte of
        // the cell.
        screenPutByte(cellOffset(2, 6) + 1, 0x5A);
        EXPECT_EQ(peekByte(segment, cellOffset(2, 6) + 1), 0x5A);
        pokeByte(segment, cellOffset(3, 7), 'q');
        EXPECT_EQ(screenGetByte(cellOffset(3, 7)), 'q');
    }
}

}  // namespace
