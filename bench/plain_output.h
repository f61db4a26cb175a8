// The pass-through benchmarks' other two kinds of output: long lines of
// plain ASCII, and text with an SGR sequence before every character.
#pragma once
#include <cstddef>
#include <string>

namespace bench {

// Lines of printable ASCII, each four screen widths long, so that the
// terminal wraps them.
inline std::string asciiLines(size_t bytes, int cols) {
    std::string out = "\x1b[H\x1b[2J";
    out.reserve(bytes + 4096);
    size_t line = static_cast<size_t>(cols) * 4;
    for (unsigned n = 0; out.size() < bytes; ++n) {
        for (size_t i = 0; i < line; ++i) out += static_cast<char>(' ' + (n + i * 7) % 95);
        out += "\r\n";
    }
    return out;
}

// Every character in a colour of its own, of the 256 and of the true
// colours by turns.
inline std::string sgrEveryCharacter(size_t bytes, int cols) {
    std::string out = "\x1b[H\x1b[2J";
    out.reserve(bytes + 4096);
    for (unsigned n = 0; out.size() < bytes; ++n) {
        for (int c = 0; c + 1 < cols; ++c) {
            unsigned k = n * 31 + static_cast<unsigned>(c);
            if (k % 2 == 0) out += "\x1b[38;5;" + std::to_string(k % 256) + "m";
            else out += "\x1b[38;2;" + std::to_string(k % 256) + ";" + std::to_string(k * 7 % 256) + ";90m";
            out += static_cast<char>('a' + k % 26);
        }
        out += "\x1b[m\r\n";
    }
    return out;
}

}  // namespace bench
