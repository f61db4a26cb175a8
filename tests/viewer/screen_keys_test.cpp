/*
 * Checks waiting for a key and the speaker click on the simulated PC. waitKey must call the idle
 * interrupt while the BIOS keyboard buffer is empty, then take the key out and return it. click
 * must leave the speaker port as it found it, which is checked against the exact sequence of port
 * accesses.
 */
#include "viewer/screen_keys.h"

#include <algorithm>

#include "platform/machine.h"
#include "tests/support/keys.h"
#include "tests/support/screen_fixture.h"

using namespace platform;
using namespace viewer;

namespace {

constexpr FarPtr IDLE_HOOK = {0x0000, 0x5000};

using ScreenKeysTest = ScreenTest;

TEST_F(ScreenKeysTest, WaitKeyGivesIdleTimeUntilAKeyArrives) {
    for (int emptyPolls : {0, 3}) {
        SCOPED_TRACE(testing::Message() << emptyPolls << " empty polls");
        int idleCalls = 0;
        int keysWaitingAtIdle = 0;
        // Registered anew in each pass because it captures that pass's counters by reference.
        registerHandler(IDLE_HOOK, "test idle hook", [&](Regs&) {
            idleCalls++;
            if (peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD) != peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL))
                keysWaitingAtIdle++;
        });
        writeVector(0x28, IDLE_HOOK);
        // With no empty polls the key is in the buffer before waitKey starts. Otherwise three
        // empty steps come before the press, which must give exactly three idle calls.
        if (emptyPolls == 0) {
            pressChord("Enter");
            deliverIrqs();
        } else {
            for (int i = 0; i < emptyPolls; i++) pc.events.steps.push_back([] {});
            pc.events.steps.push_back([] { pressChord("Enter"); });
        }
        // Scan code 0x1C in the high byte, carriage return 0x0D in the low one.
        EXPECT_EQ(waitKey(), 0x1C0D);
        EXPECT_EQ(idleCalls, emptyPolls);
        EXPECT_EQ(keysWaitingAtIdle, 0);
        // Equal head and tail mean an empty buffer, so the key was removed and not just looked at.
        EXPECT_EQ(peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD), peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL));
    }
}

TEST_F(ScreenKeysTest, ClickPulsesTheSpeakerAndPutsThePortBack) {
    // The two low bits drive the speaker: clear in 0x4C, set in 0x4F. For 0x4F the port is read
    // once, then gets 0x4C, 0x4E and 0x4F.
    for (uint8_t kept : {uint8_t(0x4C), uint8_t(0x4F)}) {
        SCOPED_TRACE(testing::Message() << "port 61h " << std::hex << int(kept));
        portOut(PORT_SPEAKER, kept);
        // Drops the events caused by setting the port, so the later call returns only those of the
        // click.
        takeSpeakerEvents();
        pc.m.portLog.clear();
        uint64_t turnsBefore = pc.m.loopTurns;

        click();

        uint8_t off = uint8_t(kept & 0xFC);
        std::vector<PortAccess> expected = {
            {PORT_SPEAKER, kept, false},
            {PORT_SPEAKER, off, true},
            {PORT_SPEAKER, uint8_t(off | 0x02), true},
            {PORT_SPEAKER, kept, true},
        };
        EXPECT_EQ(pc.m.portLog, expected);
        EXPECT_EQ(pc.m.loopTurns - turnsBefore, 2 * CLICK_LOOP_TURNS);
        // A tone that was playing stops for the click and starts again after it.
        std::vector<SpeakerEvent> events = takeSpeakerEvents();
        EXPECT_EQ(std::count(events.begin(), events.end(), SpeakerEvent{0, CLICK_LOOP_TURNS}), 1);
    }
}

}  // namespace
