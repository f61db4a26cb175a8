// ASCII stand-ins for characters a help source may hold when the Help file,
// whose text is 7-bit, cannot: accented Latin letters lose their accents,
// typographic punctuation becomes its plain form, lines and corners of box
// drawing become -, | and +.
#pragma once

namespace helpdata {

// The replacement for a Unicode code point, or null when there is none.
// ASCII itself is not in the table.
const char* transliterate(char32_t codePoint);

}  // namespace helpdata
