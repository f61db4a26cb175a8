// Takes a fuzz input apart: bytes and numbers from its front, the rest as a
// whole. An input that runs out gives zeros, so every input is a valid one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FuzzInput {
    const uint8_t* data;
    size_t size;

    uint8_t byte() {
        if (size == 0) return 0;
        size--;
        return *data++;
    }
    uint16_t word() {
        uint16_t low = byte();
        return uint16_t(low | byte() << 8);
    }
    std::string bytes(size_t count) {
        if (count > size) count = size;
        std::string taken(reinterpret_cast<const char*>(data), count);
        data += count;
        size -= count;
        return taken;
    }
    std::string rest() { return bytes(size); }
};
