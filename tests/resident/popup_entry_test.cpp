// From the hot key to the window and back: the timer hook, DOS's idle
// calls, the pre-check, the alarm and the pop-up's own DOS context.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/intercept.h"
#include "resident/installation.h"
#include "tests/support/keys.h"
#include "tests/support/resident_pc.h"

using namespace platform;
using namespace resident;

namespace {

// The alarm: ten rising tones, the i-th i units of 2801 turns long.
const std::vector<SpeakerEvent> ALARM_TONES = {
    {179, 2801},  {188, 5602},  {197, 8403},  {206, 11204}, {215, 14005},
    {224, 16806}, {233, 19607}, {242, 22408}, {251, 25209}, {260, 28010},
};

// Filled by reference from a queued step, so it must outlive play(). The defaults make a step that
// never ran fail the checks: an empty screen shows no topic, and 0 is not the 1 expected for a
// pop-up in progress.
struct Seen {
    std::string screen;
    int active = 0;
};

// Nothing happens while the steps are queued; play() runs them in order. The capture therefore
// stands between the tick, which opens the window, and Esc, which closes it.
TEST(PopupEntry, HotKeyThenTickOpensTheWindowAndEscRestoresTheScreen) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    ResidentPc::applicationScreen();
    std::vector<uint8_t> before = ResidentPc::screenCells();
    Seen seen;
    tsr.key("lshift+F1");
    tsr.tick();
    tsr.step([&] {
        seen.screen = ResidentPc::screenText();
        seen.active = tsr.kernel().popupActive;
    });
    tsr.key("Esc");
    tsr.play();
    EXPECT_TRUE(windowShows(seen.screen, "PRINTF 02")) << seen.screen;
    EXPECT_EQ(seen.active, 1);
    EXPECT_EQ(ResidentPc::screenCells(), before);
    EXPECT_EQ(tsr.kernel().popupActive, 0);
    EXPECT_EQ(tsr.kernel().popupPending, 0);
    CursorState cursor = biosReadCursor();
    // Row 24, column 6 is where applicationScreen() put the cursor, inside the word printf that
    // the pop-up looks up.
    EXPECT_EQ(cursor.row, 24);
    EXPECT_EQ(cursor.column, 6);
}

// No tick is queued here, so only an INT 28h made while DOS waits at the prompt can open the
// window.
TEST(PopupEntry, IdleCallAtThePromptServesTheRequestBeforeTheTick) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    Seen seen;
    tsr.step([] { setPromptWaiting(true); });
    tsr.key("lshift+F1");
    tsr.step([&] { seen.screen = ResidentPc::screenText(); });
    tsr.key("Esc");
    // Queued behind Esc, so the prompt goes on waiting until the window has been closed.
    tsr.step([] { setPromptWaiting(false); });
    tsr.play();
    EXPECT_TRUE(windowShows(seen.screen, "PRINTF 02")) << seen.screen;
    std::vector<SpeakerEvent> sounds = takeSpeakerEvents();
    EXPECT_TRUE(sounds != ALARM_TONES);
    // Other speaker events may be in the list, so each tone is counted by itself; a partly played
    // alarm would pass the comparison above.
    for (const SpeakerEvent& tone : ALARM_TONES)
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), tone), 0) << "an alarm tone sounded";
}

TEST(PopupEntry, BusyAtTheTickSoundsTheAlarmAndOpensNothing) {
    enum Busy { IN_DOS, PROMPT_TICK_FIRST, DISK };
    for (Busy busy : {IN_DOS, PROMPT_TICK_FIRST, DISK}) {
        SCOPED_TRACE(busy);
        ResidentPc tsr;
        ASSERT_TRUE(tsr.install().resident);
        std::string before = ResidentPc::screenText();
        std::string during;
        // Drops whatever sounded during installation, since the list taken at the end must equal
        // the alarm exactly.
        takeSpeakerEvents();
        switch (busy) {
            case IN_DOS:
                tsr.step([] { holdInDos(true); });
                tsr.key("lshift+F1");
                tsr.tick();
                break;
            case PROMPT_TICK_FIRST:
                // The tick comes in behind the keys, before DOS's next idle call.
                tsr.step([] { setPromptWaiting(true); });
                // Keys and tick share one step because an idle call between two steps would serve
                // the request first, as in the test above.
                tsr.step([] {
                    for (uint8_t code : chordCodes("lshift+F1")) pressKey(code);
                    queueTicks(1);
                });
                break;
            case DISK:
                // The steps after the hold run inside the disk call.
                tsr.key("lshift+F1");
                tsr.step([] { holdDiskCall(); });
                tsr.tick();
                break;
        }
        tsr.step([&] {
            during = ResidentPc::screenText();
            // The release has to be a queued step of its own case: play() is still inside the disk
            // call at this point.
            if (busy == DISK) releaseDiskCall();
        });
        tsr.play();
        holdInDos(false);
        setPromptWaiting(false);
        EXPECT_EQ(during, before);
        EXPECT_EQ(takeSpeakerEvents(), ALARM_TONES);
        // The alarm uses up the request; it does not stay pending for a later tick when the PC is
        // free again.
        EXPECT_EQ(tsr.kernel().popupPending, 0);
    }
}

