/*
 * Splits a script line into words but keeps the whole text and each word's start, so an argument
 * can be read as one word or as the unsplit rest of the line. The readers count on a command word
 * being there, so blank lines must be filtered out with isCommentOrBlank first. Refusals go
 * through scriptError, which throws with the line's number.
 */
#include "sim/script_line.h"

#include <charconv>
#include <cstdint>

namespace sim {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodeEscapes(const ScriptLine& line, const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); i++) {
        char c = raw[i];
        if (uint8_t(c) >= 0x80) scriptError(line, "a byte above 7Fh in the text: write it as \\xNN");
        // Both digits must be present and valid: "\x41" becomes 4 * 16 + 1 = 65, 'A', while "\xyz"
        // stays as written.
        if (c == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x' && hexDigit(raw[i + 2]) >= 0 &&
            hexDigit(raw[i + 3]) >= 0) {
            text += char(hexDigit(raw[i + 2]) * 16 + hexDigit(raw[i + 3]));
            i += 3;
        } else {
            text += c;
        }
    }
    return text;
}
}  // namespace

ScriptLine splitLine(int number, std::string text) {
    // Scripts with "\r\n" line ends leave the '\r' behind after getline.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    ScriptLine line{number, std::move(text), {}, {}};
    const std::string& t = line.text;
    size_t i = 0;
    while (true) {
        while (i < t.size() && isBlank(t[i])) i++;
        if (i == t.size()) break;
        size_t start = i;
        while (i < t.size() && !isBlank(t[i])) i++;
        // " key  a" gives the words "key" and "a" with starts 1 and 6.
        line.words.push_back(t.substr(start, i - start));
        line.starts.push_back(start);
    }
    return line;
}

bool isCommentOrBlank(const ScriptLine& line) { return line.words.empty() || line.words[0][0] == '#'; }

void scriptError(const ScriptLine& line, const std::string& message) { throw ScriptError(line.number, message); }

void expectArguments(const ScriptLine& line, size_t low, size_t high) {
    // Needs at least one word, or the unsigned count would wrap.
    size_t count = line.words.size() - 1;
    if (count < low) scriptError(line, line.words[0] + ": missing argument");
    if (count > high) scriptError(line, line.words[0] + ": too many arguments");
}

int numberArgument(const ScriptLine& line, size_t index, int low, int high, const char* what) {
    const std::string& word = line.words.at(index);
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Comparing `end` refuses trailing characters such as "12x"; a number too large for int comes
    // back as an error.
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
        scriptError(line, std::string("bad ") + what + " '" + word + "' (" + std::to_string(low) + " to " +
                              std::to_string(high) + ")");
    return value;
}

std::string restArgument(const ScriptLine& line, size_t index) {
    if (line.words.size() <= index) scriptError(line, line.words[0] + ": missing argument");
    // `index` must be at least 1. For "echo  a" the word before ends at 4, so the result starts at
    // 5 and keeps the second blank: " a".
    size_t previousEnd = line.starts[index - 1] + line.words[index - 1].size();
    return line.text.substr(previousEnd + 1);
}

std::string textArgument(const ScriptLine& line, size_t index) {
    return decodeEscapes(line, restArgument(line, index));
}

bool switchArgument(const ScriptLine& line, size_t index, bool digits) {
    const std::string& word = line.words.at(index);
    const char* on = digits ? "1" : "on";
    const char* off = digits ? "0" : "off";
    if (word == on) return true;
    if (word == off) return false;
    scriptError(line, line.words[0] + ": '" + word + "' is neither " + on + " nor " + off);
}

}  // namespace sim
