/*
 * Feeds small Help sources to the parser and checks the topics or the errors that come out, each
 * error with its line and column. parseHelpSource() takes the whole text at once, while
 * HelpSourceParser takes it in pieces and hands topics, lines and errors to callbacks; the last
 * test holds the two to the same result. Errors are compared as one text from errorsOf(), so their
 * order and number count too. Lines come out without line ends, yet the limit on the Help file's
 * size counts a CR LF for each.
 */
#include "helpsource/help_source.h"

#include <gtest/gtest.h>

#include "helpsource/help_transliteration.h"

using namespace platform;
using namespace helpformat;
using namespace helpsource;

namespace {

std::string errorsOf(const HelpSource& source) {
    std::string out;
    for (const SourceError& e : source.errors) {
        out += std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message + "\n";
    }
    return out;
}

TEST(ParseHelpSource, HeadingsStartTopicsAndReferencesGiveNoRecord) {
    // The literal mixes LF and CR LF and has a byte order mark and a closing 0x1A, none of which
    // may show up in the lines. Trailing spaces go too, the tab becomes eight spaces, and the end
    // rule is cut from its heading together with the blank before it.
    const HelpSource source = parseHelpSource(
        "\xEF\xBB\xBFpreamble\n"
        "%%PRINTF formatted output {rule=1}\r\n"
        "\tprintf(fmt, ...);   \n"
        "see %%PUTS and %% notes\n"
        "%%PUTS\n"
        "%%printf{rule=0}\n"
        "%%abcdefghijklmnopqrs\n"
        "last line\x1A");
    ASSERT_EQ(errorsOf(source), "");
    // ASSERT, since the code below indexes the topics. The five are the text before the first
    // heading and one for each of the four headings; a %% further inside a line starts none.
    ASSERT_EQ(source.topics.size(), 5u);
    EXPECT_TRUE(source.topics[0].keys.empty());
    EXPECT_EQ(source.topics[0].lines, std::vector<std::string>{"preamble"});
    struct Expected {
        const char* key;
        uint8_t endRule;
        std::vector<std::string> lines;
        // clang-format off
    } expected[] = {
        {"PRINTF", 1, {"%%PRINTF formatted output", "        printf(fmt, ...);", "see %%PUTS and %% notes"}},
        {"PUTS", 0, {"%%PUTS"}},
        {"printf", 0, {"%%printf"}},
        {"abcdefghijklmnopqrs", 0, {"%%abcdefghijklmnopqrs", "last line"}},
    };
    // clang-format on
    for (size_t i = 0; i < std::size(expected); i++) {
        SCOPED_TRACE(expected[i].key);
        // Topic 0 is the preamble without a key, so the expected headings begin at topic 1.
        const TopicSource& topic = source.topics[i + 1];
        ASSERT_EQ(topic.keys.size(), 1u);
        EXPECT_EQ(topic.keys[0].key, expected[i].key);
        EXPECT_EQ(topic.keys[0].endRule, expected[i].endRule);
        EXPECT_EQ(topic.lines, expected[i].lines);
    }
}

TEST(ParseHelpSource, RefusesWhatTheFormatCannotHold) {
    // The source limit of 75 characters is one below the 76 that checkHelpFiles() allows, because
    // that count includes the carriage return.
    const std::string line75(75, 'x');
    std::string records;
    // Repeating a key is no error in itself, so the only thing to refuse here is heading 32768.
    for (int i = 0; i < HDX_MAX_RECORDS + 1; i++) records += "%%K\n";
    struct Case {
        const char* name;
        // The NUL case passes its length, 9, as the text would otherwise end at the NUL. The form
        // feed case splits its literal, since the letters of "feed" would be read as more hex
        // digits.
        std::string text;
        // Columns count places in the source, not in the expanded line: a tab and 68 letters make
        // 8 + 68 = 76 characters, yet the error is at column 69, the letter that goes over.
        std::string errors;
        // Cases that leave this out run without transliteration. For maxHelpBytes = 18 the first
        // lines take 5, 12 and 6 bytes with CR LF: the third brings the sum from 17 to 23 and is
        // reported, and the fourth adds no second error.
        HelpSourceOptions options = {};
        // clang-format off
    } cases[] = {
        {"line of 77 characters", "%%A\n" + line75 + "yz\n",
         "2:76: line is 77 characters long; a line holds at most 75\n"},
        {"a tab pushes a line over", "%%A\n\t" + std::string(68, 'x') + "\n",
         "2:69: line is 76 characters long; a line holds at most 75\n"},
        {"byte above 0x7F", "%%A\nCaf\xC3\xA9\n", "2:4: byte 0xC3 is outside 7-bit ASCII\n"},
        {"control character", "%%A\nform\x0C" "feed\n", "2:5: control character 0x0C cannot be stored\n"},
        {"carriage return inside a line", "%%A\na\rb\n", "2:2: control character 0x0D cannot be stored\n"},
        {"NUL byte", std::string("%%A\nab\0c\n", 9), "2:3: control character 0x00 cannot be stored\n"},
        {"key with a character outside the word set", "%%PRI!NTF text\n",
         "1:6: key \"PRI!NTF\" holds '!', which is not a word character (letters, digits and _-.#+)\n"},
        {"key of 20 characters", "%%abcdefghijklmnopqrst\n",
         "1:22: key \"abcdefghijklmnopqrst\" is 20 characters long; a key holds at most 19\n"},
        {"key of 19 characters with end rule 1", "%%abcdefghijklmnopqrs {rule=1}\n",
         "1:23: a key of 19 characters can only have end rule 0\n"},
        {"end rule other than 0 and 1", "%%A {rule=2}\n",
         "1:5: an end rule is written {rule=0} or {rule=1} at the end of the heading line\n"},
        {"text after the end rule", "%%A {rule=1} more\n",
         "1:5: an end rule is written {rule=0} or {rule=1} at the end of the heading line\n"},
        {"heading without a key", "%%{rule=1}\n", "1:3: heading has no key before its end rule\n"},
        {"no heading at all", "just text\n%% not a heading\n",
         "1:1: no heading line (%%KEY): the index would be empty\n"},
        {"empty source", "", "1:1: no heading line (%%KEY): the index would be empty\n"},
        {"one record too many", records,
         "32768:1: heading 32768 is one too many; an index holds at most 32767 records\n"},
        {"Help file too large for the offsets", "%%A\n0123456789\nmore\nmore\n",
         "3:1: the Help file grows past 18 bytes here, more than its index offsets can address\n", {.maxHelpBytes = 18}},
        {"every bad line is reported", "%%A\n\x80\n%%B!\n",
         "2:1: byte 0x80 is outside 7-bit ASCII\n3:4: key \"B!\" holds '!', which is not a word character "
         "(letters, digits and _-.#+)\n"},
        {"invalid UTF-8", "%%A\nab\xC3(\n", "2:3: byte 0xC3 is not valid UTF-8\n", {.transliterate = true}},
        {"overlong UTF-8", "%%A\n\xC0\xAF\n", "2:1: byte 0xC0 is not valid UTF-8\n", {.transliterate = true}},
        {"character without a stand-in", "%%A\nx \xE4\xB8\xAD\n",
         "2:3: character U+4E2D has no ASCII transliteration\n", {.transliterate = true}},
        {"transliterated line too long", "%%A\n" + std::string(74, 'x') + "\xE2\x80\xA6\n",
         "2:75: line is 77 characters long; a line holds at most 75\n", {.transliterate = true}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A line with several bad bytes gives one error, at the first of them: the 0xA9 after 0xC3
        // goes unmentioned.
        EXPECT_EQ(errorsOf(parseHelpSource(c.text, c.options)), c.errors);
    }
}

TEST(ParseHelpSource, LimitsThemselvesAreAccepted) {
    std::string records;
    for (int i = 0; i < HDX_MAX_RECORDS; i++) records += "%%K\n";
    const std::string line75(75, 'x');
    // Each text sits right at a limit. The blanks and the tab after the 75 letters are dropped
    // before the line is measured, so they do not push it over.
    const std::string cases[] = {records, "%%A\n" + line75 + "\n", "%%A\n" + line75 + "    \t\n",
                                 "%%abcdefghijklmnopqrs {rule=0}\n"};
    for (const auto& text : cases) {
        // The text of 32767 headings is 131068 bytes long; the cut keeps most of it out of a
        // failure message.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(errorsOf(parseHelpSource(text)), "");
    }
    // With CR LF the lines take 5 + 12 + 6 = 23 bytes, so a file exactly as large as the limit
    // passes.
    EXPECT_EQ(errorsOf(parseHelpSource("%%A\n0123456789\nmore\n", {.maxHelpBytes = 23})), "");
}

TEST(ParseHelpSource, TransliteratesToAscii) {
    // The literal is split before the last letter of the German word, as the e would otherwise be
    // read as part of the hex escape.
    const HelpSource source = parseHelpSource(
        "%%A\nCaf\xC3\xA9 \xE2\x80\x9Cna\xC3\xAFve\xE2\x80\x9D \xE2\x80\x93 Stra\xC3\x9F"
        "e\xE2\x80\xA6\n",
        {.transliterate = true});
    ASSERT_EQ(errorsOf(source), "");
    EXPECT_EQ(source.topics[0].lines[1], "Cafe \"naive\" - Strasse...");
    EXPECT_STREQ(transliterate(0x00E9), "e");
    // A plain ASCII letter gives null as well, so null alone does not mean that a character cannot
    // be stored.
    EXPECT_EQ(transliterate(U'A'), nullptr);
}

// The compiler hands the source over in pieces; where they break must not
// matter, not even inside a CR LF, a UTF-8 sequence or before the end mark.
TEST(HelpSourceParser, PiecesOfAnySizeParseAsTheWhole) {
    // The first source parses without errors, the second collects several and has a 0x1A with more
    // input after it, and the third has no heading at all.
    const std::string sources[] = {
        "\xEF\xBB\xBFpre\r\n%%A one {rule=1}\r\n\tx\n\n%%B\nna\xC3\xAFve\nlast\x1A",
        "%%A\nfine\n%%BAD,KEY\nbad\x01\n" + std::string(76, 'x') + "\n%%C\x1A\n",
        "no heading\r\n",
    };
    for (const std::string& text : sources) {
        const HelpSource whole = parseHelpSource(text, {.transliterate = true});
        // Pieces of one byte put a break at every possible place; the last size hands over the
        // whole text in one call.
        for (size_t size = 1; size <= text.size(); size++) {
            SCOPED_TRACE(testing::Message() << text.substr(0, 12) << " in pieces of " << size);
            HelpSource pieces;
            // The line callback adds to the topic opened last, so the parser has to call
            // startTopic before the first line, with an empty key list for text ahead of any
            // heading.
            HelpSourceParser parser(
                {.transliterate = true},
                {.startTopic =
                     [&](const std::vector<TopicKey>& keys) {
                         pieces.topics.push_back({keys, {}});
                     },
                 .line = [&](std::string_view line) { pieces.topics.back().lines.emplace_back(line); },
                 .error = [&](const SourceError& error) { pieces.errors.push_back(error); }});
            for (size_t at = 0; at < text.size(); at += size) parser.feed(std::string_view(text).substr(at, size));
            // The last line may come without a line feed, so only finish() tells the parser that
            // the line is complete.
            parser.finish();
            EXPECT_EQ(errorsOf(pieces), errorsOf(whole));
            // ASSERT before the loop, which uses one index for both lists.
            ASSERT_EQ(pieces.topics.size(), whole.topics.size());
            for (size_t i = 0; i < whole.topics.size(); i++) {
                EXPECT_EQ(pieces.topics[i].lines, whole.topics[i].lines);
                ASSERT_EQ(pieces.topics[i].keys.size(), whole.topics[i].keys.size());
                for (size_t k = 0; k < whole.topics[i].keys.size(); k++) {
                    EXPECT_EQ(pieces.topics[i].keys[k].key, whole.topics[i].keys[k].key);
                    EXPECT_EQ(pieces.topics[i].keys[k].endRule, whole.topics[i].keys[k].endRule);
                }
            }
        }
    }
}

}  // namespace
