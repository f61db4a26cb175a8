/*
 * Turns one code point into a short ASCII string through a constant table searched by halving. The
 * table has to stay in ascending order, which a compile-time test enforces, so a new pair goes in
 * at its sorted place and not at the end. Nothing is allocated or remembered between calls. A code
 * point outside the table gives null, and the caller decides what to do then.
 */
#include "helpdata/help_transliteration.h"

#include <algorithm>
#include <iterator>

namespace helpdata {

namespace {

struct Replacement {
    char32_t codePoint;
    // One to four characters, as "c" for U+00A2 and "(TM)" for U+2122, so replaced text can have
    // more characters than its source.
    const char* ascii;
};

// Sorted by code point.
constexpr Replacement REPLACEMENTS[] = {
    {0x00A0, " "},    {0x00A1, "!"},    {0x00A2, "c"},    {0x00A3, "L"},    {0x00A9, "(c)"},
    {0x00AB, "<<"},   {0x00AD, "-"},    {0x00AE, "(R)"},  {0x00B0, "o"},    {0x00B1, "+/-"},
    {0x00B2, "2"},    {0x00B3, "3"},    {0x00B5, "u"},    {0x00B7, "."},    {0x00B9, "1"},
    {0x00BB, ">>"},   {0x00BC, "1/4"},  {0x00BD, "1/2"},  {0x00BE, "3/4"},  {0x00BF, "?"},
    {0x00C0, "A"},    {0x00C1, "A"},    {0x00C2, "A"},    {0x00C3, "A"},    {0x00C4, "A"},
    {0x00C5, "A"},    {0x00C6, "AE"},   {0x00C7, "C"},    {0x00C8, "E"},    {0x00C9, "E"},
    {0x00CA, "E"},    {0x00CB, "E"},    {0x00CC, "I"},    {0x00CD, "I"},    {0x00CE, "I"},
    {0x00CF, "I"},    {0x00D0, "D"},    {0x00D1, "N"},    {0x00D2, "O"},    {0x00D3, "O"},
    {0x00D4, "O"},    {0x00D5, "O"},    {0x00D6, "O"},    {0x00D7, "x"},    {0x00D8, "O"},
    {0x00D9, "U"},    {0x00DA, "U"},    {0x00DB, "U"},    {0x00DC, "U"},    {0x00DD, "Y"},
    {0x00DE, "TH"},   {0x00DF, "ss"},   {0x00E0, "a"},    {0x00E1, "a"},    {0x00E2, "a"},
    {0x00E3, "a"},    {0x00E4, "a"},    {0x00E5, "a"},    {0x00E6, "ae"},   {0x00E7, "c"},
    {0x00E8, "e"},    {0x00E9, "e"},    {0x00EA, "e"},    {0x00EB, "e"},    {0x00EC, "i"},
    {0x00ED, "i"},    {0x00EE, "i"},    {0x00EF, "i"},    {0x00F0, "d"},    {0x00F1, "n"},
    {0x00F2, "o"},    {0x00F3, "o"},    {0x00F4, "o"},    {0x00F5, "o"},    {0x00F6, "o"},
    {0x00F7, "/"},    {0x00F8, "o"},    {0x00F9, "u"},    {0x00FA, "u"},    {0x00FB, "u"},
    {0x00FC, "u"},    {0x00FD, "y"},    {0x00FE, "th"},   {0x00FF, "y"},    {0x0152, "OE"},
    {0x0153, "oe"},   {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},    {0x2013, "-"},
    {0x2014, "--"},   {0x2018, "'"},    {0x2019, "'"},    {0x201A, ","},    {0x201C, "\""},
    {0x201D, "\""},   {0x201E, "\""},   {0x2022, "*"},    {0x2026, "..."},  {0x2032, "'"},
    {0x2033, "\""},   {0x2039, "<"},    {0x203A, ">"},    {0x2122, "(TM)"}, {0x2190, "<-"},
    {0x2192, "->"},   {0x2212, "-"},    {0x2264, "<="},   {0x2265, ">="},
};

// Equal neighbours pass this test too; of two pairs with one code point the lookup would give the
// first.
static_assert(std::is_sorted(std::begin(REPLACEMENTS), std::end(REPLACEMENTS),
                             [](const Replacement& a, const Replacement& b) { return a.codePoint < b.codePoint; }),
              "the replacements are looked up by binary search");

}  // namespace

const char* transliterate(char32_t codePoint) {
    // Stops at the first pair not below the code point: U+00E9 lands on its own pair, while U+0041
    // lands on U+00A0 and is refused below.
    const auto* found = std::lower_bound(std::begin(REPLACEMENTS), std::end(REPLACEMENTS), codePoint,
                                         [](const Replacement& r, char32_t cp) { return r.codePoint < cp; });
    // Above U+2265 the search ends past the last pair, so the end is tested before the pair is
    // read.
    if (found == std::end(REPLACEMENTS) || found->codePoint != codePoint) return nullptr;
    return found->ascii;
}

}  // namespace helpdata
