// Reads and writes of the emulated address space by segment and offset.
// Multi-byte values are built from bytes, little-endian, never from the
// host's byte order.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/byte_fields.h"
#include "platform/registers.h"

namespace platform {

uint8_t* memoryAt(uint16_t segment, uint16_t offset, uint32_t length = 1);
uint8_t peekByte(uint16_t segment, uint16_t offset);
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peekWord(uint16_t segment, uint16_t offset);
void pokeWord(uint16_t segment, uint16_t offset, uint16_t value);
uint32_t peekDword(uint16_t segment, uint16_t offset);
void pokeDword(uint16_t segment, uint16_t offset, uint32_t value);
FarPtr peekFar(uint16_t segment, uint16_t offset);
void pokeFar(uint16_t segment, uint16_t offset, FarPtr value);
void copyToMemory(uint16_t segment, uint16_t offset, const void* source, uint32_t length);
void copyFromMemory(void* target, uint16_t segment, uint16_t offset, uint32_t length);
// A zero-terminated string at segment:offset, at most maxLength bytes.
std::string peekString(uint16_t segment, uint16_t offset, uint32_t maxLength = 256);

struct LeFar {
    Le16 offset;
    Le16 segment;
    operator FarPtr() const { return {offset, segment}; }
    LeFar& operator=(FarPtr p) {
        offset = p.offset;
        segment = p.segment;
        return *this;
    }
};
static_assert(sizeof(LeFar) == 4);

// A byte-exact record (bytes and Le fields only) overlaid on emulated memory.
template <class T>
T& recordAt(uint16_t segment, uint16_t offset) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) == 1, "records in emulated memory are byte-exact");
    return *reinterpret_cast<T*>(memoryAt(segment, offset, sizeof(T)));
}

}  // namespace platform
