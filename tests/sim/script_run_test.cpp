// The interpreter in-process: how a script stops (exit code, message,
// what was printed before), and the printing commands that the script
// files cannot reach without a program of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "sim/script.h"

using namespace platform;
using namespace sim;

namespace {
// Points INT 09h where nothing is registered and stays resident, so the
// next keystroke is a fault of the emulator.
void wildMain() {
    dosSetVector(0x09, FarPtr{0x0000, 0x1234});
    dosKeepResident(programParagraphsInUse());
}

// A tone of divisor 1000 for 500 turns, then a click as the viewer makes it.
void beeperMain() {
    portOut(PORT_TIMER_CONTROL, 0xB6);
    portOut(PORT_TIMER2_DATA, 1000 & 0xFF);
    portOut(PORT_TIMER2_DATA, 1000 >> 8);
    uint8_t kept = portIn(PORT_SPEAKER);
    portOut(PORT_SPEAKER, kept | 0x03);
    busyLoop(500);
    portOut(PORT_SPEAKER, kept & ~0x03);
    busyLoop(40);
    portOut(PORT_SPEAKER, (kept & ~0x03) | 0x02);
    busyLoop(40);
    portOut(PORT_SPEAKER, kept);
    dosExit(0);
}

// Hooks INT 09h as a hot key test does (interrupts on, the BIOS first, then
// the shift flags through INT 16h) and appends to row 0, at each make code,
// the flags it finds.
void shiftsKeyboard(Regs& regs) {
    enableInterrupts();
    callAsInterrupt(recordAt<LeFar>(programDataSegment(), 0), regs);
    if (portIn(PORT_KEYBOARD_DATA) & 0x80) return;
    Le16& column = recordAt<Le16>(programDataSegment(), 4);
    char flags[4];
    std::snprintf(flags, sizeof flags, "%02X ", biosShiftFlags());
    for (int i = 0; i < 3; i++) pokeByte(VIDEO_COLOUR_SEGMENT, uint16_t((column + i) * 2), uint8_t(flags[i]));
    column = uint16_t(column + 3);
}

void shiftsMain() {
    recordAt<LeFar>(programDataSegment(), 0) = dosGetVector(0x09);
    dosSetVector(0x09, registerCodeHandler(0, "shifts keyboard", shiftsKeyboard));
    dosKeepResident(programParagraphsInUse());
}

SimOptions withTestPrograms() {
    SimOptions options;
    options.setup = [] {
        registerProgram({"wild", wildMain, 1, 1, 1, {}});
        registerProgram({"beeper", beeperMain, 1, 1, 1, {}});
        registerProgram({"shifts", shiftsMain, 1, 1, 1, {}});
    };
    return options;
}

struct EndCase {
    const char* script;
    int exitCode;
    const char* errors;
    const char* output;
};

const EndCase END_CASES[] = {
    {"cursor\nfrobnicate\ncursor\n", 2, "line 2: unknown command 'frobnicate'\n", "cursor 0 0 shape 0607\n"},
    {"text 25 0 x\n", 2, "line 1: bad row '25' (0 to 24)\n", ""},
    {"setcursor 3 x\n", 2, "line 1: bad column 'x' (0 to 79)\n", ""},
    {"cells 0 0\n", 2, "line 1: cells: missing argument\n", ""},
    {"screen now\n", 2, "line 1: screen: too many arguments\n", ""},
    {"text 0 0 caf\xC3\xA9\n", 2, "line 1: a byte above 7Fh in the text: write it as \\xNN\n", ""},
    {"text 24 78 abc\n", 2, "line 1: runs past the end of the screen\n", ""},
    {"mode 1\ncells 24 38 3\n", 2, "line 2: runs past the end of the screen\n", ""},
    {"mode 1\nsetcursor 0 40\n", 2, "line 2: bad column '40' (0 to 39)\n", ""},
    {"key ctrl+F13\n", 2, "line 1: unknown key 'F13'\n", ""},
    {"key ctrl+\n", 2, "line 1: a key missing in 'ctrl+'\n", ""},
    {"key ctrl++a\n", 2, "line 1: a key missing in 'ctrl++a'\n", ""},
    {"type ab\\xE9\n", 2, "line 1: no key types '\\xE9'\n", ""},
    {"prompt yes\n", 2, "line 1: prompt: 'yes' is neither on nor off\n", ""},
    {"disk 0\n", 2, "line 1: no disk call is held\n", ""},
    {"disk 1\ndisk 1\n", 2, "line 2: a disk call is held already\n", ""},
    {"drive 1 /\n", 2, "line 1: bad drive '1' (a letter, A to Z)\n", ""},
    {"drive D /nonexistent-dizerod-folder\n", 2, "line 1: no folder '/nonexistent-dizerod-folder'\n", ""},
    {"cd \\nosuch\n", 2, "line 1: cannot change to '\\nosuch'\n", ""},
    {"run nosuch\n", 2, "line 1: unknown program 'nosuch'\n", ""},
    // An error on a line read while a program waits for a key stops the
    // script as well.
    {"# keys waits\nrun keys\ntype a\nbogus\n", 2, "line 4: unknown command 'bogus'\n", "1E61 a shift 00 tick 0\n"},
    {"run wild\ncursor\nkey a\ncursor\n", 3,
     "line 3: emulator fault: INT 09h through a vector that points at 1234:0000, where no handler is registered\n",
     "[resident]\ncursor 0 0 shape 0607\n"},
    // The script may end anywhere, even while a program waits for a key;
    // what the program wrote so far is there.
    {"run keys\ntype ab\n", 0, "", "1E61 a shift 00 tick 0\n3062 b shift 00 tick 0\n"},
};

TEST(SimScriptRun, EndsWithItsExitCodeAndMessage) {
    for (const EndCase& c : END_CASES) {
        SCOPED_TRACE(c.script);
        ScriptRun run = runScriptText(c.script, withTestPrograms());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, c.output);
    }
}

// A name longer than the host allows: the host cannot even look, and the
// script is told so rather than the simulator breaking off.
TEST(SimScriptRun, ADriveFolderTheHostCannotLookAtIsNoFolder) {
    const std::string folder = "/" + std::string(300, 'a');
    ScriptRun run = runScriptText("drive D " + folder + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors, "line 1: no folder '" + folder + "'\n");
}

TEST(SimScriptRun, SoundListsTheSpeakerEventsSinceTheLastCall) {
    ScriptRun run = runScriptText("sound\nrun beeper\nsound\nsound\n", withTestPrograms());
    EXPECT_EQ(run.output, "(none)\n[exit 0]\ntone 1193 Hz 500 turns\nclick 40 turns\n(none)\n");
}
}  // namespace

// Each make and break code of a chord is handled before the next arrives,
// so a keyboard hook sees the shift keys of a chord still held.
TEST(SimScriptRun, KeysOfAChordArriveOneCodeAtATime) {
    ScriptRun run = runScriptText("run shifts\nkey lshift+F1\nkey ctrl+alt+F7\ntype A\nscreen\n", withTestPrograms());
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "[resident]\n02 02 04 0C 0C 02 02\n" + std::string(24, '\n'));
}
