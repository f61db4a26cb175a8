/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions, including
 * characters that have no byte.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "unicode/utf8.h"

using namespace platform;

namespace {
TEST(Cp437, GlyphsAsUtf8) {
    const struct {
        uint8_t byte;
        const char* utf8;
    } cases[] = {
        {0x00, " "},      {0x01, "\u263A"}, {0x41, "A"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB3, "\u2502"},
        {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        std::string text;
        unicode::appendUtf8(text, cp437ToUnicode(c.byte));
        EXPECT_EQ(text, c.utf8);
    }
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
    // Byte 0 is left out because it shares the space with 0x20, and the way back can give only one
    // of them.
    for (int byte = 1; byte < 256; byte++) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(uint8_t(byte))), byte);
    }
    EXPECT_EQ(unicodeToCp437(U' '), 0x20);
    EXPECT_EQ(unicodeToCp437(U'\u4E00'), -1);
    // Byte 1 stands for the glyph U+263A, so the control character itself has no byte.
    EXPECT_EQ(unicodeToCp437(U'\x01'), -1);
}
}  // namespace
