/*
 * Runs the status report in a booted PC over chosen patch blocks and compares the text it prints,
 * CRLF line ends included. The tests get a block, hand it to reportOf and check what comes back:
 * first the delivered block, then blocks with other screen and hotkey fields, then one whose file
 * names leave no room for a terminator. The BootedPc has to exist before reportOf runs its
 * program.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "startup/initial_data.h"
#include "startup/status_report.h"
#include "tests/support/booted_pc.h"
#include "tests/support/startup_run.h"

using namespace platform;
using namespace startup;

namespace {

// A non-zero exit code fails the test, but the output is still returned, so the text comparison
// gets to report as well.
std::string reportOf(const std::vector<uint8_t>& block) {
    StartupRun run = runStartupCode([](int, char** argv) { printStatusReport(1, argv); }, {}, "", block);
    EXPECT_EQ(run.result.exitCode, 0);
    return run.result.output;
}

const char* const DELIVERED_FILES =
    "Data file   : \\corvane\\bin\\cvn.hlp\r\n"
    "HDX  file   : \\corvane\\bin\\cvn.hdx\r\n\r\n\r\n"
    "* Installed *\r\n\r\n";

}  // namespace

TEST(StatusReport, OfTheDeliveredBlock) {
    BootedPc pc;
    EXPECT_EQ(reportOf(loadPatchBlock(executableReader(""))), std::string("Screen type : AUTO\r\n"
                                                                          "Hotkey combo: Either Shift+F1\r\n") +
                                                                  DELIVERED_FILES);
}

// Mask 0x0F names Right, Left, Ctrl and Alt in that order, while 0x13 gives just Either Shift
// because bit 0x10 takes the place of bits 0x01 and 0x02. The scan codes sit at the edges of the
// letter rows and of F1-F10. 0x013B must be unknown although its low byte is F1's code, so the
// whole word counts. Segment 0xA000 matches no screen type and prints neither a name nor a line
// end.
TEST(StatusReport, ScreenTypeAndHotKeyLines) {
    struct Case {
        uint16_t screenSegment, shiftMask, scanCode;
        const char* head;  // up to the data file line
    } cases[] = {
        {SCREEN_MONO, 0x11, 0x2E, "Screen type : MONO\r\nHotkey combo: Either Shift+C"},
        {SCREEN_COLOUR, 0x0F, 0x44, "Screen type : COLOUR\r\nHotkey combo: Right Shift+Left Shift+Ctrl+Alt+F10"},
        {SCREEN_AUTO, 0x0C, 0x00, "Screen type : AUTO\r\nHotkey combo: Ctrl+Alt+no key "},
        {SCREEN_AUTO, 0x13, 0x10, "Screen type : AUTO\r\nHotkey combo: Either Shift+Q"},
        {SCREEN_AUTO, 0x02, 0x19, "Screen type : AUTO\r\nHotkey combo: Left Shift+P"},
        {SCREEN_AUTO, 0x01, 0x1E, "Screen type : AUTO\r\nHotkey combo: Right Shift+A"},
        {SCREEN_AUTO, 0x01, 0x26, "Screen type : AUTO\r\nHotkey combo: Right Shift+L"},
        {SCREEN_AUTO, 0x01, 0x2C, "Screen type : AUTO\r\nHotkey combo: Right Shift+Z"},
        {SCREEN_AUTO, 0x01, 0x32, "Screen type : AUTO\r\nHotkey combo: Right Shift+M"},
        {SCREEN_AUTO, 0x01, 0x1A, "Screen type : AUTO\r\nHotkey combo: Right Shift+Unknown scan code!"},
        {SCREEN_AUTO, 0x01, 0x45, "Screen type : AUTO\r\nHotkey combo: Right Shift+Unknown scan code!"},
        {SCREEN_AUTO, 0x01, 0x54, "Screen type : AUTO\r\nHotkey combo: Right Shift+Unknown scan code!"},
        {SCREEN_AUTO, 0x01, 0x013B, "Screen type : AUTO\r\nHotkey combo: Right Shift+Unknown scan code!"},
        {0xA000, 0x11, 0x3B, "Screen type : Hotkey combo: Either Shift+F1"},
    };
    BootedPc pc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        std::vector<uint8_t> block = deliveredWith([&](PatchBlock& b) {
            b.screenSegment = c.screenSegment;
            b.hotKey.shiftMask = c.shiftMask;
            b.hotKey.scanCode = c.scanCode;
        });
        EXPECT_EQ(reportOf(block), std::string(c.head) + "\r\n" + DELIVERED_FILES);
    }
}

TEST(StatusReport, AFileNameThatFillsItsFieldEndsWithTheField) {
    BootedPc pc;
    // memset leaves no NUL in either 64-byte field, so the report has to stop at the field's size.
    std::vector<uint8_t> block = deliveredWith([](PatchBlock& b) {
        std::memset(b.helpFile, 'h', sizeof b.helpFile);
        std::memset(b.hdxFile, 'x', sizeof b.hdxFile);
    });
    std::string report = reportOf(block);
    EXPECT_NE(report.find("Data file   : " + std::string(64, 'h') + "\r\nHDX  file   : " + std::string(64, 'x') +
                          "\r\n\r\n\r\n* Installed *"),
              std::string::npos)
        << report;
}
