// The text a manual page formatter writes for a terminal, made into plain
// lines a Help file can hold: 7-bit ASCII, no control characters, at most
// `width` characters a line. A pure function of its input, so that a fuzz
// target can drive it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace manpages {

struct PlainText {
    std::vector<std::string> lines;  // blank lines kept, trailing blanks cut
    int unmapped = 0;                // characters with no ASCII stand-in, shown as '?'
};

// What it does to each line, in order: escape sequences (CSI such as SGR
// colours, OSC such as hyperlinks, two-byte escapes) are dropped; a
// backspace overstrikes, "X\bX" (bold) and "_\bX" or "X\b_" (underline)
// leaving X; UTF-8 is decoded and non-ASCII transliterated, combining marks
// dropped, malformed bytes and characters without a stand-in shown as '?';
// tabs expand to stops of eight; other control characters are dropped;
// trailing blanks are cut; a line longer than `width` is broken into pieces
// of `width`, as a window of that width shows it. Blank lines at the start
// and the end of the text are dropped.
PlainText plainFormatterText(std::string_view output, int width);

}  // namespace manpages
