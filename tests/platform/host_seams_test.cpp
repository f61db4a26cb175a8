// What a host that mirrors another screen and keyboard into the PC relies
// on: the wait depth, what became of a key's keystroke, direct cell and
// cursor access, a start that leaves the screen alone, port logging on
// request only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "tests/support/booted_pc.h"

using namespace platform;

namespace {
// A source that records the wait depth at each advance and runs a step.
struct DepthSource : EventSource {
    std::vector<std::function<void()>> steps;
    std::vector<int> depths;
    bool advance() override {
        if (depths.size() >= steps.size()) return false;
        depths.push_back(machine().waitDepth);
        steps[depths.size() - 1]();
        return true;
    }
};

uint8_t scan(const char* name) { return uint8_t(scanCodeForName(name)); }

// An INT 09h hook in front of the BIOS that takes the keystroke with scan
// code `taken`, as a hot-key hook does.
void hookTakingScanCode(uint8_t taken) {
    static FarPtr previous;
    static uint8_t takenCode;
    previous = readVector(0x09);
    takenCode = taken;
    writeVector(0x09, registerHandler({0x0000, 0x2000}, "test hot-key hook", [](Regs& regs) {
                    callAsInterrupt(previous, regs);
                    uint16_t oldest = 0;
                    if (biosKeyWaiting(&oldest) && (oldest >> 8) == takenCode) biosReadKey();
                }));
}

bool bufferEmpty() { return peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD) == peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL); }
}  // namespace

TEST(HostSeams, WaitDepthIsZeroAtTheTopLevelAndCountsNestedWaits) {
    BootedPc pc;
    DepthSource source;
    // Top level, then a key wait inside a handler, whose event is a key.
    source.steps = {
        [] {
            writeVector(0x60, registerHandler({0x0000, 0x2000}, "waits for a key", [](Regs&) { biosReadKey(); }));
            Regs regs;
            raiseInterrupt(0x60, regs);
        },
        [] { pressKey(scan("a")); },
        [] {},
    };
    runTopLevel(source);
    EXPECT_EQ(source.depths, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(pc.m.waitDepth, 0);
}

TEST(HostSeams, KeystrokeFateTellsNoneLeftAndTaken) {
    struct Case {
        const char* name;
        std::vector<const char*> held;  // pressed before, released after
        const char* key;
        KeystrokeFate fate;
    } cases[] = {
        {"a plain letter", {}, "a", KeystrokeFate::LeftInBuffer},
        {"a shift key", {}, "lshift", KeystrokeFate::NoneMade},
        {"Ctrl+1, no keystroke", {"ctrl"}, "1", KeystrokeFate::NoneMade},
        {"Shift+F1, taken by the hook", {"lshift"}, "F1", KeystrokeFate::TakenByHook},
        {"F1 alone, left", {}, "F1", KeystrokeFate::LeftInBuffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootedPc pc;
        hookTakingScanCode(0x54);
        for (const char* held : c.held) pressKeySettled(scan(held));
        EXPECT_EQ(pressKeySettled(scan(c.key)), c.fate);
        EXPECT_TRUE(bufferEmpty()) << "a keystroke left standing in the buffer";
        releaseKey(scan(c.key));
        for (const char* held : c.held) releaseKey(scan(held));
        deliverIrqs();
        // The next hot key is seen by the hook: nothing older hides it.
        pressKeySettled(scan("lshift"));
        EXPECT_EQ(pressKeySettled(scan("F1")), KeystrokeFate::TakenByHook);
    }
}

TEST(HostSeams, CellsAndCursorWithoutTheVideoBios) {
    BootedPc pc;
    int videoCalls = 0;
    FarPtr bios = readVector(0x10);
    writeVector(0x10, registerHandler({0x0000, 0x2000}, "counts INT 10h", [&](Regs& regs) {
                    videoCalls++;
                    callAsInterrupt(bios, regs);
                }));
    writeVideoCell(24, 79, {'x', 0x1E});
    writeVideoCell(25, 0, {'y', 0x1E});
    writeVideoCell(0, 80, {'y', 0x1E});
    writeBiosCursor({12, 40, 0x2000});
    EXPECT_EQ(readVideoCell(24, 79), (VideoCell{'x', 0x1E}));
    EXPECT_EQ(peekByte(VIDEO_COLOUR_SEGMENT, 24 * 160 + 79 * 2), 'x');
    EXPECT_EQ(readVideoCell(25, 0), VideoCell{});
    EXPECT_EQ(readBiosCursor(), (BiosCursor{12, 40, 0x2000}));
    EXPECT_EQ(videoCalls, 0);
    CursorState read = biosReadCursor();
    EXPECT_EQ(read.row, 12);
    EXPECT_EQ(read.column, 40);
    EXPECT_EQ(read.shape, 0x2000);
}

TEST(HostSeams, AnOffScreenStartReturnsItsOutputAndLeavesTheScreen) {
    BootedPc pc;
    for (int column = 0; column < 80; column++) writeVideoCell(3, column, {uint8_t('a' + column % 26), 0x1E});
    writeBiosCursor({3, 5, 0x0607});
    ProgramImage image;
    image.name = "noisy";
    image.entry = [] {
        biosScrollUp(0, 0x07, 0x0000, 0x184F);
        biosSetCursor(0, 0);
        biosSetCursorShape(0x2000);
        dosWriteConsole(
            "\x07"
            "Failed to install\r\n");
        dosExit(3);
    };
    registerProgram(image);
    std::vector<uint8_t> before(memoryAt(VIDEO_COLOUR_SEGMENT, 0, 4000),
                                memoryAt(VIDEO_COLOUR_SEGMENT, 0, 4000) + 4000);
    RunResult result = runProgramOffScreen("noisy", {});
    size_t sounds = takeSpeakerEvents().size();
    EXPECT_EQ(result.output,
              "\x07"
              "Failed to install\r\n");
    EXPECT_EQ(result.exitCode, 3);
    std::vector<uint8_t> after(memoryAt(VIDEO_COLOUR_SEGMENT, 0, 4000), memoryAt(VIDEO_COLOUR_SEGMENT, 0, 4000) + 4000);
    EXPECT_EQ(after, before);
    EXPECT_EQ(readBiosCursor(), (BiosCursor{3, 5, 0x0607}));
    EXPECT_EQ(sounds, 0u) << "the bell was sounded on the PC's speaker";
    // An ordinary start still draws.
    runProgram("noisy", {});
    EXPECT_EQ(readVideoCell(0, 0), (VideoCell{'F', 0x07}));
}

TEST(HostSeams, PortsAreLoggedOnlyWhenAsked) {
    Machine m;
    CurrentMachine current(m);
    bootMachine({});
    for (int i = 0; i < 1000; i++) portIn(PORT_CGA_STATUS);
    EXPECT_TRUE(m.portLog.empty());
    m.logPorts = true;
    portOut(PORT_SPEAKER, 0);
    EXPECT_EQ(m.portLog, (std::vector<PortAccess>{{PORT_SPEAKER, 0, true}}));
}
