/*
 * Checks how the raw bytes of a Help file become lines, headings and keys. measureRawLine tells
 * how many bytes the next line or piece takes, expandLine turns such bytes into text, and
 * classifyLine looks for a heading marker in a line. isWordChar and normaliseWord settle what a
 * key may hold, and restoreCtrlZBytes repairs the offset in an index record. The functions work on
 * memory the caller passes in, so the tests need no emulated PC.
 */
#include "helpformat/line_decoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace platform;
using namespace helpformat;

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct DecodeCase {
    const char* name;
    std::vector<uint8_t> raw;
    std::string text;  // decoded, before the appended line feed
};

TEST(ExpandLine, DecodesTheByteTable) {
    // 0xFF starts a run of spaces and the low seven bits of the next byte give its length: 0x84
    // means four. Other bytes from 0x80 up stand for a space and a character, so 0xC2 is a space
    // and a B.
    const DecodeCase cases[] = {
        {"plain text keeps its carriage return", bytes("abc\r\n"), "abc\r"},
        {"tab stays a tab", bytes("a\tb\n"), "a\tb"},
        {"space run, bit 7 of the count ignored", bytes({0xFF, 0x84, 'A', 0xC2, '\n'}), "    A B"},
        {"space run of zero", bytes({'x', 0xFF, 0x00, 'y', '\n'}), "xy"},
        {"high byte is a space and its low seven bits", bytes({0xE1, 0xE2, '\n'}), " a b"},
        {"NUL ends the visible text", bytes({'a', 'b', 0, 'c', '\n'}), "ab"},
        {"stops at the first line feed", bytes("one\ntwo\n"), "one"},
        {"0xFF last before the line feed gives nothing", bytes({'a', 0xFF, '\n'}), "a"},
        {"line feed as a count still ends the line", bytes({'a', 0xFF, 0x0A, 'b', '\n'}), "a"},
        {"0xFF at the end of the bytes gives nothing", bytes({'a', 0xFF}), "a"},
        {"no line feed: all bytes decoded", bytes("abc"), "abc"},
        {"empty line", bytes("\n"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char out[DECODED_LINE_SIZE];
        // The filler makes a missing line feed or NUL show up in the comparison below.
        std::memset(out, '#', sizeof out);
        int length = expandLine(c.raw.data(), int(c.raw.size()), out, sizeof out);
        EXPECT_EQ(length, int(c.text.size()));
        EXPECT_EQ(std::string(out), c.text + "\n");
    }
}

TEST(ExpandLine, CutsAtTheBufferAndReportsTheFullLength) {
    // Two runs of 127 spaces and a letter: 255 characters from five bytes.
    const auto raw = bytes({0xFF, 0x7F, 0xFF, 0xFF, 'Z', '\n'});
    char out[TOPIC_LINE_MAX_TEXT + 2 + 4];
    std::memset(out, '#', sizeof out);
    // The size leaves room for the text, the line feed and the NUL. The result is still the full
    // 255, so a caller can tell that the text was cut; the four filler bytes behind must stay
    // untouched. With no buffer and a size of 0 the call just measures.
    EXPECT_EQ(expandLine(raw.data(), int(raw.size()), out, TOPIC_LINE_MAX_TEXT + 2), 255);
    EXPECT_EQ(std::string(out), std::string(TOPIC_LINE_MAX_TEXT, ' ') + "\n");
    EXPECT_EQ(std::string(out + TOPIC_LINE_MAX_TEXT + 2, 4), "####");
    EXPECT_EQ(expandLine(raw.data(), int(raw.size()), nullptr, 0), 255);
}

TEST(MeasureRawLine, CountsToTheFirstLineFeedOrCutsPieces) {
    // A NUL ends the visible text, so these lines reach the limit of 80 raw bytes without meeting
    // the one for text. With 77 x the 0xFF is byte 80 and its count would be cut off, so the piece
    // ends at 79; with 76 x run and count both fit.
    auto hidden = [](int xs, std::vector<uint8_t> tail) {  // "a", NUL, then bytes not shown
        std::vector<uint8_t> raw = {'a', 0};
        raw.insert(raw.end(), size_t(xs), 'x');
        raw.insert(raw.end(), tail.begin(), tail.end());
        return raw;
    };
    // These lines meet the text limit of 76 characters, to which the carriage return does not
    // count: 76 x with CR LF stay whole at 78 bytes, 77 are cut at 76.
    auto xs = [](int count, const std::string& tail) { return bytes(std::string(size_t(count), 'x') + tail); };
    struct Case {
        const char* name;
        std::vector<uint8_t> raw;
        int length;
    } cases[] = {
        {"line feed ends the count", bytes("ab\r\ncd\r\n"), 4},
        {"NUL does not end it", bytes({'a', 0, 'b', '\n', 'c'}), 4},
        {"space-run count does not end it", bytes({0xFF, 0x20, 'a', '\n'}), 4},
        {"a line feed as the count ends it", bytes({'a', 0xFF, '\n', 'b', '\n'}), 3},
        {"line of exactly 80 bytes", hidden(76, {'\r', '\n'}), 80},
        {"76 characters and CR LF", xs(76, "\r\n"), 78},
        {"no line feed in 80 bytes: piece of 80", hidden(78, {}), 80},
        {"a piece keeps a space run whole", hidden(77, {0xFF}), 79},
        {"count byte at the end is not a run start", hidden(76, {0xFF, 0xFF}), 80},
        {"decoded text beyond 76: piece of 76", xs(80, ""), 76},
        {"77 characters and CR LF", xs(77, "\r\n"), 76},
        {"a high byte decodes to two", xs(75, "\xE1\r\n"), 75},
        {"a run too long on its own is a piece", bytes({0xFF, 0x7F, 'a', '\n'}), 2},
        {"text before a long run is a piece", bytes({'a', 'b', 'c', 0xFF, 0x7F, '\n'}), 3},
        {"last line without a line feed", bytes("tail"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measureRawLine(c.raw.data(), int(c.raw.size())), c.length);
    }
}

TEST(ClassifyLine, HeadingMarkersAndTheColumn69Rule) {
    // Columns count from 0: three characters and 66 spaces put the '_' in column 69.
    std::string vetoed = "%%X" + std::string(66, ' ') + "_\n";
    std::string column70 = "%%X" + std::string(67, ' ') + "_\n";
    std::string short69 = "%%X" + std::string(65, ' ') + "_\n";  // '_' in column 68
    // Rule 0 tells a marker at the start from one further on, while rule 1 gives LINE_HEADING for
    // both. A first "%%" with no word right behind it makes the line plain, even if a proper
    // marker follows.
    struct Case {
        const char* name;
        std::string line;
        int rule0;
        int rule1;
    } cases[] = {
        {"marker at the line start", "%%PRINTF\r\n", LINE_HEADING_AT_START, LINE_HEADING},
        {"marker later in the line", "see %%PUTS\r\n", LINE_HEADING, LINE_HEADING},
        {"only the first %% counts", "%% note %%PUTS\r\n", LINE_PLAIN, LINE_PLAIN},
        {"%% before the line feed", "end %%\n", LINE_PLAIN, LINE_PLAIN},
        {"%% at the very end", "end %%", LINE_PLAIN, LINE_PLAIN},
        {"no marker", "plain text\r\n", LINE_PLAIN, LINE_PLAIN},
        {"single percent", "100% sure\n", LINE_PLAIN, LINE_PLAIN},
        {"'_' in column 69 vetoes", vetoed, LINE_PLAIN, LINE_PLAIN},
        {"'_' in column 70 does not", column70, LINE_HEADING_AT_START, LINE_HEADING},
        {"'_' in column 68 does not", short69, LINE_HEADING_AT_START, LINE_HEADING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifyLine(c.line.c_str(), 0), c.rule0);
        EXPECT_EQ(classifyLine(c.line.c_str(), 1), c.rule1);
    }
}

TEST(WordRules, WordCharactersAndNormalisation) {
    for (int c = 0; c < 256; c++) {
        // strchr also finds the NUL that ends its string, so without the test for 0 that byte
        // would be expected as a word character.
        bool expected = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        (c != 0 && std::strchr("_-.#+", c));
        EXPECT_EQ(isWordChar(char(c)), expected) << "byte " << c;
    }
    struct Case {
        const char* text;
        const char* normalised;
        int length;
    } cases[] = {
        {"ab-c.1", "AB-C.1", 6}, {"printf(x)", "PRINTF", 6}, {"", "", 0}, {" x", "", 0}, {"#include", "#INCLUDE", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[20] = {};
        std::strcpy(buffer, c.text);
        EXPECT_EQ(normaliseWord(buffer), c.length);
        EXPECT_STREQ(buffer, c.normalised);
    }
    // A full key gets no NUL beyond its field.
    char full[HDX_KEY_SIZE + 1];
    std::memcpy(full, "abcdefghijklmnopqrs", HDX_KEY_SIZE);
    // The z lies just behind a key that fills its field. normaliseWord has to stop by the field's
    // size here, since no NUL or other end comes first.
    full[HDX_KEY_SIZE] = 'z';
    EXPECT_EQ(normaliseWord(full), HDX_KEY_SIZE);
    EXPECT_EQ(std::string(full, HDX_KEY_SIZE + 1), "ABCDEFGHIJKLMNOPQRSz");
}

TEST(RestoreCtrlZBytes, WritesFlaggedBytesOnly) {
    // Bit n of the mask marks byte n of the offset, counted from the lowest, and a marked byte
    // becomes 0x1A. Mask 0x06 marks bytes 1 and 2, so 0 becomes 0x001A1A00; the upper four bits of
    // the mask have no effect.
    struct Case {
        uint8_t mask;
        uint32_t stored;
        uint32_t restored;
    } cases[] = {
        {0x00, 0x0000121A, 0x0000121A}, {0x01, 0x00001200, 0x0000121A}, {0x06, 0x00000000, 0x001A1A00},
        {0x0F, 0x12345678, 0x1A1A1A1A}, {0xF0, 0x12345678, 0x12345678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mask));
        HelpIndexRecord record{};
        record.ctrlZMask = c.mask;
        record.topicOffset = c.stored;
        restoreCtrlZBytes(record);
        EXPECT_EQ(uint32_t(record.topicOffset), c.restored);
    }
}

}  // namespace
