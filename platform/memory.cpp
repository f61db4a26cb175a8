/*
 * Turns segment:offset pairs into places in the current machine's memory and reads or writes
 * there. Everything goes through memoryAt, which checks the whole span before giving out a
 * pointer; words are built from its bytes, and dwords and far pointers from two words. Such a
 * pointer refers to the machine that was current at the call.
 */
#include "platform/memory.h"

#include <cstdio>

#include "platform/addresses.h"
#include "platform/fault.h"
#include "platform/machine.h"

namespace platform {

uint8_t* memoryAt(uint16_t segment, uint16_t offset, uint32_t length) {
    // A segment counts 16-byte paragraphs: 1234:0010 is 12340h + 10h = 12350h.
    uint32_t linear = (uint32_t(segment) << 4) + offset;
    if (linear + length > MEMORY_SIZE) {
        char where[64];
        std::snprintf(where, sizeof where, "access of %u bytes at %04X:%04X beyond memory", length, segment, offset);
        emulatorFault(where);
    }
    return machine().memory.data() + linear;
}

uint8_t peekByte(uint16_t segment, uint16_t offset) { return *memoryAt(segment, offset); }
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) { *memoryAt(segment, offset) = value; }

uint16_t peekWord(uint16_t segment, uint16_t offset) {
    const uint8_t* p = memoryAt(segment, offset, 2);
    return uint16_t(p[0] | (p[1] << 8));
}

void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    uint8_t* p = memoryAt(segment, offset, 2);
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

uint32_t peekDword(uint16_t segment, uint16_t offset) {
    // The high word's offset wraps within the segment: at offset FFFEh it comes from offset 0.
    return peekWord(segment, offset) | uint32_t(peekWord(segment, uint16_t(offset + 2))) << 16;
}

void pokeDword(uint16_t segment, uint16_t offset, uint32_t value) {
    pokeWord(segment, offset, uint16_t(value));
    pokeWord(segment, uint16_t(offset + 2), uint16_t(value >> 16));
}

FarPtr peekFar(uint16_t segment, uint16_t offset) {
    // A far pointer is stored offset first, then segment, as in the vector table.
    return {peekWord(segment, offset), peekWord(segment, uint16_t(offset + 2))};
}

void pokeFar(uint16_t segment, uint16_t offset, FarPtr value) {
    pokeWord(segment, offset, value.offset);
    pokeWord(segment, uint16_t(offset + 2), value.segment);
}

void copyToMemory(uint16_t segment, uint16_t offset, const void* source, uint32_t length) {
    // A zero length returns before the range check, so the address and source are not looked at.
    if (length) std::memcpy(memoryAt(segment, offset, length), source, length);
}

void copyFromMemory(void* target, uint16_t segment, uint16_t offset, uint32_t length) {
    if (length) std::memcpy(target, memoryAt(segment, offset, length), length);
}

std::string peekString(uint16_t segment, uint16_t offset, uint32_t maxLength) {
    std::string s;
    for (uint32_t i = 0; i < maxLength; i++) {
        // Each byte is checked by itself, so a string that ends just below the top of memory is
        // read without a fault even when maxLength reaches beyond it.
        char c = char(peekByte(segment, uint16_t(offset + i)));
        if (!c) break;
        s += c;
    }
    return s;
}

}  // namespace platform
