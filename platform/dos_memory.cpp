/*
 * Hands out, resizes and frees emulated conventional memory as a chain of blocks, each a
 * one-paragraph header followed by the paragraphs it describes. The headers sit in emulated memory
 * and no separate record is kept, so allocating, freeing and resizing first check the whole chain.
 * Owner 0 marks a free block and type 'Z' the last one. Freeing leaves free neighbours apart; a
 * later allocation or growth joins them on its way. Callers pass a block's own segment, one above
 * its header.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos_kernel.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
uint8_t typeOf(uint16_t mcb) { return peekByte(mcb, MCB_TYPE); }
uint16_t ownerOf(uint16_t mcb) { return peekWord(mcb, MCB_OWNER); }
uint16_t sizeOf(uint16_t mcb) { return peekWord(mcb, MCB_SIZE); }
uint16_t nextOf(uint16_t mcb) { return uint16_t(mcb + 1 + sizeOf(mcb)); }

// The zero fill also clears the name field, so a header rewritten by a join or a split carries no
// earlier owner's name.
void writeMcb(uint16_t mcb, uint8_t type, uint16_t owner, uint16_t size) {
    std::fill_n(memoryAt(mcb, 0, 16), 16, 0);
    pokeByte(mcb, MCB_TYPE, type);
    pokeWord(mcb, MCB_OWNER, owner);
    pokeWord(mcb, MCB_SIZE, size);
}

// Whether the chain runs from the first block to a 'Z' block within
// conventional memory.
bool chainIntact() {
    uint16_t mcb = MCB_FIRST;
    for (;;) {
        uint8_t type = typeOf(mcb);
        if (type != 'M' && type != 'Z') return false;
        // Summed in 32 bits: a header at 9000h with size 8000h ends at 11001h, which 16 bits would
        // turn into a plausible 1001h. Each step moves up by at least one paragraph, so a damaged
        // chain cannot loop forever.
        uint32_t next = uint32_t(mcb) + 1 + sizeOf(mcb);
        if (next > MEMORY_TOP) return false;
        if (type == 'Z') return true;
        mcb = uint16_t(next);
    }
}

// Whether `segment` is the start of a block of the chain.
bool isBlock(uint16_t segment) {
    if (!chainIntact()) return false;
    for (uint16_t mcb = MCB_FIRST;; mcb = nextOf(mcb)) {
        if (uint16_t(mcb + 1) == segment) return true;
        if (typeOf(mcb) == 'Z') return false;
    }
}

// Joins the free blocks that follow a free block into it.
void absorbFreeSuccessors(uint16_t mcb) {
    while (typeOf(mcb) == 'M' && ownerOf(mcb) == 0 && ownerOf(nextOf(mcb)) == 0) {
        uint16_t next = nextOf(mcb);
        // The absorbed header becomes usable space too: sizes 4 and 10 make 15. Taking the
        // successor's type carries the 'Z' over when the last block is absorbed.
        writeMcb(mcb, typeOf(next), 0, uint16_t(sizeOf(mcb) + 1 + sizeOf(next)));
    }
}

// Cuts a block down to `paragraphs`, the rest becoming a free block of its own.
void split(uint16_t mcb, uint16_t paragraphs) {
    uint16_t size = sizeOf(mcb);
    if (size <= paragraphs) return;
    uint16_t rest = uint16_t(mcb + 1 + paragraphs);
    // The new header costs a paragraph: cutting 10 to 4 puts it at mcb + 5 with size 5, and
    // cutting 10 to 9 leaves a free block of size 0. The type is copied before this block becomes
    // 'M', or the chain would lose its 'Z'.
    writeMcb(rest, typeOf(mcb), 0, uint16_t(size - paragraphs - 1));
    pokeByte(mcb, MCB_TYPE, 'M');
    pokeWord(mcb, MCB_SIZE, paragraphs);
    absorbFreeSuccessors(rest);
}

// Memory leaving a program: its handlers and what DOS knew of it go too.
void releaseRange(uint16_t segment, uint16_t paragraphs) {
    unregisterHandlers(segment, paragraphs);
    forgetProcessesIn(segment, paragraphs);
}
}  // namespace

void buildMemoryChain(uint16_t dosParagraphs) {
    writeMcb(MCB_FIRST, 'M', MCB_OWNER_DOS, dosParagraphs);
    copyToMemory(MCB_FIRST, MCB_NAME, "SC", 2);
    uint16_t free = uint16_t(MCB_FIRST + 1 + dosParagraphs);
    // This size makes the block end exactly at MEMORY_TOP, the highest end chainIntact accepts.
    writeMcb(free, 'Z', 0, uint16_t(MEMORY_TOP - free - 1));
}

// First fit, with free neighbours joined before the size is tested. On failure `largest` has seen
// every free block; on success it covers just those passed over.
uint16_t allocateBlock(uint16_t paragraphs, uint16_t owner, uint16_t& largest) {
    largest = 0;
    if (!chainIntact()) return 0;
    for (uint16_t mcb = MCB_FIRST;; mcb = nextOf(mcb)) {
        if (ownerOf(mcb) == 0) {
            absorbFreeSuccessors(mcb);
            if (sizeOf(mcb) >= paragraphs) {
                split(mcb, paragraphs);
                pokeWord(mcb, MCB_OWNER, owner);
                return uint16_t(mcb + 1);
            }
            largest = std::max(largest, sizeOf(mcb));
        }
        if (typeOf(mcb) == 'Z') return 0;
    }
}

uint16_t freeBlock(uint16_t segment) {
    // isBlock also answers false for a broken chain, so this test comes first to keep the two
    // errors apart.
    if (!chainIntact()) return DOS_CHAIN_DESTROYED;
    if (!isBlock(segment)) return DOS_INVALID_BLOCK;
    uint16_t mcb = uint16_t(segment - 1);
    // Joining happens when memory is next taken, so a walk of the chain that
    // frees as it goes finds every control block where it was.
    pokeWord(mcb, MCB_OWNER, 0);
    releaseRange(segment, sizeOf(mcb));
    return 0;
}

uint16_t resizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    largest = 0;
    if (!chainIntact()) return DOS_CHAIN_DESTROYED;
    if (!isBlock(segment)) return DOS_INVALID_BLOCK;
    uint16_t mcb = uint16_t(segment - 1);
    uint16_t size = sizeOf(mcb);
    if (paragraphs > size) {
        uint32_t available = size;
        uint16_t next = nextOf(mcb);
        if (typeOf(mcb) == 'M' && ownerOf(next) == 0) {
            absorbFreeSuccessors(next);
            available += 1u + sizeOf(next);
        }
        if (available < paragraphs) {
            largest = uint16_t(available);
            return DOS_INSUFFICIENT_MEMORY;
        }
        pokeByte(mcb, MCB_TYPE, typeOf(next));
        // Growth takes the whole free neighbour and lets split return the excess: size 10 beside a
        // free 5 becomes 16, and a request for 12 leaves a free block of 3.
        pokeWord(mcb, MCB_SIZE, uint16_t(available));
    }
    // Read before split shrinks the block, since the difference is the range to release.
    uint16_t kept = sizeOf(mcb);
    split(mcb, paragraphs);
    if (kept > paragraphs) releaseRange(uint16_t(segment + paragraphs), uint16_t(kept - paragraphs));
    return 0;
}

void freeBlocksOwnedBy(uint16_t owner) {
    if (!chainIntact()) return;
    for (uint16_t mcb = MCB_FIRST;; mcb = nextOf(mcb)) {
        if (ownerOf(mcb) == owner) freeBlock(uint16_t(mcb + 1));
        if (typeOf(mcb) == 'Z') break;
    }
    for (uint16_t mcb = MCB_FIRST; typeOf(mcb) == 'M'; mcb = nextOf(mcb)) absorbFreeSuccessors(mcb);
}

void setBlockName(uint16_t segment, std::string_view name) {
    // A full eight-character name has no terminating zero.
    uint8_t* field = memoryAt(uint16_t(segment - 1), MCB_NAME, 8);
    for (size_t i = 0; i < 8; i++) field[i] = i < name.size() ? uint8_t(std::toupper(uint8_t(name[i]))) : 0;
}

uint16_t blockSize(uint16_t segment) { return sizeOf(uint16_t(segment - 1)); }

std::vector<std::string> memoryChainLines() {
    std::vector<std::string> lines;
    if (!chainIntact()) return {"memory control block chain destroyed"};
    for (uint16_t mcb = MCB_FIRST;; mcb = nextOf(mcb)) {
        char line[48];
        std::snprintf(line, sizeof line, "%04X %c %04X %04X", mcb + 1, typeOf(mcb), ownerOf(mcb), sizeOf(mcb));
        std::string text = line;
        // freeBlock clears the owner but not the name, so a free block's old name is left out
        // here.
        std::string name = ownerOf(mcb) ? peekString(mcb, MCB_NAME, 8) : "";
        if (!name.empty()) text += " " + name;
        lines.push_back(text);
        if (typeOf(mcb) == 'Z') break;
    }
    return lines;
}

void serveAllocate(Regs& regs) {
    // allocateBlock returns 0 for a broken chain as well as for a lack of memory.
    if (!chainIntact()) return dosFail(regs, DOS_CHAIN_DESTROYED);
    uint16_t largest = 0;
    uint16_t segment = allocateBlock(regs.bx, currentPsp(), largest);
    if (segment == 0) {
        regs.bx = largest;
        return dosFail(regs, DOS_INSUFFICIENT_MEMORY);
    }
    regs.ax = segment;
    dosSucceed(regs);
}

void serveFree(Regs& regs) {
    uint16_t error = freeBlock(regs.es);
    if (error) return dosFail(regs, error);
    dosSucceed(regs);
}

void serveResize(Regs& regs) {
    uint16_t largest = 0;
    uint16_t error = resizeBlock(regs.es, regs.bx, largest);
    if (error) {
        if (error == DOS_INSUFFICIENT_MEMORY) regs.bx = largest;
        return dosFail(regs, error);
    }
    dosSucceed(regs);
}

}  // namespace platform
