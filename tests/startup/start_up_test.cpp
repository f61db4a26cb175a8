/*
 * Starts the complete program from an executable file on a booted PC and compares its output, exit
 * code and whether it stays resident. Each start reads its patch block from that file and options
 * are stored back into it, so a later start begins with them. A resident copy lasts as long as its
 * PC, which is why tests of a second start or of removal use one PC for several starts in order,
 * while independent cases each build a new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "startup/options.h"
#include "startup/program_image.h"
#include "startup/self_patch.h"
#include "tests/support/booted_pc.h"
#include "tests/support/startup_run.h"

using namespace platform;
using namespace startup;

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// Printed ahead of any handling of the arguments, so refusals and removals are expected to follow
// it as well.
const std::string BANNER =
    "           Corvane Help System V4.2\r\n"
    "                           Use ? argument for usage\r\n"
    "\r\n";

// The patching text goes between the HDX line and the blank lines. It brings its own line ends in
// front, so leaving it empty, as for a start without options, gives the plain report.
std::string report(const std::string& hotKey, const std::string& patching = "") {
    return "Screen type : AUTO\r\n"
           "Hotkey combo: " +
           hotKey +
           "\r\n"
           "Data file   : \\corvane\\bin\\cvn.hlp\r\n"
           "HDX  file   : \\corvane\\bin\\cvn.hdx" +
           patching +
           "\r\n\r\n\r\n"
           "* Installed *\r\n\r\n";
}

std::string argsText(const Args& args) {
    std::string text;
    for (const std::string& arg : args) text += "[" + arg + "]";
    return text;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A booted PC with dizerod registered and an executable of its own on C:,
// holding the delivered block.
struct DizerodPc : BootedPc {
    // Can use driveC here because the base class is constructed before this member.
    fs::path exe = driveC / "dizerod.exe";
    DizerodPc() {
        registerDizerod();
        auto block = deliveredPatchBlock();
        // The block begins 0x100 bytes after the search start, with zeros on both sides.
        std::vector<uint8_t> file(PATCH_SEARCH_START + 0x100, 0);
        file.insert(file.end(), block.begin(), block.end());
        file.resize(file.size() + 0x100, 0);
        std::ofstream(exe, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // Passes the host path of the executable along, which makes this file the one the block is
    // loaded from and stored to.
    RunResult start(const Args& args) { return runProgram("dizerod", args, exe.string()); }
    std::string patched() const { return "\r\n\r\n\r\n** Patching " + exe.string() + " **  patched OK"; }
};

}  // namespace

TEST(StartUp, ArgumentsGiveTheirOutputAndExitCode) {
    std::string usage;
    {
        // The inner scope ends this PC before the cases build theirs.
        BootedPc pc;
        usage = runStartupCode([](int, char**) { showUsage(); }).result.output;
    }
    const std::string notLoaded = "Can not remove, Program not loaded!\r\n\a";
    struct Case {
        Args args;
        std::string output;  // after the banner
        int exitCode;        // -1: the program stays resident
    } cases[] = {
        {{}, report("Either Shift+F1"), -1},
        {{"-x123"}, usage, 4},
        {{"?"}, usage, 4},
        {{"-sx"}, "\aInvalid S para - A,C or M allowed\r\n", 4},
        {{"-fd:\\data\\myfile.ext", "-hc+"}, "\aInvalid hot key, only A-Z and F1-F10 allowed\r\n", 4},
        {{"-R"}, notLoaded, 2},
        {{"/r"}, notLoaded, 2},
        {{"-Remove"}, notLoaded, 2},
        {{"-twi", "-R", "-x123"}, notLoaded, 2},
        {{"-he+c"}, "", -1},
        {{"-hrlca+f10"}, "", -1},
        {{"-hca"}, "", -1},
    };
    const std::map<std::string, std::string> hotKeys = {{"-he+c", "Either Shift+C"},
                                                        {"-hrlca+f10", "Right Shift+Left Shift+Ctrl+Alt+F10"},
                                                        {"-hca", "Ctrl+Alt+no key "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(argsText(c.args));
        // A copy left resident by one case would change the next: a start would report that it is
        // already loaded, and -R would find something to remove.
        DizerodPc pc;
        RunResult result = pc.start(c.args);
        std::string expected = c.output;
        if (c.args.size() == 1 && hotKeys.count(c.args[0])) expected = report(hotKeys.at(c.args[0]), pc.patched());
        EXPECT_EQ(result.output, BANNER + expected);
        EXPECT_EQ(result.resident, c.exitCode < 0);
        // The value -1 only marks a resident program and is not a code to compare.
        if (c.exitCode >= 0) {
            EXPECT_EQ(result.exitCode, c.exitCode);
        }
    }
}

TEST(StartUp, OptionsAreStoredAndTheNextStartBeginsWithThem) {
    DizerodPc pc;
    RunResult first = pc.start({"-twi", "-bb", "-wy", "-sa", "-hcal+f7", "-fd:\\data\\myfile.ext"});
    EXPECT_EQ(first.output, BANNER +
                                "Screen type : AUTO\r\n"
                                "Hotkey combo: Left Shift+Ctrl+Alt+F7\r\n"
                                "Data file   : d:\\data\\myfile.ext\r\n"
                                "HDX  file   : d:\\data\\myfile.HDX" +
                                pc.patched() + "\r\n\r\n\r\n* Installed *\r\n\r\n");
    EXPECT_TRUE(first.resident);

    // Another PC, the same file.
    DizerodPc next;
    // Overwriting has to be asked for, since the constructor has already written a file there and
    // copy_file would otherwise fail.
    fs::copy_file(pc.exe, next.exe, fs::copy_options::overwrite_existing);
    RunResult second = next.start({});
    // The HDX line is followed directly by the installed message: without options nothing is
    // patched, yet the stored ones are in force.
    EXPECT_NE(second.output.find("Hotkey combo: Left Shift+Ctrl+Alt+F7\r\n"
                                 "Data file   : d:\\data\\myfile.ext\r\n"
                                 "HDX  file   : d:\\data\\myfile.HDX\r\n\r\n\r\n* Installed *"),
              std::string::npos)
        << second.output;
}

TEST(StartUp, ASecondStartReportsAndStoresButDoesNotInstallAgain) {
    DizerodPc pc;
    EXPECT_TRUE(pc.start({}).resident);
    // Read after the first start, so that only the second start can account for a difference.
    std::vector<uint8_t> before = readBytes(pc.exe);

    RunResult again = pc.start({"-he+c"});
    EXPECT_EQ(again.output, BANNER + report("Either Shift+C", pc.patched()) + "\aFailed to install - already loaded");
    EXPECT_FALSE(again.resident);
    // Being loaded already is reported with a bell but still ends with code 0.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(readBytes(pc.exe), before) << "the options were not stored";

    RunResult removal = pc.start({"-R"});
    EXPECT_EQ(removal.output, BANNER + "Program removed\r\n");
    EXPECT_EQ(removal.exitCode, 0);
    // Code 2 means not loaded, which shows that the removal before it really took the program out.
    EXPECT_EQ(pc.start({"-R"}).exitCode, 2);
}

TEST(StartUp, RemovalIsRefusedUnderAProgramHookedAbove) {
    DizerodPc pc;
    ASSERT_TRUE(pc.start({}).resident);
    ProgramImage above;
    above.name = "above";
    above.entry = [] {
        // Captured by value in the handler, which goes on running after this entry code has ended.
        FarPtr previous = dosGetVector(0x09);
        dosSetVector(0x09, registerCodeHandler(0x0010, "hook above",
                                               [previous](Regs& regs) { callAsInterrupt(previous, regs); }));
        dosKeepResident(programParagraphsInUse());
    };
    registerProgram(std::move(above));
    ASSERT_TRUE(runProgram("above", {}).resident);

    RunResult removal = pc.start({"-R"});
    EXPECT_EQ(removal.output, BANNER + "Can not remove, Another program loaded above\r\n\a");
    // Code 3 tells this refusal apart from code 2, where no copy is loaded.
    EXPECT_EQ(removal.exitCode, 3);
}

TEST(StartUp, ClearsAllButTheLastRowAndWritesFromTheTop) {
    DizerodPc pc;
    // Fills the 25 rows of 80 cells. A cell is a word with the character in the low byte and the
    // attribute, here 0x1E, in the high byte, so a row takes 160 bytes.
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++)
            pokeWord(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2), 0x1E00 | 'x');
    pc.start({"-x123"});
    std::vector<std::string> rows = screenRows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "           Corvane Help System V4.2");
    EXPECT_EQ(rows[23], "");
    EXPECT_EQ(rows[24], std::string(80, 'x'));
    // Offset 23 * 160 + 1 = 3681 is the attribute byte of the first cell in row 23. The value 0x07
    // shows that clearing resets the colours too, not just the characters.
    EXPECT_EQ(peekByte(VIDEO_COLOUR_SEGMENT, 23 * 160 + 1), 0x07);
}