TEST(PopupEntry, VideoModes) {
    struct ModeCase {
        uint8_t mode;
        bool opens;
    };
    // Being a graphics mode does not decide it: mode 4 opens the window, while 5, 6 and 0Dh get
    // the alarm.
    for (ModeCase c : {ModeCase{3, true}, {4, true}, {7, true}, {5, false}, {6, false}, {0x0D, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        ResidentPc tsr;
        ASSERT_TRUE(tsr.install().resident);
        setVideoMode(c.mode);
        // The line drawn by the constructor went to the video segment of the mode then set. Mode 7
        // uses another one, so the line and the cursor are set again.
        ResidentPc::applicationScreen();
        takeSpeakerEvents();
        std::string during;
        tsr.key("lshift+F1");
        tsr.tick();
        tsr.step([&] { during = ResidentPc::screenText(); });
        // Where the window is refused, no pop-up is waiting to take the Esc.
        if (c.opens) tsr.key("Esc");
        tsr.play();
        EXPECT_EQ(windowShows(during, "PRINTF 02"), c.opens) << during;
        // Checks both directions: a refused mode must give the ten tones and nothing else, and an
        // accepted one must not.
        EXPECT_EQ(takeSpeakerEvents() == ALARM_TONES, !c.opens);
        EXPECT_EQ(tsr.kernel().popupPending, 0);
        EXPECT_EQ(tsr.kernel().popupActive, 0);
    }
}

TEST(PopupEntry, IdleCallsReachTheEarlierHandlerExceptDuringAPopup) {
    ResidentPc tsr;
    int earlier = 0;
    FarPtr counter = registerHandler({0x0000, 0x9F00}, "counting idle handler", [&](Regs&) { earlier++; });
    // Must precede install(), so that the kernel finds this handler in the vector and passes idle
    // calls on to it.
    writeVector(0x28, counter);
    ASSERT_TRUE(tsr.install().resident);

    dosIdleCall();
    EXPECT_EQ(earlier, 1);

    int duringPopup = -1;
    tsr.key("lshift+F1");
    tsr.tick();
    tsr.step([&] {
        // Counts from here, so the direct call made earlier does not matter. Two idle calls inside
        // the window must add 0.
        int at = earlier;
        dosIdleCall();
        dosIdleCall();
        duringPopup = earlier - at;
    });
    tsr.key("Esc");
    tsr.play();
    EXPECT_EQ(duringPopup, 0);
    EXPECT_EQ(earlier, 2);  // the timer hook's own INT 28h goes on after the pop-up
    dosIdleCall();
    EXPECT_EQ(earlier, 3);
}

// The second chord arrives at the window's key wait and sets popupPending to 1; the tick behind it
// opens no second window. Closing leaves the request at 0, and the empty BIOS buffer shows that F1
// was not passed on as a keystroke.
TEST(PopupEntry, HotKeyDuringAPopupIsTakenAndDiscarded) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    int pendingInside = -1;
    tsr.key("lshift+F1");
    tsr.tick();
    tsr.key("lshift+F1");
    tsr.step([&] { pendingInside = tsr.kernel().popupPending; });
    tsr.tick();
    tsr.key("Esc");
    tsr.play();
    EXPECT_EQ(pendingInside, 1);
    EXPECT_EQ(tsr.kernel().popupPending, 0);
    EXPECT_TRUE(bufferedKeys().empty());
}

TEST(PopupEntry, DtaAndCriticalErrorVectorAreThoseInForceBeforeThePopup) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    // FarPtr takes the offset first: this is 9E00:0080.
    FarPtr dta{0x0080, 0x9E00};
    FarPtr handler = registerHandler({0x0000, 0x9E80}, "later critical-error handler", [](Regs& r) { r.setAl(3); });
    FarPtr dtaInside{}, int24Inside{};
    // Set after the installation, so the pop-up has to save what it finds on opening; values
    // remembered from install() would fail the last two checks.
    tsr.step([&] {
        dosSetDta(dta);
        dosSetVector(0x24, handler);
    });
    tsr.key("lshift+F1");
    tsr.tick();
    tsr.step([&] {
        dtaInside = dosGetDta();
        int24Inside = dosGetVector(0x24);
    });
    tsr.key("Esc");
    tsr.play();
    EXPECT_NE(dtaInside, dta);
    // The pop-up's DTA lies in the resident copy's own data segment, so file searches inside the
    // window leave the application's DTA area alone.
    EXPECT_EQ(dtaInside.segment, tsr.residentSegment());
    EXPECT_EQ(int24Inside, FarPtr(tsr.kernel().criticalHandler));
    EXPECT_EQ(dosGetDta(), dta);
    EXPECT_EQ(dosGetVector(0x24), handler);
}

TEST(PopupEntry, InstallationWithoutRoomForBothFramesChangesNoVector) {
    for (uint16_t heap : {uint16_t(0x10), uint16_t(0x60)}) {
        SCOPED_TRACE(testing::Message() << "heap paragraphs " << heap);
        ResidentPc tsr;
        // Takes effect although the constructor has already registered the programs, because
        // install() registers them again. 10h paragraphs are 256 bytes and 60h are 1536, against
        // the usual 100h, or 4096.
        tsr.heapParagraphs = heap;
        std::vector<FarPtr> before;
        for (uint8_t n : KERNEL_VECTORS) before.push_back(readVector(n));
        RunResult run = tsr.install();
        EXPECT_FALSE(run.resident);
        EXPECT_EQ(run.exitCode, INSTALL_NO_MEMORY);
        std::vector<FarPtr> after;
        for (uint8_t n : KERNEL_VECTORS) after.push_back(readVector(n));
        // A failed installation ends without staying resident, so a vector left pointing into it
        // would lead to memory that DOS may hand to the next program.
        EXPECT_EQ(after, before);
        dosIdleCall();  // INT 28h still reaches a live handler
    }
}

}  // namespace
