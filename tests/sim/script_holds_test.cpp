// The commands that hold the PC somewhere (InDOS, a disk call, the prompt)
// or change a drive, seen from inside: a resident program of the test's own
// logs, at each tick and each INT 28h, what it finds.
#include <gtest/gtest.h>

#include <string>

#include "platform/addresses.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "sim/script.h"

using namespace platform;
using namespace sim;

namespace {
// The monitor's data segment.
constexpr uint16_t PREVIOUS_08 = 0x00;  // LeFar
constexpr uint16_t PREVIOUS_13 = 0x04;  // LeFar
constexpr uint16_t PREVIOUS_28 = 0x08;  // LeFar
constexpr uint16_t IN_DOS = 0x0C;       // LeFar
constexpr uint16_t COLUMN = 0x10;       // Le16
constexpr uint16_t DISK_DEPTH = 0x12;   // byte: disk calls in progress
constexpr uint16_t DATA_PARAGRAPHS = 2;

// Appends to row 0 a record of four characters and a blank: the kind ('t'
// tick, 'i' idle call), the InDOS flag, 'D' inside a disk call or '-', and
// 'r' when drive C: answers a read or 'n' when it is not ready.
void logRecord(char kind) {
    uint16_t ds = programDataSegment();
    FarPtr inDos = recordAt<LeFar>(ds, IN_DOS);
    std::string record{kind, char('0' + peekByte(inDos.segment, inDos.offset)), peekByte(ds, DISK_DEPTH) ? 'D' : '-'};
    Regs read;
    read.ax = 0x0201;
    read.dx = 0x0002;
    raiseInterrupt(0x13, read);
    record += read.carry() ? "n " : "r ";
    Le16& column = recordAt<Le16>(ds, COLUMN);
    for (char c : record) {
        pokeByte(VIDEO_COLOUR_SEGMENT, uint16_t(column * 2), uint8_t(c));
        column = uint16_t(column + 1);
    }
}

void monitorMain() {
    uint16_t ds = programDataSegment();
    recordAt<LeFar>(ds, IN_DOS) = dosInDosAddress();
    recordAt<LeFar>(ds, PREVIOUS_08) = dosGetVector(0x08);
    recordAt<LeFar>(ds, PREVIOUS_13) = dosGetVector(0x13);
    recordAt<LeFar>(ds, PREVIOUS_28) = dosGetVector(0x28);
    dosSetVector(0x08, registerCodeHandler(0x00, "monitor timer", [](Regs& regs) {
                     callAsInterrupt(recordAt<LeFar>(programDataSegment(), PREVIOUS_08), regs);
                     logRecord('t');
                 }));
    dosSetVector(0x13, registerCodeHandler(0x04, "monitor disk", [](Regs& regs) {
                     uint16_t data = programDataSegment();
                     pokeByte(data, DISK_DEPTH, uint8_t(peekByte(data, DISK_DEPTH) + 1));
                     callAsInterrupt(recordAt<LeFar>(data, PREVIOUS_13), regs);
                     pokeByte(data, DISK_DEPTH, uint8_t(peekByte(data, DISK_DEPTH) - 1));
                 }));
    dosSetVector(0x28, registerCodeHandler(0x08, "monitor idle", [](Regs& regs) {
                     logRecord('i');
                     callAsInterrupt(recordAt<LeFar>(programDataSegment(), PREVIOUS_28), regs);
                 }));
    dosKeepResident(programParagraphsInUse());
}

TEST(SimScriptHolds, ReachTheHooksOfAResidentProgram) {
    SimOptions options;
    options.setup = [] { registerProgram({"monitor", monitorMain, 1, DATA_PARAGRAPHS, 1, {}}); };
    ScriptRun run = runScriptText(R"(run monitor
tick
idle
indos 1
tick
indos 0
# The lines between run inside the disk call.
disk 1
tick
idle
disk 0
tick
fault c on
tick
fault c off
# At the prompt each advance is followed by an idle call.
prompt on
tick
prompt off
tick
screen
)",
                                  options);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output,
              "[resident]\n"
              "t0-r i1-r t1-r t0Dr i1Dr t0-r t0-n i1-r t1-r i1-r t0-r\n" +
                  std::string(24, '\n'));
}
}  // namespace
