#include "manpages/formatter_output.h"

#include "helpsource/help_transliteration.h"
#include "unicode/utf8.h"

namespace manpages {

namespace {

constexpr int TAB_STOP = 8;
constexpr char32_t ESC = 0x1B;
constexpr char32_t BACKSPACE = 0x08;
constexpr char32_t BELL = 0x07;
constexpr char32_t MALFORMED = unicode::REPLACEMENT_CHARACTER;

bool isCombining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200C || c == 0x200D ||
           c == 0xFEFF;
}

// One code point from the front of `bytes`; MALFORMED, one byte long, for a
// byte that does not start a well-formed UTF-8 sequence.
char32_t takeCodePoint(std::string_view& bytes) {
    const unicode::Utf8Char c = unicode::decodeUtf8(bytes);
    const bool valid = c.status == unicode::Utf8Status::Valid;
    bytes.remove_prefix(valid ? c.length : 1);
    return valid ? c.codePoint : MALFORMED;
}

// Drops the escape sequence that starts after an ESC at the front of `rest`.
void skipEscape(std::u32string_view& rest) {
    if (rest.empty()) return;
    const char32_t kind = rest[0];
    rest.remove_prefix(1);
    if (kind == '[') {  // CSI: parameters and intermediates, then one final byte
        while (!rest.empty() && !(rest[0] >= 0x40 && rest[0] <= 0x7E)) rest.remove_prefix(1);
        if (!rest.empty()) rest.remove_prefix(1);
    } else if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
        // A string, ended by BEL or by ESC and a backslash.
        while (!rest.empty()) {
            const char32_t c = rest[0];
            rest.remove_prefix(1);
            if (c == BELL) break;
            if (c == ESC && !rest.empty() && rest[0] == '\\') {
                rest.remove_prefix(1);
                break;
            }
        }
    } else if (kind >= 0x20 && kind <= 0x2F) {  // intermediates, then a final byte
        while (!rest.empty() && rest[0] >= 0x20 && rest[0] <= 0x2F) rest.remove_prefix(1);
        if (!rest.empty()) rest.remove_prefix(1);
    }
}

// The characters a line shows: escapes gone, overstrikes resolved,
// combining marks dropped. Control characters other than tab stay for now.
std::u32string shownCharacters(std::u32string_view line) {
    std::u32string shown;
    while (!line.empty()) {
        const char32_t c = line[0];
        line.remove_prefix(1);
        if (c == ESC) {
            skipEscape(line);
        } else if (c == BACKSPACE) {
            if (shown.empty() || line.empty()) continue;
            const char32_t over = line[0];
            line.remove_prefix(1);
            // Underlining strikes '_' under the character, before or after it.
            if (over != '_') shown.back() = over;
        } else if (!isCombining(c)) {
            shown += c;
        }
    }
    return shown;
}

std::string asciiLine(const std::u32string& shown, int& unmapped) {
    std::string out;
    for (char32_t c : shown) {
        if (c == '\t') {
            do out += ' ';
            while (out.size() % TAB_STOP != 0);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            continue;
        } else if (const char* stand = c == MALFORMED ? nullptr : helpsource::transliterate(c)) {
            out += stand;
        } else {
            out += '?';
            unmapped++;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

PlainText plainFormatterText(std::string_view output, int width) {
    PlainText text;
    if (width < 1) width = 1;
    while (!output.empty()) {
        const size_t end = output.find('\n');
        std::string_view bytes = output.substr(0, end);
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        std::u32string decoded;
        while (!bytes.empty()) {
            const char32_t c = takeCodePoint(bytes);
            decoded += c;
        }
        std::string line = asciiLine(shownCharacters(decoded), text.unmapped);
        if (line.empty() && text.lines.empty()) continue;
        if (line.empty()) {
            text.lines.emplace_back();
            continue;
        }
        for (size_t from = 0; from < line.size(); from += size_t(width)) {
            std::string piece = line.substr(from, size_t(width));
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            // A piece of blanks alone, cut from an indented line, is no text yet.
            if (piece.empty() && text.lines.empty()) continue;
            text.lines.push_back(std::move(piece));
        }
    }
    while (!text.lines.empty() && text.lines.back().empty()) text.lines.pop_back();
    return text;
}

}  // namespace manpages
