// Mixed terminal output for pass-through benchmarks: plain lines, colours of
// the three kinds, attributes, UTF-8 with some wide characters, cursor moves
// and erases, scrolling at the screen's size. The same seed gives the same
// bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host::test {

// Each line picks a width and one of several kinds of output from a single random state, so the
// bytes depend on the order in which the draws are made: adding or moving a draw changes
// everything after it. cols must be at least 2 and rows at least 1, as they are used to form the
// moduli of below().
class MixedOutput {
public:
    // The seed must not be 0: the shifts and XORs of next() map 0 to 0, and every draw would then
    // be 0.
    MixedOutput(int rows, int cols, uint32_t seed = 1) : rows_(rows), cols_(cols), state_(seed) {}

    // At least `bytes` bytes of output.
    std::string make(size_t bytes) {
        std::string out;
        // The last line may run past the requested size, and the slack leaves it room without a
        // reallocation. A second call goes on from the current state and gives other bytes.
        out.reserve(bytes + 4096);
        out += "\x1b[H\x1b[2J";
        while (out.size() < bytes) line(out);
        return out;
    }

private:
    // A 32-bit xorshift step. Seed 1 gives 270369 first; at 80 columns that draw is 16 modulo 53,
    // so the first line's width is 26 + 16 = 42.
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

    void number(std::string& out, int n) { out += std::to_string(n); }

    // Words of plain ASCII filling about `width` columns.
    int words(std::string& out, int width) {
        static const char* const WORDS[] = {"the",  "quick",  "brown",  "fox",      "jumps",  "over",
                                            "lazy", "dog",    "printf", "value",    "return", "struct",
                                            "0x1f", "main()", "--help", "/usr/lib", "error:", "warning",
                                            "int",  "{",      "}",      "=",        "42"};
        int used = 0;
        while (used < width) {
            std::string w = WORDS[below(static_cast<int>(sizeof WORDS / sizeof WORDS[0]))];
            // Stops at the first word that does not fit with its space, even if a shorter one
            // would. With width 12, "quick" takes 6, "warning" would need 8 more, and 6 is
            // returned.
            if (used + static_cast<int>(w.size()) + 1 > width) break;
            out += w;
            out += ' ';
            used += static_cast<int>(w.size()) + 1;
        }
        return used;
    }

    void line(std::string& out) {
        // At 80 columns this lies between 26 and 78.
        int width = cols_ / 3 + below(cols_ * 2 / 3);
        // The number of case labels sets the weights: plain words take 8 of 20, the 16 colours 3,
        // attributes 1, and the remaining kinds 2 apiece.
        switch (below(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7: words(out, width); break;
            case 8:
            case 9:
            case 10:  // 16 colours
                for (int used = 0; used < width;) {
                    out += "\x1b[";
                    // 30-37 are the normal foreground colours, 90-97 the bright ones.
                    number(out, (below(2) ? 30 : 90) + below(8));
                    out += 'm';
                    // The added 1 counts the space after the reset, and it also keeps the loop
                    // moving when no word fits and words() returns 0.
                    used += words(out, std::min(12, width - used)) + 1;
                    if (used < width) out += "\x1b[0m ";
                    else out += "\x1b[0m";
                }
                break;
            case 11:
            case 12:  // 256 colours
                out += "\x1b[38;5;";
                number(out, below(256));
                out += ";48;5;";
                number(out, below(256));
                out += 'm';
                words(out, width);
                out += "\x1b[0m";
                break;
            case 13:
            case 14:  // true colour
                // Colour follows colour without a reset between them; the one reset comes after
                // the loop.
                for (int used = 0; used < width;) {
                    out += "\x1b[38;2;";
                    number(out, below(256));
                    out += ';';
                    number(out, below(256));
                    out += ';';
                    number(out, below(256));
                    out += 'm';
                    used += words(out, std::min(20, width - used)) + 1;
                }
                out += "\x1b[m";
                break;
            case 15:  // attributes
                // Each attribute is switched off by its own code instead of a full reset, so the
                // parser meets those codes as well.
                out += "\x1b[1mbold\x1b[22m \x1b[4munder\x1b[24m \x1b[3mitalic\x1b[23m \x1b[7mreverse\x1b[27m ";
                words(out, width / 2);
                break;
            case 16:
            case 17: {  // UTF-8, a few wide characters
                // Some literals are split because a hex escape swallows any hex digits after it:
                // the b of "ber" would otherwise join \xbc.
                static const char* const TEXT[] = {"caf\xc3\xa9",
                                                   "na\xc3\xafve",
                                                   "\xc3\xbc"
                                                   "ber",
                                                   "stra\xc3\x9f"
                                                   "e",
                                                   "\xce\xbb",
                                                   "\xe2\x86\x92",
                                                   "\xe2\x94\x80\xe2\x94\x80",
                                                   "\xe6\x97\xa5\xe6\x9c\xac",
                                                   "\xe2\x9c\x93"};
                // Screen columns of the TEXT entry at the same index, not bytes: the two wide
                // characters are 6 bytes and 4 columns. Both tables and below(9) must change
                // together.
                static const int WIDTH[] = {4, 5, 4, 6, 1, 1, 2, 4, 1};
                // The longest entry takes 7 columns with its space, so a text begun here stays
                // within the width.
                for (int used = 0; used + 8 < width;) {
                    int i = below(9);
                    out += TEXT[i];
                    out += ' ';
                    used += WIDTH[i] + 1;
                }
                break;
            }
            default: {  // cursor moves and erases, then back to the bottom
                out += "\x1b[";
                number(out, 1 + below(rows_));
                out += ';';
                number(out, 1 + below(cols_ / 2));
                out += 'H';
                words(out, cols_ / 4);
                // Erases either to the end of the row, or, two rows up and five columns right,
                // from the row's start to the cursor.
                out += below(2) ? "\x1b[K" : "\x1b[2A\x1b[5C\x1b[1K";
                // Back on the last row, so that the line end below scrolls the screen again.
                out += "\x1b[";
                number(out, rows_);
                out += ";1H";
                words(out, width / 2);
                break;
            }
        }
        out += "\r\n";
    }

    int rows_;
    int cols_;
    uint32_t state_;
};

}  // namespace host::test
