/*
 * Drives the timer interrupt, the CGA status port, the speaker ports and INT 13h on a machine that
 * has only the BIOS. Each test builds its own BiosPc, and the free functions then act on that
 * machine without being handed it. Queued ticks are checked after deliverIrqs(), and tones are
 * measured in turns of busyLoop() and collected with takeSpeakerEvents(), which also empties the
 * list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_disk.h"
#include "platform/controls.h"
#include "tests/platform/bios_pc.h"

using namespace platform;

namespace {
constexpr uint64_t THREE_UNITS = 2801 * 3;

TEST(BiosTimer, TicksCountAndRaiseTheUserHook) {
    BiosPc pc;
    int userTicks = 0;
    // The BIOS's own tick handler has to call vector 1Ch once for each tick, so three queued ticks
    // give three calls here.
    FarPtr hook = registerHandler({0x0000, 0x1000}, "test INT 1Ch", [&](Regs&) { userTicks++; });
    writeVector(0x1C, hook);
    queueTicks(3);
    deliverIrqs();
    EXPECT_EQ(peekDword(BDA_SEGMENT, BDA_TICK_COUNT), 3u);
    EXPECT_EQ(userTicks, 3);
    // The last port access must be the end-of-interrupt command, as a real interrupt controller
    // holds back further ticks until it gets one.
    EXPECT_EQ(pc.m.portLog.back(), (PortAccess{PORT_PIC_COMMAND, PIC_EOI, true}));
}

TEST(BiosTimer, CountStartsAgainAtMidnight) {
    BiosPc pc;
    // A day has 0x1800B0 ticks, so 0x1800AF is the last count before midnight. The first tick
    // reaches it, and the second sets the count to 0 and the rollover byte to 1.
    pokeDword(BDA_SEGMENT, BDA_TICK_COUNT, 0x1800AE);
    queueTicks(1);
    deliverIrqs();
    EXPECT_EQ(peekDword(BDA_SEGMENT, BDA_TICK_COUNT), 0x1800AFu);
    EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_TICK_ROLLOVER), 0);
    queueTicks(1);
    deliverIrqs();
    EXPECT_EQ(peekDword(BDA_SEGMENT, BDA_TICK_COUNT), 0u);
    EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_TICK_ROLLOVER), 1);
}

// The wait a program does before a block write: for the end of a retrace,
// then for the start of the next.
TEST(VideoPorts, RetraceWaitEnds) {
    BiosPc pc;
    for (int wait = 0; wait < 3; wait++) {
        int reads = 0;
        while (portIn(PORT_CGA_STATUS) & CGA_STATUS_RETRACE) reads++;
        while (!(portIn(PORT_CGA_STATUS) & CGA_STATUS_RETRACE)) reads++;
        EXPECT_LE(reads, 2);
    }
}

// The control byte announces a low byte and then a high byte, so the order of the two data writes
// matters: 6655 is 0x19FF and goes out as 0xFF, then 0x19.
void programChannel2(uint16_t divisor) {
    portOut(PORT_TIMER_CONTROL, 0xB6);
    portOut(PORT_TIMER2_DATA, uint8_t(divisor));
    portOut(PORT_TIMER2_DATA, uint8_t(divisor >> 8));
}

TEST(Speaker, ToneLastsWhileGateAndSpeakerAreOn) {
    BiosPc pc;
    programChannel2(6655);
    uint8_t kept = portIn(PORT_SPEAKER);
    // Bit 0 is the timer's gate and bit 1 the speaker; a tone needs both. The port's other bits
    // are written back as read.
    portOut(PORT_SPEAKER, kept | 0x03);
    busyLoop(THREE_UNITS);
    EXPECT_TRUE(takeSpeakerEvents().empty());  // still sounding
    portOut(PORT_SPEAKER, kept);
    busyLoop(100);  // silence is no event
    std::vector<SpeakerEvent> expected = {{TIMER_CLOCK_HZ / 6655, THREE_UNITS}};
    EXPECT_EQ(takeSpeakerEvents(), expected);
    EXPECT_TRUE(takeSpeakerEvents().empty());
}

TEST(Speaker, NewDivisorWhileSoundingStartsANewTone) {
    BiosPc pc;
    programChannel2(1193);
    portOut(PORT_SPEAKER, 0x03);
    busyLoop(10);
    // Loading a divisor with the gate open ends the first tone at 10 turns. The timer clock of
    // about 1,193,182 Hz gives 1000 Hz for 1193 and 500 Hz for 2386.
    programChannel2(2386);
    busyLoop(20);
    portOut(PORT_SPEAKER, 0x00);
    std::vector<SpeakerEvent> expected = {{1000, 10}, {500, 20}};
    EXPECT_EQ(takeSpeakerEvents(), expected);
}

TEST(Speaker, ClickIsTheSpeakerBitAlone) {
    BiosPc pc;
    uint8_t kept = portIn(PORT_SPEAKER);
    portOut(PORT_SPEAKER, kept & ~0x03);
    busyLoop(40);
    // With the gate shut the timer makes no tone, so the event has frequency 0 and lasts the 40
    // turns that bit 1 was up.
    portOut(PORT_SPEAKER, (kept & ~0x03) | 0x02);
    busyLoop(40);
    portOut(PORT_SPEAKER, kept);
    std::vector<SpeakerEvent> expected = {{0, 40}};
    EXPECT_EQ(takeSpeakerEvents(), expected);
}

Regs diskCall(uint8_t function, uint8_t drive) {
    Regs regs;
    regs.setAh(function);
    regs.setAl(1);
    regs.setDl(drive);
    raiseInterrupt(0x13, regs);
    return regs;
}

TEST(BiosDisk, TransfersFailWhileTheDriveIsNotReady) {
    BiosPc pc;
    const struct {
        const char* name;
        uint8_t function;
        bool ready;
        bool carry;
        uint8_t status;
    } cases[] = {
        {"read, ready", 0x02, true, false, 0x00},
        {"write, ready", 0x03, true, false, 0x00},
        {"read, not ready", 0x02, false, true, 0x80},
        {"write, not ready", 0x03, false, true, 0x80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set with a small letter and asked for with a capital: the case of a drive letter must
        // not matter.
        setDriveReady('a', c.ready);
        EXPECT_EQ(driveReady('A'), c.ready);
        Regs regs = diskCall(c.function, 0);
        EXPECT_EQ(regs.carry(), c.carry);
        EXPECT_EQ(regs.ah(), c.status);
        EXPECT_FALSE(diskCall(c.function, 2).carry());  // C: is another drive
    }
}

TEST(BiosDisk, HeldCallRunsThroughTheVectorUntilReleased) {
    BiosPc pc;
    bool inCall = false;
    std::vector<std::string> seen;
    FarPtr previous = readVector(0x13);
    // The old vector is read before this one replaces it; read afterwards, it would be the hook
    // itself, which would then call itself without end.
    writeVector(0x13, registerHandler({0x0000, 0x1000}, "test disk hook", [&, previous](Regs& regs) {
                    inCall = true;
                    callAsInterrupt(previous, regs);
                    inCall = false;
                }));
    pc.events.steps.push_back([&] {
        seen.push_back(inCall ? "in call" : "idle");
        pressKey(0x1E);
    });
    pc.events.steps.push_back([&] { releaseDiskCall(); });
    // The queued steps run while the hook's call is still open: the first notes that and presses a
    // key, the second releases the call, and only then does this return.
    holdDiskCall();
    EXPECT_FALSE(inCall);
    EXPECT_EQ(seen, std::vector<std::string>{"in call"});
    // The head word holds the offset of the oldest keystroke in the BIOS segment, hence the peek
    // within a peek.
    EXPECT_EQ(peekWord(BDA_SEGMENT, peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD)), 0x1E61);  // interrupts were on

    // This step releases nothing, so the queue runs dry and the wait ends in an exception instead
    // of hanging.
    pc.events.steps.push_back([] {});
    EXPECT_THROW(holdDiskCall(), EventsExhausted);
}
}  // namespace
