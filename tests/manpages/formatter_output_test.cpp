// Formatter output made into plain lines: what each kind of terminal
// markup leaves, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manpages/formatter_output.h"

namespace {

using manpages::plainFormatterText;

// Raw formatter bytes go through plainFormatterText, and the returned lines and count of unmapped
// places are compared. The table fixes one exact result for a kind of markup at a time. The noise
// test below then checks what must hold for input nobody foresaw: printable ASCII within the
// width.
TEST(FormatterOutput, MarkupLeavesOnlyTheText) {
    const struct {
        const char* name;
        std::string output;
        std::vector<std::string> lines;
        // Counts the places where a "?" had to stand in. In the malformed row these are FF, C3, E2
        // and 82, while "(" survives because it cannot continue C3. Dropped control characters and
        // combining marks count nothing.
        int unmapped;
    } cases[] = {
        {"bold by overstrike", "N\bNA\bAM\bME\bE\n", {"NAME"}, 0},
        {"underline before", "_\bf_\bi_\bl_\be\n", {"file"}, 0},
        {"underline after", "f\b_i\b_\n", {"fi"}, 0},
        {"bold and underlined", "_\bA\bA\n", {"A"}, 0},
        {"overstruck UTF-8", "\xE2\x80\x94\b\xE2\x80\x94 x\n", {"-- x"}, 0},
        {"backspace at the start", "\bab\n", {"ab"}, 0},
        {"SGR colours and bold", "\x1B[1mbold\x1B[0m \x1B[38;5;196mred\x1B[m\n", {"bold red"}, 0},
        {"OSC hyperlink ended by ST", "\x1B]8;;http://x\x1B\\link\x1B]8;;\x1B\\\n", {"link"}, 0},
        {"OSC ended by BEL", "a\x1B]0;title\x07" "b\n", {"ab"}, 0},
        {"two-byte and charset escapes", "a\x1B=b\x1B(Bc\n", {"abc"}, 0},
        {"tabs to stops of eight", "a\tb\n\tc\n", {"a       b", "        c"}, 0},
        {"tab after a transliteration", "\xC2\xA9\tx\n", {"(c)     x"}, 0},
        {"accents and typography", "\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x88\x92" "1\n", {"e \"q\" -1"}, 0},
        {"box drawing of a table", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n\xE2\x94\x82x\xE2\x94\x82\n", {"+-+", "|x|"}, 0},
        {"combining mark dropped", "e\xCC\x81t\xC3\xA9\n", {"ete"}, 0},
        {"no stand-in", "a\xE2\x98\x83" "b\n", {"a?b"}, 1},
        {"malformed UTF-8", "a\xFF\xC3(b\xE2\x82\n", {"a?\?(b?\?"}, 4},
        {"control characters and CR LF", "a\x01\x7F" "b\r\n", {"ab"}, 0},
        {"trailing blanks cut", "text   \t\n", {"text"}, 0},
        {"blank lines at the ends dropped, inside kept", "\n\n  \na\n\n\nb\n\n", {"a", "", "", "b"}, 0},
        {"no final line feed", "a\nb", {"a", "b"}, 0},
        {"long line broken at the width", std::string(10, 'x') + std::string(5, 'y') + "\n",
         {"xxxxxxxxxx", "yyyyy"}, 0},
        {"piece ending in blanks", "aaaaaaaa  bbb\n", {"aaaaaaaa", "bbb"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten columns make the last two rows break: fifteen letters give 10 and 5. The other rows
        // must stay within ten; the tab rows come closest with nine.
        const manpages::PlainText text = plainFormatterText(c.output, 10);
        EXPECT_EQ(text.lines, c.lines);
        EXPECT_EQ(text.unmapped, c.unmapped);
    }
}

TEST(FormatterOutput, EveryByteSequenceGivesPrintableLinesWithinTheWidth) {
    std::string noise;
    // The noise is the same on every run, so a failure can be repeated. The i / 13 term shifts the
    // sequence, which would otherwise repeat after 256 bytes.
    for (int i = 0; i < 4096; i++) noise += char((i * 7919 + i / 13) & 0xFF);
    for (int width : {1, 10, 72}) {
        SCOPED_TRACE(width);
        for (const std::string& line : plainFormatterText(noise, width).lines) {
            EXPECT_LE(line.size(), size_t(width));
            // A byte above 0x7F fails whether char is signed or not: it is either negative or too
            // large. The cast makes the message show a number instead of an unprintable character.
            for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(uint8_t(c));
        }
    }
}

}  // namespace
