/*
 * Checks how topics become a Help file and its index, from a single line and a single record up to
 * files on disk. buildHelpFiles() lays the topics end to end, notes where each one begins and
 * writes the index records sorted by key; writeHelpFiles() then saves the pair. The tests compare
 * stored bytes and also read them back with expandLine() and restoreCtrlZBytes(), which holds
 * writer and reader to the same format.
 */
#include "helpsource/help_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "helpformat/line_decoding.h"
#include "helpsource/help_check.h"
#include "tests/support/temp_folder.h"

using namespace platform;
using namespace helpformat;
using namespace helpsource;

namespace {

// Building from numbers keeps NULs, which would end a plain literal, and avoids hex escapes that
// swallow the letter after them.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += char(b);
    return out;
}

// Record `index` (from 0) as the reader sees it.
HelpIndexRecord recordAtIndex(const HelpFiles& files, size_t index) {
    HelpIndexRecord record;
    // Copied rather than cast, as bytes inside the string need not be aligned for the record. The
    // caller has to pass an index below hdx.size() / HDX_RECORD_SIZE.
    std::memcpy(&record, files.hdx.data() + index * HDX_RECORD_SIZE, HDX_RECORD_SIZE);
    // Until this call a masked 0x1A in the offset reads as 0, and topicOffset would lead to the
    // wrong place.
    restoreCtrlZBytes(record);
    return record;
}

