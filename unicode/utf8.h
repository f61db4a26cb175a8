// UTF-8, the one reading and writing of it that the program, the session
// and the help compiler share: well-formed characters only (no overlong
// forms, no surrogates, nothing past U+10FFFF), U+FFFD for anything else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace unicode {

constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// A code point UTF-8 may carry: no surrogate, nothing past U+10FFFF.
constexpr bool isScalarValue(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c < 0xE000); }

// Appends `c` as UTF-8; U+FFFD stands for a code point that is no scalar
// value, so the output is always well-formed.
void appendUtf8(std::string& out, char32_t c);

enum class Utf8Status : uint8_t {
    Valid,
    Invalid,     // no character starts with these bytes
    Incomplete,  // the bytes begin a character but end before it does
};

struct Utf8Char {
    Utf8Status status = Utf8Status::Invalid;
    char32_t codePoint = REPLACEMENT_CHARACTER;  // U+FFFD unless valid
    // Valid: the character's bytes. Invalid: the lead byte and the
    // continuation bytes that may follow it, at least one byte, the part a
    // reader replaces by one U+FFFD. Incomplete: every byte given.
    size_t length = 1;
};

// The character at the front of `bytes`, which is not empty; an ASCII byte
// is a character of its own.
Utf8Char decodeUtf8(std::string_view bytes);

}  // namespace unicode
