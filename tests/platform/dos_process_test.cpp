/*
 * Runs test bodies as DOS programs and checks what a start, an exit and a stay in memory do to the
 * machine. runAsProgram registers the body as the program "probe" and runs it to its end; the body
 * hands its findings out through captured variables, and the rest comes in the RunResult. dosExit
 * and dosKeepResident leave the body at once when they succeed, so a body does not go on past
 * them. Several tests note the state before a program and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/dos_state.h"
#include "platform/fault.h"
#include "tests/platform/dos_support.h"
#include "tests/support/booted_pc.h"

using namespace platform;

namespace {
// Counts the open descriptors of the test process itself. The one that lists the folder may be
// counted too, but alike in each call, so differences stay true.
size_t openHostDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) count++;
    return count;
}

TEST(DosProcess, ArgumentsCarryThePathAndTheWordsOfTheTail) {
    BootedPc pc;
    struct Case {
        std::vector<std::string> args;
        std::string exePath;
        std::string path;
    };
    // Without a path the name gives C:\PROBE; a relative path is made full and upper case; a host
    // path stays as it is. The words hold a space, a quote and a closing backslash, which must
    // come through unchanged, and {""} must not become {}.
    const Case cases[] = {
        {{"-a", "-Hc:\\help\\x.hlp"}, "C:\\BIN\\PROBE.EXE", "C:\\BIN\\PROBE.EXE"},
        {{"two words", "q\"uote", "tail\\"}, "", "C:\\PROBE"},
        {{}, "/opt/dz/bin/dizerod", "/opt/dz/bin/dizerod"},
        {{""}, "bin\\probe.exe", "C:\\BIN\\PROBE.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> seen;
        runAsProgram([&] { seen = dosArguments(); }, 0x100, c.args, c.exePath);
        std::vector<std::string> expected{c.path};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(seen, expected);
    }
}

TEST(DosProcess, ExitCodeOutputAndTheProgramsOwnSegments) {
    BootedPc pc;
    bool afterExit = false;
    uint16_t psp = 0, data = 0, code = 0;
    RunResult result = runAsProgram([&] {
        psp = dosCurrentPsp();
        data = programDataSegment();
        code = programCodeSegment();
        dosWriteConsole("Hello\r\n");
        dosExit(7);
        afterExit = true;
    });
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_FALSE(result.resident);
    EXPECT_FALSE(afterExit);
    EXPECT_EQ(result.output, "Hello\r\n");
    EXPECT_EQ(screenRows().at(0), "Hello");
    // The PSP takes 0x100 bytes, 0x10 paragraphs, and the code follows it.
    EXPECT_EQ(code, psp + 0x10);
    EXPECT_EQ(data, code + 0x10);
    EXPECT_EQ(peekWord(uint16_t(psp), 0x16), COMMAND_PSP);
    EXPECT_EQ(dosCurrentPsp(), COMMAND_PSP);

    std::string streamed;
    pc.m.dos->consoleSink = [&](std::string_view text) { streamed += text; };
    EXPECT_EQ(runAsProgram([] { dosWriteConsole("a"); }).exitCode, 0);
    dosWriteConsole("b");
    EXPECT_EQ(streamed, "ab");
    RunResult unknown = runProgram("nothing", {});
    EXPECT_EQ(unknown.output, "Bad command or file name\r\n");
}

TEST(DosProcess, TheCommandInterpretersInt2EhRunsACommandLine) {
    BootedPc pc;
    std::vector<std::string> seen;
    // The first byte counts the text up to the CR: "probe -x  two" is 13 (0x0D) characters, so
    // count, text and CR make 15.
    copyToMemory(0x9000, 0, "\x0Dprobe -x  two\r", 15);
    ProgramImage image;
    image.name = "probe";
    image.entry = [&] {
        seen = dosArguments();
        dosExit(4);
    };
    registerProgram(image);
    Regs regs;
    regs.ds = 0x9000;
    regs.si = 0;
    raiseInterrupt(0x2E, regs);
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\PROBE", "-x", "two"}));
    EXPECT_EQ(regs.ax, 4);
}

TEST(DosProcess, ExitClosesFilesFreesMemoryAndPutsTheParentBack) {
    BootedPc pc;
    writeHostFile(pc.driveC / "a.txt", "a");
    std::vector<std::string> chainBefore = memoryChainLines();
    FarPtr dtaBefore = dosGetDta();
    FarPtr int24Before = readVector(0x24);
    size_t descriptorsBefore = openHostDescriptors();
    RunResult result = runAsProgram([&] {
        EXPECT_EQ(dosOpen("C:\\a.txt", 0), 5);
        EXPECT_GE(dosCreate("C:\\b.txt"), 0);
        EXPECT_GT(dosAllocate(0x40), 0);
        dosSetDta({0x10, programDataSegment()});
        dosSetVector(0x24, registerCodeHandler(0x20, "critical", [](Regs& r) { r.setAl(1); }));
        // Shows that open DOS files hold host descriptors; without it the equal counts after the
        // exit would prove nothing.
        EXPECT_GT(openHostDescriptors(), descriptorsBefore);
        dosExit(0);
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(openHostDescriptors(), descriptorsBefore);
    EXPECT_EQ(memoryChainLines(), chainBefore);
    EXPECT_EQ(dosGetDta(), dtaBefore);
    EXPECT_EQ(readVector(0x24), int24Before);
    EXPECT_EQ(dosOpen("C:\\a.txt", 0), 5);
}

TEST(DosProcess, KeepResidentLeavesTheBlockAndItsHandlers) {
    BootedPc pc;
    uint16_t psp = 0, data = 0, inUse = 0;
    int seenDs = 0;
    RunResult result = runAsProgram([&] {
        psp = dosCurrentPsp();
        data = programDataSegment();
        ASSERT_GE(allocateFromHeap(100), 0);
        inUse = programParagraphsInUse();
        dosSetVector(0x60, registerCodeHandler(0x40, "service", [&](Regs&) { seenDs = programDataSegment(); }));
        dosKeepResident(inUse, 3);
        ADD_FAILURE() << "keep resident came back";
    });
    EXPECT_TRUE(result.resident);
    EXPECT_EQ(result.exitCode, 3);
    // PSP, code, the 0x100 paragraphs before the heap, and the 100 heap bytes rounded up to 7
    // paragraphs.
    EXPECT_EQ(inUse, 0x10 + 0x10 + 0x100 + 7);
    EXPECT_EQ(dosCurrentPsp(), COMMAND_PSP);
    EXPECT_EQ(peekWord(uint16_t(psp - 1), 1), psp);
    EXPECT_EQ(peekWord(uint16_t(psp - 1), 3), inUse);
    EXPECT_EQ(peekByte(uint16_t(psp + inUse), 0), 'Z');

    Regs regs;
    // Called with no program running, the handler must still see the data segment of the program
    // that installed it.
    raiseInterrupt(0x60, regs);
    EXPECT_EQ(seenDs, data);

    // Removed from outside as a later copy does: every block it owns freed.
    uint16_t control = uint16_t(peekWord(IVT_SEGMENT, IVT_INT2E_SEGMENT_WORD) - 1);
    int freed = 0;
    while (peekByte(control, 0) == 'M') {
        uint16_t block = uint16_t(control + 1);
        if (peekWord(control, 1) == psp && dosFreeBlock(block) == 0) freed++;
        control = uint16_t(block + peekWord(control, 3));
    }
    EXPECT_EQ(freed, 2);  // its environment and its program block
    // The vector still points into the freed block, so the call faults instead of running a
    // handler whose memory is gone.
    EXPECT_THROW(raiseInterrupt(0x60, regs), EmulatorFault);
}

// With no program running there is nothing to end: the command interpreter
// stays, and the call that promises not to come back says that it did.
TEST(DosProcess, EndingTheCommandInterpreterIsRefused) {
    BootedPc pc;
    Regs exit = int21(0x4C);
    EXPECT_TRUE(exit.carry());
    EXPECT_EQ(exit.ax, 1);
    Regs terminate;
    EXPECT_NO_THROW(raiseInterrupt(0x20, terminate));
    EXPECT_EQ(dosCurrentPsp(), COMMAND_PSP);
    try {
        dosExit(0);
        ADD_FAILURE() << "dosExit came back";
    } catch (const EmulatorFault& fault) {
        EXPECT_NE(std::string(fault.what()).find("end process came back"), std::string::npos) << fault.what();
    }
}

TEST(DosProcess, KeepResidentWithMoreThanThereIsComesBack) {
    BootedPc pc;
    int error = 0;
    RunResult result = runAsProgram([&] { error = dosKeepResident(0xF000); });
    EXPECT_EQ(error, 8);
    EXPECT_FALSE(result.resident);
}

TEST(DosProcess, HeapAllocationsStopAtTheHeapsEnd) {
    BootedPc pc;
    runAsProgram(
        [] {
            EXPECT_EQ(allocateFromHeap(0x80), 0x1000);
            EXPECT_EQ(allocateFromHeap(0x7F), 0x1080);
            // The heap has 0x10 paragraphs, 0x100 bytes, and 0x80 + 0x7F = 0xFF are taken: one
            // byte is left, too few for 2.
            EXPECT_EQ(allocateFromHeap(2), -1);
            EXPECT_EQ(programParagraphsInUse(), 0x10 + 0x10 + 0x100 + 0x10);
        },
        0x10);
}
}  // namespace

namespace {
TEST(DosProcess, ARebootStartsDosAfreshButKeepsThePrograms) {
    BootedPc pc;
    std::vector<std::string> chain = memoryChainLines();
    // The resident program changes the chain, so finding the first chain again below shows that
    // the boot rebuilt it.
    runAsProgram([] { dosKeepResident(0x40); });
    bootMachine({pc.driveC.string()});
    EXPECT_EQ(memoryChainLines(), chain);
    // The body stays resident again, so this flag shows that it ran, not merely that the name was
    // found.
    EXPECT_TRUE(runProgram("probe", {}).resident);
}
}  // namespace