TEST(EncodeHelpLine, EncodesSpaceRunsWhereTheySaveBytes) {
    const std::string spaces127(127, ' ');
    // A run is stored as 0xFF and a count with its top bit set: 3 spaces give 0x83, and 10 give
    // 0x8A instead of 0x0A, which would end the line. Seven bits leave 127 as the longest run, so
    // 130 spaces become pairs for 127 and 3. One or two spaces stay, as a pair would save nothing.
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"empty line", "", "\r\n"},
        {"single and double spaces stay", "a b  c", "a b  c\r\n"},
        {"three spaces become a pair", "a   b", bytes({'a', 0xFF, 0x83, 'b', '\r', '\n'})},
        {"ten spaces: count never 0x0A", std::string(10, ' ') + "x", bytes({0xFF, 0x8A, 'x', '\r', '\n'})},
        {"trailing run", "x    ", bytes({'x', 0xFF, 0x84, '\r', '\n'})},
        {"127 spaces in one pair", spaces127, bytes({0xFF, 0xFF, '\r', '\n'})},
        {"128: a pair and a space", spaces127 + " ", bytes({0xFF, 0xFF, ' ', '\r', '\n'})},
        {"130: two pairs", spaces127 + "   ", bytes({0xFF, 0xFF, 0xFF, 0x83, '\r', '\n'})},
        {"other bytes as they stand", bytes({'\t', 0xC1, 0x00, 'z'}), bytes({'\t', 0xC1, 0x00, 'z', '\r', '\n'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = encodeHelpLine(c.text);
        EXPECT_EQ(stored, c.stored);
        // The reader gets the text back, with its carriage return, up to a NUL.
        if (c.text.find('\0') != std::string::npos || c.text.find('\xC1') != std::string::npos) continue;
        // The longest text here is 130 characters plus the carriage return, well inside the
        // buffer.
        char decoded[300];
        const int length =
            expandLine(reinterpret_cast<const uint8_t*>(stored.data()), int(stored.size()), decoded, sizeof decoded);
        EXPECT_EQ(std::string(decoded, size_t(length)), c.text + "\r");
    }
    // A line feed inside the text would turn one line into two in the Help file.
    EXPECT_THROW(encodeHelpLine("two\nlines"), std::invalid_argument);
}

TEST(MakeIndexRecord, MasksEveryOffsetByte0x1A) {
    // Bit n of the mask stands for offset byte n, counted from the low byte, and the masked byte
    // is stored as 0. In 0x001A1A00 bytes 1 and 2 are 0x1A, so the mask is 0x02 + 0x04 = 0x06. The
    // last case holds the neighbours 0x19 and 0x1B, which must stay as they are.
    struct Case {
        uint32_t offset;
        uint8_t mask;
        std::string stored;  // bytes 2-5
    } cases[] = {
        {0x00000000, 0x00, bytes({0, 0, 0, 0})},
        {0x0000121A, 0x01, bytes({0x00, 0x12, 0, 0})},
        {0x001A1A00, 0x06, bytes({0, 0, 0, 0})},
        {0x1A1A1A1A, 0x0F, bytes({0, 0, 0, 0})},
        {0x7F1B1900, 0x00, bytes({0x00, 0x19, 0x1B, 0x7F})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        HelpIndexRecord record = makeIndexRecord("PUTS", c.offset, 3);
        const auto* raw = reinterpret_cast<const char*>(&record);
        EXPECT_EQ(record.ctrlZMask, c.mask);
        EXPECT_EQ(std::string(raw + 2, 4), c.stored);
        // NULs fill the key up to 19 bytes, here 4 + 15, and the end rule follows. The source
        // parser would refuse a rule of 3; the record takes it as given.
        EXPECT_EQ(std::string(raw + 6, 20), std::string("PUTS") + std::string(15, '\0') + "\x03");
        EXPECT_EQ(record.reserved1 | record.reserved2[0] | record.reserved2[1], 0);
        // Comes after the checks on the stored bytes, because it changes the record in place and
        // raw points at it.
        restoreCtrlZBytes(record);
        EXPECT_EQ(uint32_t(record.topicOffset), c.offset);
    }
    // A key of 19 letters fills the field and leaves no room for a NUL, but is still accepted.
    EXPECT_NO_THROW(makeIndexRecord("abcdefghijklmnopqrs", 0, 0));
    EXPECT_THROW(makeIndexRecord("abcdefghijklmnopqrst", 0, 0), std::invalid_argument);
}

TEST(BuildHelpFiles, TopicAt0x121AIsStoredMasked) {
    // A first topic of 0x121A bytes: 96 lines of 48 bytes and one of 26.
    TopicSource filler{{{"AAA"}}, std::vector<std::string>(96, std::string(46, 'x'))};
    filler.lines.push_back(std::string(24, 'y'));
    const HelpFiles files = buildHelpFiles({filler, {{{"BBB", 1}}, {"%%BBB", "text"}}});
    ASSERT_EQ(files.topicOffsets[1], 0x121Au);
    const HelpIndexRecord record = recordAtIndex(files, 1);
    EXPECT_EQ(record.ctrlZMask, 0x01);
    EXPECT_EQ(uint32_t(record.topicOffset), 0x121Au);
    EXPECT_EQ(files.hdx.substr(HDX_RECORD_SIZE + 2, 4), bytes({0x00, 0x12, 0, 0}));
    // Searches the raw index, not the restored record, since a 0x1A is the end-of-file character
    // of DOS text files and must not appear as a stored byte.
    EXPECT_EQ(files.hdx.find('\x1A'), std::string::npos);
    EXPECT_TRUE(checkHelpFiles(files.help, files.hdx).empty());
}

TEST(BuildHelpFiles, SortsByUpperCasedKeyKeepingSourceOrderForEqualKeys) {
    // The three spellings of printf are equal once upper-cased, so a sort that does not keep equal
    // keys in source order could swap them.
    const char* given[] = {"printf", "_x", "AB-C.2", "ab-c.1", "9lives", "+",      "AB-C",
                           "Printf", "z",  "#",      "-",      ".",      "PRINTF", "abc"};
    std::vector<TopicSource> topics;
    for (const char* key : given) topics.push_back({{{key}}, {std::string("%%") + key}});
    const HelpFiles files = buildHelpFiles(topics);
    ASSERT_EQ(files.hdx.size(), std::size(given) * HDX_RECORD_SIZE);
    // Keys compare by character code after upper-casing. The underscore (0x5F) therefore comes
    // after Z (0x5A), where lower-casing would put it before the letters. A key that begins
    // another comes first, as AB-C before ab-c.1, and the hyphen (0x2D) puts both ahead of abc.
    const std::vector<std::string> expected = {"#",      "+",   "-",      ".",      "9lives", "AB-C", "ab-c.1",
                                               "AB-C.2", "abc", "printf", "Printf", "PRINTF", "z",    "_x"};
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(expected[i]);
        const HelpIndexRecord record = recordAtIndex(files, i);
        // Reading the field as a C string works because these keys are all shorter than 19 bytes
        // and so end in a NUL.
        EXPECT_EQ(std::string(record.key), expected[i]);
        // Each record leads to the topic headed by its own spelling.
        const std::string heading = "%%" + expected[i] + "\r\n";
        EXPECT_EQ(files.help.substr(record.topicOffset, heading.size()), heading);
    }
    EXPECT_TRUE(checkHelpFiles(files.help, files.hdx).empty());
}

TEST(BuildHelpFiles, KeysShareTopicsAndKeylessTextHasNoRecord) {
    const HelpFiles files = buildHelpFiles({
        {{}, {"preamble"}},
        {{{"PUTS"}, {"FPUTS", 1}}, {"%%PUTS", "writes a line"}},
    });
    // Eight letters and CR LF put the second topic at offset 10. Both its keys have to lead there,
    // while the preamble gets an offset but no record.
    const uint32_t puts = uint32_t(std::string("preamble\r\n").size());
    EXPECT_EQ(files.topicOffsets, (std::vector<uint32_t>{0, puts}));
    ASSERT_EQ(files.hdx.size(), 2u * HDX_RECORD_SIZE);
    EXPECT_STREQ(recordAtIndex(files, 0).key, "FPUTS");
    EXPECT_EQ(recordAtIndex(files, 0).endRule, 1);
    EXPECT_EQ(uint32_t(recordAtIndex(files, 0).topicOffset), puts);
    EXPECT_EQ(uint32_t(recordAtIndex(files, 1).topicOffset), puts);
}

TEST(WriteHelpFiles, WritesBothFilesIntoTheFolder) {
    const TempFolder folder;
    const HelpFiles files = buildHelpFiles({{{{"PUTS"}}, {"%%PUTS", "   indented"}}});
    const HelpPaths paths = writeHelpFiles(files, folder.path(), "CVN");
    EXPECT_EQ(paths.help, folder / "CVN.HLP");
    EXPECT_EQ(paths.hdx, folder / "CVN.HDX");
    for (const auto& [path, expected] : {std::pair{paths.help, files.help}, std::pair{paths.hdx, files.hdx}}) {
        // Binary mode, so that CR LF pairs come back unchanged on any system.
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        EXPECT_EQ(read.str(), expected) << path;
    }
    // A folder that does not exist is an error; the writer is not expected to create it.
    EXPECT_THROW(writeHelpFiles(files, folder / "missing"), std::runtime_error);
}

}  // namespace
