/*
 * Tests the InDOS flag, a byte that counts how many times DOS is entered or held, and INT 28h,
 * which DOS raises while it waits. The flag is back at 0 once a call returns, so recordInDos hooks
 * an interrupt that fires during the call and notes the flag there. The hook goes into the booted
 * machine, so BootedPc has to come first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "tests/support/booted_pc.h"
#include "tests/support/dos_calls.h"
#include "tests/support/host_files.h"
#include "tests/support/keys.h"

using namespace platform;

namespace {
constexpr FarPtr HOOK_AT{0x0000, 0x9100};

uint8_t inDos() {
    FarPtr flag = dosInDosAddress();
    return peekByte(flag.segment, flag.offset);
}

// Hooks `vector`, recording InDOS at each call before passing it on.
std::vector<int>* recordInDos(uint8_t vector) {
    // Static, so the list outlives this function for both the handler and the caller. It is shared
    // and cleared at each hook, so one hook at a time can be recorded.
    static std::vector<int> seen;
    seen.clear();
    FarPtr previous = readVector(vector);
    writeVector(vector, registerHandler(HOOK_AT, "recorder", [previous](Regs& r) {
                    FarPtr flag{0x0001, 0x00C0};
                    seen.push_back(peekByte(flag.segment, flag.offset));
                    callAsInterrupt(previous, r);
                }));
    return &seen;
}

void type(const std::string& text) {
    for (char c : text) pressChord(keysForCharacter(c));
}

TEST(DosIdle, InDosIsSetWhileAFunctionRuns) {
    BootedPc pc;
    ASSERT_EQ(dosInDosAddress(), (FarPtr{0x0001, 0x00C0}));
    writeHostFile(pc.driveC / "f.txt", "x");
    std::vector<int>* seen = recordInDos(0x13);
    char byte;
    dosRead(dosOpen("C:\\f.txt", 0), &byte, 1);
    EXPECT_EQ(*seen, std::vector<int>{1});
    EXPECT_EQ(inDos(), 0);
}

TEST(DosIdle, DosEnablesInterruptsAtEntry) {
    BootedPc pc;
    std::vector<int>* seen = recordInDos(0x08);
    // With interrupts off the tick stays queued until DOS turns them on; were it left for
    // enableInterrupts below, the list would still be empty at the check.
    disableInterrupts();
    queueTicks(1);
    dosGetDta();
    EXPECT_EQ(*seen, std::vector<int>{1});  // delivered inside the call
    EXPECT_FALSE(pc.m.interruptsEnabled);   // and the caller's flag is back
    enableInterrupts();
}

TEST(DosIdle, HeldStatesCountOnceEach) {
    BootedPc pc;
    holdInDos(true);
    holdInDos(true);
    EXPECT_EQ(inDos(), 1);
    setPromptWaiting(true);
    EXPECT_TRUE(promptWaiting());
    EXPECT_EQ(inDos(), 2);
    holdInDos(false);
    setPromptWaiting(false);
    setPromptWaiting(false);
    EXPECT_EQ(inDos(), 0);
    EXPECT_FALSE(promptWaiting());
}

TEST(DosIdle, TheIdleCallRaisesInt28hInsideDos) {
    BootedPc pc;
    std::vector<int>* seen = recordInDos(0x28);
    dosIdleCall();
    // The hold already makes the flag 1, and the idle call under it must still show 1, not 2.
    holdInDos(true);
    dosIdleCall();
    holdInDos(false);
    EXPECT_EQ(*seen, (std::vector<int>{1, 1}));
    EXPECT_EQ(inDos(), 0);
}

TEST(DosIdle, TheWaitingPromptMakesAnIdleCallEachStep) {
    for (bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "waiting" : "not waiting");
        BootedPc pc;
        std::vector<int>* seen = recordInDos(0x28);
        setPromptWaiting(waiting);
        for (int i = 0; i < 3; i++) pc.events.steps.push_back([] { type("k"); });
        runTopLevel(pc.events);
        EXPECT_EQ(*seen, (waiting ? std::vector<int>{1, 1, 1} : std::vector<int>{}));
        EXPECT_EQ(biosKeyWaiting(), true);  // the keys were delivered
    }
}

TEST(DosIdle, ConsoleInputWaitsWithIdleCalls) {
    BootedPc pc;
    std::vector<int>* seen = recordInDos(0x28);
    // A step without keys makes the wait go round with nothing to read. Then b is typed and
    // erased, so "ab", backspace, "c" and Enter read as "ac" plus CR and LF, 4 bytes.
    pc.events.steps.push_back([] {});
    pc.events.steps.push_back([] { type("ab"); });
    pc.events.steps.push_back([] { type("\b"); });
    pc.events.steps.push_back([] { type("c\r"); });
    char line[16] = {};
    EXPECT_EQ(dosRead(0, line, 16), 4);
    EXPECT_EQ(std::string(line), "ac\r\n");
    ASSERT_FALSE(seen->empty());
    for (int flag : *seen) EXPECT_EQ(flag, 1);
    EXPECT_EQ(screenRows().at(0), "ac");
}
}  // namespace
