/*
 * Runs the option parser as a small program on a booted PC, one argument list at a time. For
 * accepted arguments the whole patch block left in memory is compared with the start block after
 * the case's own edits, so a stray write to another field fails too. For refused ones the printed
 * text and exit code 4 are compared, and the block must be absent, because it is captured only
 * when the parser returns. Both sides begin from startBlock(), which must stay the same for the
 * two.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "startup/options.h"
#include "tests/startup/startup_run.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace startup;

namespace {

using Args = std::vector<std::string>;

// The block the options start from: the delivered one with the fields the
// options set changed, so that every write shows.
std::vector<uint8_t> startBlock() {
    return deliveredWith([](PatchBlock& b) {
        // Each start value differs from what the options under test write: 0x5A becomes 0x57 with
        // -tw and 0x0A with -bn, and the frame style 0 becomes 3 with -w. The mono screen shows
        // both -sa and -sc, while -sc followed by -sm must lead back to it.
        b.textColour = 0x5A;
        b.frameStyle = 0;
        b.screenSegment = SCREEN_MONO;
    });
}

// Zeroes the whole field first, so nothing of a longer earlier name is left behind the new one.
// The copy has no length check: the name must fit the 64 bytes, and only up to 63 characters leave
// a terminating zero.
void setName(char (&field)[64], const std::string& name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), name.size());
}

std::string argsText(const Args& args) {
    std::string text;
    // Brackets keep the argument boundaries visible in a failure trace: -sc and -sm give
    // [-sc][-sm].
    for (const std::string& arg : args) text += "[" + arg + "]";
    return text;
}

StartupRun parse(const Args& args) {
    return runStartupCode([](int argc, char** argv) { parseOptions(argc, argv); }, args, "", startBlock());
}

// The length sits just under the limits. With .ext it makes 60 characters, the longest name
// accepted. With abc it makes 59, and the added .HDX brings the second name to 63, which leaves
// one byte of the field for the final zero.
const std::string NAME_56 = std::string(20, 'a') + "\\" + std::string(35, 'b');  // 56 characters

}  // namespace

// Colour options replace one hex digit of the attribute: from 0x5A, -tw gives 0x57 and i adds 8
// for 0x5F, while yellow is 0xE with or without i. Hot key letters are combined bit by bit: c 4, a
// 8 and l 2 make 0x0E. A lone f after the plus is the letter, f105 is read as F10. For the HDX
// name, a dot among the last four characters starts the part that is replaced, so a.b\c gives
// a.HDX but help.text gives help.text.HDX.
TEST(Options, AcceptedArgumentsLeaveTheirFields) {
    struct Case {
        Args args;
        std::function<void(PatchBlock&)> expect;  // applied to the start block
    } cases[] = {
        {{"-tw"}, [](PatchBlock& b) { b.textColour = 0x57; }},
        {{"-twi"}, [](PatchBlock& b) { b.textColour = 0x5F; }},
        {{"-ty"}, [](PatchBlock& b) { b.textColour = 0x5E; }},
        {{"-tyi"}, [](PatchBlock& b) { b.textColour = 0x5E; }},
        {{"-t:ri"}, [](PatchBlock& b) { b.textColour = 0x5C; }},
        {{"-tbx"}, [](PatchBlock& b) { b.textColour = 0x51; }},
        {{"-TW"}, [](PatchBlock& b) { b.textColour = 0x57; }},
        {{"/tw"}, [](PatchBlock& b) { b.textColour = 0x57; }},
        {{"\\tw"}, [](PatchBlock& b) { b.textColour = 0x57; }},
        {{"-bn"}, [](PatchBlock& b) { b.textColour = 0x0A; }},
        {{"-B:C"}, [](PatchBlock& b) { b.textColour = 0x3A; }},
        {{"-twi", "-bw"}, [](PatchBlock& b) { b.textColour = 0x7F; }},
        {{"-bw", "-twi"}, [](PatchBlock& b) { b.textColour = 0x7F; }},
        {{"-hcal+f7"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x0E; b.hotKey.scanCode = 0x41; }},
        {{"-he+c"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x11; b.hotKey.scanCode = 0x2E; }},
        {{"-hE+Cx"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x11; b.hotKey.scanCode = 0x2E; }},
        {{"-h:c:a"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x0C; b.hotKey.scanCode = 0; }},
        {{"-h:"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0; b.hotKey.scanCode = 0; }},
        {{"-hrlca+f10"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x0F; b.hotKey.scanCode = 0x44; }},
        {{"-hel+q"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x13; b.hotKey.scanCode = 0x10; }},
        {{"-hr+m"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x01; b.hotKey.scanCode = 0x32; }},
        {{"-ha+l"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x08; b.hotKey.scanCode = 0x26; }},
        {{"-he+f"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x11; b.hotKey.scanCode = 0x21; }},
        {{"-he+f1"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x11; b.hotKey.scanCode = 0x3B; }},
        {{"-he+f01"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x11; b.hotKey.scanCode = 0x3B; }},
        {{"-he+f105"}, [](PatchBlock& b) { b.hotKey.shiftMask = 0x11; b.hotKey.scanCode = 0x44; }},
        {{"-sample"}, [](PatchBlock& b) { b.screenSegment = SCREEN_AUTO; }},
        {{"-S:C"}, [](PatchBlock& b) { b.screenSegment = SCREEN_COLOUR; }},
        {{"-sc", "-sm"}, [](PatchBlock&) {}},
        {{"-wyellow"}, [](PatchBlock& b) { b.windowColour = 0x6F; b.frameStyle = 3; }},
        {{"-w:r"}, [](PatchBlock& b) { b.windowColour = 0x4F; b.frameStyle = 3; }},
        {{"-fd:\\data\\myfile.ext"},
         [](PatchBlock& b) { setName(b.helpFile, "d:\\data\\myfile.ext"); setName(b.hdxFile, "d:\\data\\myfile.HDX"); }},
        {{"-fhelp"}, [](PatchBlock& b) { setName(b.helpFile, "help"); setName(b.hdxFile, "help.HDX"); }},
        {{"-fhelp.text"}, [](PatchBlock& b) { setName(b.helpFile, "help.text"); setName(b.hdxFile, "help.text.HDX"); }},
        {{"-fa.b\\c"}, [](PatchBlock& b) { setName(b.helpFile, "a.b\\c"); setName(b.hdxFile, "a.HDX"); }},
        {{"-f.x"}, [](PatchBlock& b) { setName(b.helpFile, ".x"); setName(b.hdxFile, ".HDX"); }},
        {{"-F:"}, [](PatchBlock& b) { setName(b.helpFile, ""); setName(b.hdxFile, ".HDX"); }},
        {{"-f" + NAME_56 + ".ext"},
         [](PatchBlock& b) { setName(b.helpFile, NAME_56 + ".ext"); setName(b.hdxFile, NAME_56 + ".HDX"); }},
        {{"-f" + NAME_56 + "abc"},
         [](PatchBlock& b) { setName(b.helpFile, NAME_56 + "abc"); setName(b.hdxFile, NAME_56 + "abc.HDX"); }},
        {{"-f" + NAME_56 + ".ext", "-fab"}, [](PatchBlock& b) { setName(b.helpFile, "ab"); setName(b.hdxFile, "ab.HDX"); }},
        {{"-twi", "-bb", "-wy", "-sa", "-hcal+f7", "-fd:\\data\\myfile.ext"},
         [](PatchBlock& b) {
             // Two options share this byte: -twi turns 0x5A into 0x5F, then -bb changes the high
             // digit and gives 0x1F.
             b.textColour = 0x1F;
             b.windowColour = 0x6F;
             b.frameStyle = 3;
             b.screenSegment = SCREEN_AUTO;
             b.hotKey.shiftMask = 0x0E;
             b.hotKey.scanCode = 0x41;
             setName(b.helpFile, "d:\\data\\myfile.ext");
             setName(b.hdxFile, "d:\\data\\myfile.HDX");
         }},
    };
    BootedPc pc;
    for (const Case& c : cases) {
        SCOPED_TRACE(argsText(c.args));
        // One PC serves all cases, yet no option carries over, since each run gets a new start
        // block as its initial data.
        StartupRun run = parse(c.args);
        EXPECT_EQ(run.result.output, "");
        std::vector<uint8_t> expected = startBlock();
        // The struct is laid over the vector, so the case's edits land directly in the bytes
        // compared below.
        PatchBlock& block = *reinterpret_cast<PatchBlock*>(expected.data());
        c.expect(block);
        // Compares every byte of the block. If the parser had ended the program, run.block would
        // be empty and differ here.
        EXPECT_EQ(run.block, expected);
    }
}

// Parsing stops at the first bad argument: -sx before -x123 prints only the S message, and a valid
// -tw before -q still ends in the usage text. Messages are compared byte for byte, with bell and
// line ends.
TEST(Options, RefusedArgumentsPrintTheirMessageAndEndWithCodeFour) {
    BootedPc pc;
    // Taken from showUsage itself, so the cases check that the usage text appears, not how it is
    // worded.
    std::string usage = runStartupCode([](int, char**) { showUsage(); }).result.output;
    struct Case {
        Args args;
        std::string output;
    } cases[] = {
        {{"-sx"}, "\aInvalid S para - A,C or M allowed\r\n"},
        {{"-s:"}, "\aInvalid S para - A,C or M allowed\r\n"},
        {{"-hcx"}, "\aInvalid -H para ELRCA allowed\r\n"},
        {{"-h1+a"}, "\aInvalid -H para ELRCA allowed\r\n"},
        {{"-hc+"}, "\aInvalid hot key, only A-Z and F1-F10 allowed\r\n"},
        {{"-hc+1"}, "\aInvalid hot key, only A-Z and F1-F10 allowed\r\n"},
        {{"-he+fx"}, "\aInvalid Function key in -H para.\r\n"},
        {{"-he+f1x"}, "\aInvalid Function key in -H para\r\n"},
        {{"-he+f0"}, "\aInvalid F value only F1-F10 allowed\r\n"},
        {{"-he+f11"}, "\aInvalid F value only F1-F10 allowed\r\n"},
        {{"-wx"}, "\aInvalid colour code RGYBMCW only, allowed\r\n"},
        {{"-wn"}, "\aInvalid colour code RGYBMCW only, allowed\r\n"},
        {{"-t:"}, "\aInvalid text colour code RGYBMCW only, allowed\r\n"},
        {{"-tn"}, "\aInvalid text colour code RGYBMCW only, allowed\r\n"},
        {{"-bx"}, "\aInvalid background colour code RGYBMCW or N for none, only, allowed\r\n"},
        {{"-f" + NAME_56 + "a.ext"}, "\aInvalid File name, too long! (60 max)"},
        // Sixty characters without an extension: the HDX name would not fit.
        {{"-f" + NAME_56 + "abcd"}, "\aInvalid File name, too long! (60 max)"},
        {{"-sx", "-x123"}, "\aInvalid S para - A,C or M allowed\r\n"},
        {{"-t"}, usage},
        {{"-?"}, usage},
        {{"?"}, usage},
        {{"/?"}, usage},
        {{"-x123"}, usage},
        {{"tw"}, usage},
        {{"--tw"}, usage},
        {{"-tw", "-q"}, usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(argsText(c.args));
        StartupRun run = parse(c.args);
        EXPECT_EQ(run.result.output, c.output);
        EXPECT_EQ(run.result.exitCode, 4);
        // The block is copied out only after the code returns, so a filled one means that parsing
        // went on after a refusal.
        EXPECT_TRUE(run.block.empty()) << "parseOptions returned";
    }
}
