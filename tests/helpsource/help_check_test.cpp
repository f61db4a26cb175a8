/*
 * Damages one well-formed pair of Help file and index at a time and expects checkHelpFiles() to
 * name the exact place and cause. Each case starts from a fresh goodPair(), changes raw bytes in
 * either file, and compares the whole fault list as text, so a damage has to give its one fault
 * and no other. The expected offsets, sizes and line numbers follow from the texts in goodPair();
 * changing a topic there means working them out again.
 */
#include "helpsource/help_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "helpsource/help_writer.h"

using namespace platform;
using namespace helpformat;
using namespace helpsource;

namespace {

std::string faultsOf(const std::vector<HelpFault>& faults) {
    std::string out;
    for (const HelpFault& f : faults) {
        out += std::string(f.inIndex ? "HDX:" : "HLP:") + std::to_string(f.line) + ":" + std::to_string(f.column) +
               ": " + f.message + "\n";
    }
    return out;
}

// Three topics; the records are ABS, PRINTF and PUTS in that order.
HelpFiles goodPair() {
    return buildHelpFiles({
        {{{"PRINTF"}}, {"%%PRINTF", "   formatted output"}},
        {{{"abs", 1}}, {"%%ABS", "absolute value"}},
        {{{"PUTS"}}, {"%%PUTS", "writes a line"}},
    });
}

// Numbers count from 1, as in the messages. The pointer goes into the string's own buffer, so it
// must not be kept across a change of the index's size.
char* recordBytes(std::string& hdx, int number) { return hdx.data() + (number - 1) * HDX_RECORD_SIZE; }

TEST(CheckHelpFiles, AcceptsWhatTheWriterBuilds) {
    HelpFiles files = goodPair();
    EXPECT_EQ(faultsOf(checkHelpFiles(files.help, files.hdx)), "");
    // One stray byte after the last line is no line, as the reader sees it.
    files.help += '\x1A';
    EXPECT_EQ(faultsOf(checkHelpFiles(files.help, files.hdx)), "");
}

TEST(CheckHelpFiles, ReportsEachDamageWithItsPlace) {
    // In a record the offset takes bytes 2 to 5, low byte first, the key bytes 6 to 24 and the end
    // rule byte 25; the column in a message is that byte plus one. Setting byte 5 of PUTS to 0x01
    // thus gives 0x01000000 + 53 = 16777269.
    struct Case {
        const char* name;
        std::function<void(HelpFiles&)> damage;
        // The last Help line is 13 characters plus CR LF. Inserting 0xFF 0xFF adds a run of 127
        // spaces, and with the carriage return 13 + 127 + 1 makes the 141 reported.
        std::string faults;
    } cases[] = {
        {"truncated index", [](HelpFiles& f) { f.hdx.resize(f.hdx.size() - 5); },
         "HDX:3:1: record 3: the last 23 bytes of the index are not a whole record\n"},
        {"empty index", [](HelpFiles& f) { f.hdx.clear(); }, "HDX:1:1: the index holds no whole record\n"},
        {"unsorted keys",
         [](HelpFiles& f) {
             // Record 1 is copied out first, because the next line overwrites it.
             std::string first(recordBytes(f.hdx, 1), HDX_RECORD_SIZE);
             f.hdx.replace(0, HDX_RECORD_SIZE, recordBytes(f.hdx, 2), HDX_RECORD_SIZE);
             f.hdx.replace(HDX_RECORD_SIZE, HDX_RECORD_SIZE, first);
         },
         "HDX:2:7: record 2: key \"abs\" is out of order: it sorts before \"PRINTF\" of record 1\n"},
        {"offset not at a line start", [](HelpFiles& f) { recordBytes(f.hdx, 2)[2] += 3; },
         "HDX:2:3: record 2: topic offset 3 is not at a line start, inside line 1\n"},
        {"offset outside the Help file", [](HelpFiles& f) { recordBytes(f.hdx, 3)[5] = 0x01; },
         "HDX:3:3: record 3: topic offset 16777269 lies outside the Help file of 76 bytes\n"},
        {"negative offset", [](HelpFiles& f) { recordBytes(f.hdx, 3)[5] = char(0x80); },
         "HDX:3:3: record 3: topic offset -2147483595 lies outside the Help file of 76 bytes\n"},
        {"0x1A stored without its mask bit",
         [](HelpFiles& f) {
             // A first line of 26 bytes puts PRINTF at 0x1A.
             f.help.insert(0, std::string(24, 'x') + "\r\n");
             // Every topic moves, so every offset has to follow. Only PRINTF's becomes 0x1A; the
             // others go to 56 and 79, small enough that changing the low byte alone is enough.
             for (int r = 1; r <= 3; r++) recordBytes(f.hdx, r)[2] = char(recordBytes(f.hdx, r)[2] + 26);
         },
         "HDX:2:3: record 2: offset byte 2 holds 0x1A without its mask bit\n"},
        {"key with a space", [](HelpFiles& f) { recordBytes(f.hdx, 3)[8] = ' '; },
         "HDX:3:9: record 3: key \"PU\" goes on with byte 0x20, which is neither a word character nor its ending "
         "NUL\n"},
        {"empty key", [](HelpFiles& f) { recordBytes(f.hdx, 1)[6] = 0; },
         "HDX:1:7: record 1: key starts with byte 0x00, not a word character\n"},
        {"full key with end rule 1", [](HelpFiles& f) { std::memset(recordBytes(f.hdx, 1) + 6, 'a', 19); },
         "HDX:1:26: record 1: key fills all 19 bytes, which needs end rule 0, not 1\n"},
        {"line too long", [](HelpFiles& f) { f.help.insert(f.help.size() - 2, std::string(66, 'x')); },
         "HLP:6:81: line is 81 bytes long with its line end; a line holds at most 80\n"},
        {"line decoding past 76 characters", [](HelpFiles& f) { f.help.insert(f.help.size() - 2, "\xFF\xFF"); },
         "HLP:6:15: line decodes to 141 characters before its line feed; a line holds at most 76\n"},
        {"0xFF last before the line feed", [](HelpFiles& f) { f.help.replace(f.help.size() - 2, 1, "\xFF"); },
         "HLP:6:14: space-run byte 0xFF stands last before the line feed, which would be its count\n"},
        {"last line without a line feed", [](HelpFiles& f) { f.help.resize(f.help.size() - 1); },
         "HLP:6:1: the last line has no line feed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpFiles files = goodPair();
        c.damage(files);
        EXPECT_EQ(faultsOf(checkHelpFiles(files.help, files.hdx)), c.faults);
    }
}

}  // namespace
