// Code page 437, the character set of the PC's text screen, to and from
// Unicode.
#pragma once
#include <cstdint>

namespace platform {

// The glyph a byte shows; the zero byte shows as a blank (U+0020).
char32_t cp437ToUnicode(uint8_t byte);
// The byte whose glyph is `c`, or -1 when the code page has none.
int unicodeToCp437(char32_t c);

}  // namespace platform
