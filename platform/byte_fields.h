// Little-endian 16- and 32-bit fields inside byte-exact records, built from
// bytes, never from the host's byte order. Header only and free of the
// machine, so the help file formats use them too.
#pragma once
#include <cstdint>

namespace platform {

// A little-endian 16- or 32-bit field inside a byte-exact record.
struct Le16 {
    uint8_t b[2];
    operator uint16_t() const { return uint16_t(b[0] | (b[1] << 8)); }
    Le16& operator=(uint16_t v) {
        b[0] = uint8_t(v);
        b[1] = uint8_t(v >> 8);
        return *this;
    }
};
struct Le32 {
    uint8_t b[4];
    operator uint32_t() const {
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    Le32& operator=(uint32_t v) {
        for (int i = 0; i < 4; i++) b[i] = uint8_t(v >> (8 * i));
        return *this;
    }
};
static_assert(sizeof(Le16) == 2 && sizeof(Le32) == 4);

}  // namespace platform
