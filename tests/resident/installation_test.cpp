// Installation: which copies below count as resident, and an installation
// that cannot go resident leaves no vector pointing into it.
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "resident_pc.h"

using namespace platform;

namespace {

std::vector<FarPtr> keptVectors() {
    std::vector<FarPtr> vectors;
    for (uint8_t n : {0x08, 0x09, 0x13, 0x28}) vectors.push_back(readVector(n));
    return vectors;
}

TEST(Installation, OnlyACopyMarkedByItsOwnScanCountsAsResident) {
    struct ImageCase {
        const char* name;
        uint8_t firstByte;  // of the signature in a copy of the block lying below
        int exitCode;
    };
    const ImageCase cases[] = {
        {"a stored image, first character unchanged", uint8_t(PATCH_SIGNATURE[0]), -1},
        {"a copy marked by removal", 0x00, -1},
        {"a copy that has run the scan", 0x01, 1},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResidentPc tsr;
        // A resident program whose data segment starts with the block.
        ProgramImage image;
        image.name = "IMAGE";
        image.initialData = [&](const ExecutableReader&) {
            std::vector<uint8_t> data = patchBlockData(tsr.patch);
            data[0] = c.firstByte;
            return data;
        };
        image.entry = [] { dosKeepResident(programParagraphsInUse()); };
        registerProgram(image);
        ASSERT_TRUE(runProgram("IMAGE", {}).resident);

        std::vector<FarPtr> before = keptVectors();
        RunResult run = tsr.install();
        if (c.exitCode < 0) {
            EXPECT_TRUE(run.resident);
            EXPECT_NE(keptVectors(), before);
        } else {
            EXPECT_FALSE(run.resident);
            EXPECT_EQ(run.exitCode, c.exitCode);
            EXPECT_EQ(keptVectors(), before);
        }
    }
}

TEST(Installation, RefusedKeepResidentPutsEveryVectorBack) {
    ResidentPc tsr;
    // A DOS that refuses to keep a program resident.
    ProgramImage refuser;
    refuser.name = "REFUSER";
    refuser.entry = [] {
        FarPtr dosEntry = dosGetVector(0x21);
        pokeFar(programDataSegment(), 0, dosEntry);
        dosSetVector(0x21, registerCodeHandler(0x0010, "refusing keep resident", [](Regs& regs) {
                         if (regs.ah() == 0x31) {
                             regs.ax = 8;
                             regs.setCarry(true);
                             return;
                         }
                         callAsInterrupt(peekFar(programDataSegment(), 0), regs);
                     }));
        Regs keep;
        keep.setAh(0x31);
        keep.dx = programParagraphsInUse();
        callAsInterrupt(dosEntry, keep);  // past its own refusal
    };
    registerProgram(refuser);
    ASSERT_TRUE(runProgram("REFUSER", {}).resident);

    std::vector<FarPtr> before = keptVectors();
    RunResult run = tsr.install();
    EXPECT_FALSE(run.resident);
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_EQ(keptVectors(), before);
    // The ended program's memory is gone: ticks, keys and idle calls must
    // not reach into it.
    tsr.keys({"lshift", "F1"});
    tsr.tick();
    tsr.play();
    dosIdleCall();
}

}  // namespace
