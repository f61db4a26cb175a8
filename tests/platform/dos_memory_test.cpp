/*
 * Tests how DOS hands out memory by reading the control blocks in the emulated memory itself. A
 * control block takes one paragraph (16 bytes) just before the block it describes and holds a
 * type, M or Z for the last, an owner, 0 when free, and a size in paragraphs. Tests allocate, free
 * and resize, then check the chain those calls leave behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "tests/platform/dos_support.h"
#include "tests/support/booted_pc.h"

using namespace platform;

namespace {
struct Block {
    uint16_t segment;
    char type;
    uint16_t owner;
    uint16_t size;
};

// The chain as a walk from the word at 0000:00BA finds it, from the command
// interpreter's block on.
std::vector<Block> walkFromCommandInterpreter() {
    std::vector<Block> blocks;
    uint16_t control = uint16_t(peekWord(IVT_SEGMENT, IVT_INT2E_SEGMENT_WORD) - 1);
    for (;;) {
        char type = char(peekByte(control, 0));
        // Stops the walk at a damaged chain, which could otherwise run on without end.
        if (type != 'M' && type != 'Z') {
            ADD_FAILURE() << "no control block at " << std::hex << control;
            break;
        }
        Block block{uint16_t(control + 1), type, peekWord(control, 1), peekWord(control, 3)};
        blocks.push_back(block);
        if (type == 'Z') break;
        // A block's end is the next control block: 0541 with size 0100 leads to 0641.
        control = uint16_t(block.segment + block.size);
    }
    return blocks;
}

TEST(DosMemory, BootBuildsTheChainBehindTheCommandInterpreter) {
    BootedPc pc;
    EXPECT_EQ(peekWord(IVT_SEGMENT, IVT_INT2E_SEGMENT_WORD), COMMAND_PSP);
    std::vector<Block> blocks = walkFromCommandInterpreter();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].segment, COMMAND_PSP);
    EXPECT_EQ(blocks[0].owner, COMMAND_PSP);
    EXPECT_EQ(peekWord(COMMAND_PSP, 0x2C), blocks[1].segment);  // its environment
    EXPECT_EQ(blocks[1].owner, COMMAND_PSP);
    EXPECT_EQ(blocks[2].type, 'Z');
    EXPECT_EQ(blocks[2].owner, 0);
    EXPECT_EQ(blocks[2].segment + blocks[2].size, MEMORY_TOP);
    EXPECT_EQ(peekByte(MCB_FIRST, 0), 'M');
    EXPECT_EQ(MCB_FIRST + 1 + peekWord(MCB_FIRST, 3), COMMAND_PSP - 1);
    EXPECT_EQ(dosCurrentPsp(), COMMAND_PSP);
    const HandlerEntry* int2e = handlerAt(readVector(0x2E));
    EXPECT_NE(int2e, nullptr);

    std::vector<std::string> lines = memoryChainLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0501 M 0008 003F SC");
    EXPECT_EQ(lines[1], "0541 M 0541 0100 COMMAND");
}

TEST(DosMemory, AllocateSplitsFreeJoinsAgain) {
    BootedPc pc;
    int a = dosAllocate(0x100);
    int b = dosAllocate(0x200);
    ASSERT_GT(a, 0);
    // 0x100 paragraphs for a, and one more for b's control block.
    EXPECT_EQ(b, a + 0x101);
    EXPECT_EQ(peekWord(uint16_t(a - 1), 1), COMMAND_PSP);
    EXPECT_EQ(dosFreeBlock(uint16_t(a)), 0);
    int c = dosAllocate(0x80);
    EXPECT_EQ(c, a);  // first fit, split off the freed block
    // The split costs a paragraph for the new control block: 0x100 - 0x80 - 1 = 0x7F stay free.
    EXPECT_EQ(peekWord(uint16_t(c + 0x80), 3), 0x100 - 0x80 - 1);
    EXPECT_EQ(dosFreeBlock(uint16_t(c)), 0);
    EXPECT_EQ(dosFreeBlock(uint16_t(b)), 0);
    // 0x80 + 1 + 0x7F + 1 + 0x200 = 0x301: the control blocks between the pieces become usable
    // memory too.
    EXPECT_EQ(dosAllocate(0x301), a);  // the three pieces joined

    EXPECT_EQ(dosFreeBlock(uint16_t(a + 5)), 9);
    Regs tooBig = int21(0x48, [](Regs& r) { r.bx = 0xFFFF; });
    EXPECT_EQ(dosErrorOf(tooBig), 8);
    std::vector<Block> blocks = walkFromCommandInterpreter();
    // A refused request reports the largest free size in BX, here that of the last block.
    EXPECT_EQ(tooBig.bx, blocks.back().size);
}

TEST(DosMemory, ResizeShrinksAndGrowsInPlace) {
    BootedPc pc;
    int a = dosAllocate(0x100);
    int b = dosAllocate(0x100);
    // Keeps b off the free memory at the end, so that freeing b later yields a piece of known
    // size.
    ASSERT_GT(dosAllocate(0x10), b);
    auto resize = [](int segment, uint16_t paragraphs) {
        return int21(0x4A, [&](Regs& r) {
            r.es = uint16_t(segment);
            r.bx = paragraphs;
        });
    };
    EXPECT_FALSE(resize(a, 0x40).carry());
    EXPECT_EQ(peekWord(uint16_t(a - 1), 3), 0x40);
    EXPECT_FALSE(resize(a, 0x100).carry());  // back into the piece it gave up
    Regs blocked = resize(a, 0x101);
    EXPECT_EQ(dosErrorOf(blocked), 8);
    EXPECT_EQ(blocked.bx, 0x100);
    dosFreeBlock(uint16_t(b));
    EXPECT_FALSE(resize(a, 0x180).carry());  // into the freed neighbour
    EXPECT_EQ(peekWord(uint16_t(a - 1), 3), 0x180);
    EXPECT_EQ(peekByte(uint16_t(a + 0x180), 0), 'M');
    // a, b's control block and b made 0x201 paragraphs; 0x180 in use and one new control block
    // leave 0x80.
    EXPECT_EQ(peekWord(uint16_t(a + 0x180), 3), 0x201 - 0x180 - 1);
}

TEST(DosMemory, ABrokenChainIsReported) {
    BootedPc pc;
    pokeByte(uint16_t(COMMAND_PSP - 1), 0, 'X');
    Regs regs = int21(0x48, [](Regs& r) { r.bx = 1; });
    EXPECT_EQ(dosErrorOf(regs), 7);
    EXPECT_EQ(memoryChainLines(), std::vector<std::string>{"memory control block chain destroyed"});
}
}  // namespace
