// The register block that travels with every interrupt and far call.
#pragma once
#include <cstdint>

namespace platform {

struct FarPtr {
    uint16_t offset = 0;
    uint16_t segment = 0;
    // The sum is not wrapped at 1 MB: FFFF:0010 gives 100000h. Different pairs can reach the same
    // byte, as B800:0010 and B801:0000 both give B8010h, yet the comparison below takes both
    // halves and calls those two unequal.
    uint32_t linear() const { return (uint32_t(segment) << 4) + offset; }
    bool operator==(const FarPtr&) const = default;
};

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;
constexpr uint16_t FLAG_INTERRUPT = 0x0200;

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    // A fresh block has interrupts enabled, with carry and zero clear.
    uint16_t flags = FLAG_INTERRUPT;

    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t al() const { return uint8_t(ax); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    // Each of these setters keeps the other half of its register: with ax = 1234h, setAh(0x56)
    // gives 5634h and setAl(0x56) gives 1256h.
    void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void setCh(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void setCl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
    void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }

    bool carry() const { return flags & FLAG_CARRY; }
    bool zero() const { return flags & FLAG_ZERO; }
    // Changes one bit and leaves the others, so the interrupt flag survives when a result is
    // reported in carry or zero.
    void setCarry(bool on) { flags = on ? (flags | FLAG_CARRY) : (flags & ~FLAG_CARRY); }
    void setZero(bool on) { flags = on ? (flags | FLAG_ZERO) : (flags & ~FLAG_ZERO); }
};

}  // namespace platform
