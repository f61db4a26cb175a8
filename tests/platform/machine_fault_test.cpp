// Faults of the emulator stop the run with what went wrong and where.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/intercept.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "tests/support/booted_pc.h"
#include "tests/support/dos_calls.h"
#include "tests/support/host_files.h"

using namespace platform;

namespace {
struct FaultCase {
    const char* name;
    std::function<void()> run;
    // Pieces that must each occur somewhere in the fault's text, in whatever order.
    std::vector<std::string> mentions;
};

TEST(MachineFault, SaysWhatAndWhere) {
    const FaultCase cases[] = {
        {"a vector pointing at nothing",
         [] {
             // A FarPtr is written offset first, while the message prints segment first, hence
             // 1234:0000.
             writeVector(0x61, {0x0000, 0x1234});
             Regs regs;
             raiseInterrupt(0x61, regs);
         },
         {"INT 61h", "1234:0000", "no handler"}},
        {"a call of a previous handler that is not there",
         [] {
             Regs regs;
             callAsInterrupt({0x0010, 0x2000}, regs);
         },
         {"2000:0010", "no handler"}},
        {"an access past the end of memory",
         [] {
             // FFFF:FFF0 is linear address 0x10FFE0. 256 bytes from there end at 0x1100E0, above
             // 0x10FFEF, the highest address a segment and offset can form.
             uint8_t bytes[0x100] = {};
             copyToMemory(0xFFFF, 0xFFF0, bytes, sizeof bytes);
         },
         {"256 bytes", "FFFF:FFF0", "beyond memory"}},
        {"heap memory with no program running", [] { allocateFromHeap(16); }, {"no program", "0541"}},
        {"an intercept with no program running",
         [] {
             interceptVector(
                 0x28, [](Regs&) { return InterceptResult::PassOn; }, 128);
         },
         {"no program", "0541"}},
        {"a handler outside its program's code",
         [] { runAsProgram([] { registerCodeHandler(0x0100, "stray", [](Regs&) {}); }); },
         {"stray", ":0100", "beyond its program's code segment"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a PC of its own, so a vector changed by one cannot affect the next.
        BootedPc pc;
        try {
            c.run();
            // Reached only when the case returned normally. An exception of another type is not
            // caught below and fails the test by itself.
            ADD_FAILURE() << "no fault";
        } catch (const EmulatorFault& fault) {
            std::string what = fault.what();
            // A result of 0 from rfind with start 0 means that the text begins with the prefix.
            EXPECT_EQ(what.rfind("emulator fault: ", 0), 0u) << what;
            for (const std::string& mention : c.mentions) EXPECT_NE(what.find(mention), std::string::npos) << what;
        }
    }
}
}  // namespace
