#include "unicode/utf8.h"

namespace unicode {
namespace {

// The length of the character a lead byte begins, 0 for a byte that begins
// none (a continuation, an overlong two-byte lead, 0xF5 and above).
size_t lengthFromLead(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether `byte` may stand at `index` of a character led by `lead`; the
// second byte alone rules out overlong forms, surrogates and what lies past
// U+10FFFF.
bool validContinuation(uint8_t lead, size_t index, uint8_t byte) {
    if (byte < 0x80 || byte > 0xBF) return false;
    if (index != 1) return true;
    if (lead == 0xE0) return byte >= 0xA0;
    if (lead == 0xED) return byte < 0xA0;
    if (lead == 0xF0) return byte >= 0x90;
    if (lead == 0xF4) return byte < 0x90;
    return true;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (!isScalarValue(c)) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

Utf8Char decodeUtf8(std::string_view bytes) {
    const auto lead = uint8_t(bytes[0]);
    const size_t length = lengthFromLead(lead);
    if (length == 0) return {};
    constexpr uint8_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = lead & LEAD_BITS[length];
    size_t i = 1;
    for (; i < length && i < bytes.size(); i++) {
        const auto b = uint8_t(bytes[i]);
        if (!validContinuation(lead, i, b)) return {Utf8Status::Invalid, REPLACEMENT_CHARACTER, i};
        c = (c << 6) | (b & 0x3F);
    }
    if (i < length) return {Utf8Status::Incomplete, REPLACEMENT_CHARACTER, i};
    return {Utf8Status::Valid, c, length};
}

}  // namespace unicode
