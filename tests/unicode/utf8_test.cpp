// UTF-8 written and read: every length, the forms no reader may take for a
// character (overlong, surrogate, past U+10FFFF), and what an ill-formed or
// cut-off sequence counts as.
#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using unicode::Utf8Status;

TEST(Utf8, Writing) {
    const struct {
        char32_t c;
        std::string utf8;
    } cases[] = {
        {U'\0', std::string(1, '\0')},
        {U'a', "a"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {U'\u00E9', "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'\u2554', "\xE2\x95\x94"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // surrogates are no characters
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string text;
        unicode::appendUtf8(text, c.c);
        EXPECT_EQ(text, c.utf8) << std::hex << uint32_t(c.c);
    }
}

TEST(Utf8, Reading) {
    const struct {
        std::string bytes;
        Utf8Status status;
        char32_t c;  // for a valid character
        size_t length;
    } cases[] = {
        {"a", Utf8Status::Valid, U'a', 1},
        {std::string(1, '\0'), Utf8Status::Valid, 0, 1},
        {"\xC3\xA9z", Utf8Status::Valid, U'\u00E9', 2},
        {"\xE2\x82\xAC", Utf8Status::Valid, U'\u20AC', 3},
        {"\xED\x9F\xBF", Utf8Status::Valid, 0xD7FF, 3},
        {"\xF0\x9F\x98\x80", Utf8Status::Valid, U'\U0001F600', 4},
        {"\xF4\x8F\xBF\xBF", Utf8Status::Valid, 0x10FFFF, 4},
        {"\x80", Utf8Status::Invalid, 0, 1},      // a continuation alone
        {"\xC0\xAF", Utf8Status::Invalid, 0, 1},  // overlong lead
        {"\xC1\xBF", Utf8Status::Invalid, 0, 1},
        {"\xE0\x80\xAF", Utf8Status::Invalid, 0, 1},      // overlong three bytes
        {"\xF0\x8F\xBF\xBF", Utf8Status::Invalid, 0, 1},  // overlong four bytes
        {"\xED\xA0\x80", Utf8Status::Invalid, 0, 1},      // a surrogate
        {"\xF4\x90\x80\x80", Utf8Status::Invalid, 0, 1},  // past U+10FFFF
        {"\xF5\x80\x80\x80", Utf8Status::Invalid, 0, 1},
        {"\xFF", Utf8Status::Invalid, 0, 1},
        {"\xC3(", Utf8Status::Invalid, 0, 1},
        {"\xE2\x82(", Utf8Status::Invalid, 0, 2},  // the lead and its one good continuation
        {"\xF0\x9F\x98z", Utf8Status::Invalid, 0, 3},
        {"\xC3", Utf8Status::Incomplete, 0, 1},
        {"\xE2\x82", Utf8Status::Incomplete, 0, 2},
        {"\xF0\x9F\x98", Utf8Status::Incomplete, 0, 3},
        {"\xE0", Utf8Status::Incomplete, 0, 1},
        {"\xE0\x9F", Utf8Status::Invalid, 0, 1},  // cut off, but already no character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        unicode::Utf8Char got = unicode::decodeUtf8(c.bytes);
        EXPECT_EQ(int(got.status), int(c.status));
        EXPECT_EQ(got.length, c.length);
        EXPECT_EQ(uint32_t(got.codePoint), uint32_t(c.status == Utf8Status::Valid ? c.c : U'\uFFFD'));
    }
}

TEST(Utf8, EveryScalarValueReadsBackAsWritten) {
    for (char32_t c = 0; c <= 0x10FFFF; c++) {
        if (!unicode::isScalarValue(c)) continue;
        std::string text;
        unicode::appendUtf8(text, c);
        unicode::Utf8Char got = unicode::decodeUtf8(text);
        ASSERT_EQ(int(got.status), int(Utf8Status::Valid)) << std::hex << uint32_t(c);
        ASSERT_EQ(uint32_t(got.codePoint), uint32_t(c));
        ASSERT_EQ(got.length, text.size());
    }
}

}  // namespace
