/*
 * Takes a resident copy out of memory from a second, running copy of the same program.
 * removeResident finds it, checks that the four hooked vectors still lead to it before changing
 * anything, then restores them from the copy's own kernel state and frees its memory. The vectors
 * must go back first, or an interrupt could jump into a freed block.
 */
#include "resident/removal.h"

#include "platform/addresses.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "resident/installation.h"
#include "resident/kernel_state.h"

namespace resident {

namespace {
uint16_t residentCodeSegment(uint16_t residentDataSegment) {
    // Both copies have the same distance between code and data. With own data at 0x2100, own code
    // at 0x2000 and resident data at 0x1000, the resident code is at 0x0F00.
    return uint16_t(residentDataSegment - platform::programDataSegment() + platform::programCodeSegment());
}

// Frees every block the resident PSP owns behind the command interpreter's,
// never the last block of the chain.
void freeResidentBlocks(uint16_t residentPsp) {
    uint16_t control = uint16_t(platform::peekWord(platform::IVT_SEGMENT, platform::IVT_INT2E_SEGMENT_WORD) - 1);
    while (platform::peekByte(control, 0) == 'M') {
        uint16_t owner = platform::peekWord(control, 1);
        // Sizes are in paragraphs, so the next control block stands at block + size. It is read
        // before the block is freed.
        uint16_t size = platform::peekWord(control, 3);
        uint16_t block = uint16_t(control + 1);
        if (owner == residentPsp) platform::dosFreeBlock(block);
        control = uint16_t(block + size);
    }
}
}  // namespace

bool vectorIsOurs(uint8_t number, uint16_t residentDataSegment) {
    uint16_t segment = platform::dosGetVector(number).segment;
    return segment == residentCodeSegment(residentDataSegment) || segment == residentDataSegment;
}

int removeResident() {
    uint16_t resident = findResidentCopy();
    if (resident == 0) return NOT_LOADED;

    int foreign = 0;
    for (uint8_t number : {0x08, 0x09, 0x13, 0x28})
        if (!vectorIsOurs(number, resident)) foreign++;
    if (foreign != 0) return LOADED_ABOVE;

    // Without its leading 0x01 the signature no longer matches, so findResidentCopy passes over
    // this copy even while its bytes remain in memory.
    platform::pokeByte(resident, program::PATCH_BLOCK_OFFSET, 0x00);
    const KernelState& state = kernelStateAt(resident);
    platform::FarPtr int08 = state.savedInt08, int09 = state.savedInt09;
    platform::FarPtr int13 = state.savedInt13, int28 = state.savedInt28;
    uint16_t residentPsp = state.residentPsp;

    platform::disableInterrupts();
    platform::writeVector(0x08, int08);
    platform::writeVector(0x09, int09);
    platform::writeVector(0x13, int13);
    platform::writeVector(0x28, int28);
    platform::enableInterrupts();

    freeResidentBlocks(residentPsp);
    return REMOVED;
}

}  // namespace resident
