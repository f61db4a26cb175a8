// A later copy finds the resident one, refuses to remove it from under a
// program hooked above it, and otherwise puts the vectors back and frees its
// memory.
#include <gtest/gtest.h>

#include "platform/addresses.h"
#include "platform/dos.h"
#include "resident/removal.h"
#include "tests/support/resident_pc.h"

using namespace platform;

namespace {

std::vector<FarPtr> keptVectors() {
    std::vector<FarPtr> vectors;
    for (uint8_t n : KERNEL_VECTORS) vectors.push_back(readVector(n));
    return vectors;
}

// Blocks of the chain owned by `psp`.
int blocksOwnedBy(uint16_t psp) {
    int owned = 0;
    uint16_t control = uint16_t(peekWord(0, IVT_INT2E_SEGMENT_WORD) - 1);
    for (;;) {
        if (peekWord(control, 1) == psp) owned++;
        if (peekByte(control, 0) != 'M') return owned;
        control = uint16_t(control + 1 + peekWord(control, 3));
    }
}

// A program that hooks INT `number` and stays resident.
void installHookAbove(uint8_t number) {
    ProgramImage image;
    image.name = "ABOVE";
    image.entry = [number] {
        FarPtr previous = dosGetVector(number);
        dosSetVector(number, registerCodeHandler(0x0010, "hook above",
                                                 [previous](Regs& regs) { callAsInterrupt(previous, regs); }));
        dosKeepResident(programParagraphsInUse());
    };
    registerProgram(image);
    ASSERT_TRUE(runProgram("ABOVE", {}).resident);
}

// The screen while the hot key's pop-up waits for its first key; Esc then
// closes it.
std::string screenDuringHotKey(ResidentPc& tsr) {
    tsr.key("lshift+F1");
    tsr.tick();
    std::string during;
    tsr.step([&] { during = ResidentPc::screenText(); });
    tsr.key("Esc");
    tsr.play();
    return during;
}

TEST(Removal, NothingLoaded) {
    ResidentPc tsr;
    std::vector<FarPtr> before = keptVectors();
    EXPECT_EQ(tsr.remove().exitCode, NOT_LOADED);
    EXPECT_EQ(keptVectors(), before);
}

TEST(Removal, PutsVectorsBackFreesMemoryAndAllowsANewInstall) {
    ResidentPc tsr;
    std::vector<FarPtr> before = keptVectors();
    ASSERT_TRUE(tsr.install().resident);
    EXPECT_EQ(tsr.install().exitCode, 1);  // already loaded
    uint16_t psp = tsr.kernel().residentPsp;
    uint16_t resident = tsr.residentSegment();
    EXPECT_EQ(blocksOwnedBy(psp), 2);  // the program and its environment

    EXPECT_EQ(tsr.remove().exitCode, REMOVED);
    EXPECT_EQ(keptVectors(), before);
    EXPECT_EQ(blocksOwnedBy(psp), 0);
    EXPECT_EQ(peekByte(resident, 0), 0x00);  // no scan finds it again
    EXPECT_EQ(tsr.remove().exitCode, NOT_LOADED);

    ASSERT_TRUE(tsr.install().resident);
    std::string during = screenDuringHotKey(tsr);
    EXPECT_TRUE(windowShows(during, "PRINTF 02")) << during;
}

TEST(Removal, RefusedUnderAProgramHookedAbove) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    installHookAbove(0x09);
    std::vector<FarPtr> before = keptVectors();
    EXPECT_EQ(tsr.remove().exitCode, LOADED_ABOVE);
    EXPECT_EQ(keptVectors(), before);

    std::string during = screenDuringHotKey(tsr);
    EXPECT_TRUE(windowShows(during, "PRINTF 02")) << during;
}

TEST(Removal, AHookOnDosAloneDoesNotStopIt) {
    ResidentPc tsr;
    std::vector<FarPtr> before = keptVectors();
    ASSERT_TRUE(tsr.install().resident);
    installHookAbove(0x21);
    EXPECT_EQ(tsr.remove().exitCode, REMOVED);
    EXPECT_EQ(keptVectors(), before);
}

TEST(Removal, LastBlockOfTheChainIsLeftAlone) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    uint16_t psp = tsr.kernel().residentPsp;
    // Split the free memory at the end of the chain: a free block the
    // removing program loads into, then a last block owned by the resident copy.
    uint16_t control = uint16_t(peekWord(0, IVT_INT2E_SEGMENT_WORD) - 1);
    while (peekByte(control, 0) == 'M') control = uint16_t(control + 1 + peekWord(control, 3));
    ASSERT_EQ(peekByte(control, 0), 'Z');
    uint16_t freeSize = uint16_t(peekWord(control, 3) - 2);
    pokeByte(control, 0, 'M');
    pokeWord(control, 3, freeSize);
    uint16_t last = uint16_t(control + 1 + freeSize);
    pokeByte(last, 0, 'Z');
    pokeWord(last, 1, psp);
    pokeWord(last, 3, 1);

    EXPECT_EQ(tsr.remove().exitCode, REMOVED);
    EXPECT_EQ(blocksOwnedBy(psp), 1);
    EXPECT_EQ(peekWord(last, 1), psp);
}

}  // namespace
