// Letter keys and their keyboard scan codes, by the row order of
// KEY_LETTER_TABLE: Q to P from 0x10, A to L from 0x1E, Z to M from 0x2C.
#pragma once
#include <cstdint>
#include <string_view>

#include "program/patch_block.h"

namespace startup {

constexpr uint16_t FUNCTION_KEY_BASE = 0x3A;  // F1 is 0x3B, F10 0x44

// The scan code of an upper-case letter, or 0 when `letter` is none.
constexpr uint16_t scanCodeOfLetter(char letter) {
    size_t k = std::string_view(program::KEY_LETTER_TABLE).find(letter);
    if (letter == '\0' || k == std::string_view::npos) return 0;
    if (k < 10) return uint16_t(0x10 + k);
    if (k < 19) return uint16_t(0x14 + k);
    return uint16_t(0x19 + k);
}

// The letter of a letter key's scan code, or '\0' for any other code.
constexpr char letterOfScanCode(uint16_t scanCode) {
    if (scanCode >= 0x10 && scanCode <= 0x19) return program::KEY_LETTER_TABLE[scanCode - 0x10];
    if (scanCode >= 0x1E && scanCode <= 0x26) return program::KEY_LETTER_TABLE[scanCode - 0x14];
    if (scanCode >= 0x2C && scanCode <= 0x32) return program::KEY_LETTER_TABLE[scanCode - 0x19];
    return '\0';
}

}  // namespace startup
