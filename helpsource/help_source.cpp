/*
 * Cuts the source at line feeds, turns every line into plain 7-bit text and passes topics, lines
 * and faults to three callbacks as it goes. A line runs through addSourceLine, addLine and
 * readCharacters, and through readHeading if it starts like a heading. ParseState carries the
 * unfinished line and the running totals from one call of feed to the next, so finish must come
 * after the last piece. A fault does not stop the parse: later lines are still checked and handed
 * on, so one run can report many faults. parseHelpSource wraps this for a source that is in memory
 * as a whole.
 */
#include "helpsource/help_source.h"

#include <cstdio>
#include <optional>

#include "helpformat/line_decoding.h"
#include "helpsource/help_transliteration.h"
#include "unicode/utf8.h"

namespace helpsource {

struct ParseState {
    HelpSourceOptions options;
    SourceOutput output;
    std::string pending;  // the line read so far, when it came in more than one piece
    int lineNumber = 0;
    // Headings that passed their own checks, counted on past the limit as well.
    int records = 0;
    // Size of the lines in encoded form, CR LF included; a refused line adds nothing.
    uint64_t helpBytes = 0;
    // Read by finish, which would otherwise report a missing heading when the heading was there
    // but refused.
    bool errorReported = false;
    bool inTopic = false;  // false until the first line
    bool tooManyReported = false;
    bool tooLargeReported = false;
};

namespace {

constexpr int TAB_STOP = 8;
constexpr char RULE_OPEN[] = "{rule=";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A source line after tabs, transliteration and trailing blanks, with the
// source column of every character it holds.
struct LineText {
    std::string text;
    // Runs parallel to text, so index i of both is the same character. "a<tab>b" gives the columns
    // 1, seven times 2, then 3: an error after a tab still points at the source byte and not at
    // the expanded position.
    std::vector<int> columns;
};

void addChar(LineText& line, char c, int column) {
    line.text += c;
    line.columns.push_back(column);
}

// Both members have to shrink together, or a later error would look up the wrong column.
void cutLine(LineText& line, size_t length) {
    line.text.resize(length);
    line.columns.resize(length);
}

void addError(ParseState& state, int line, int column, std::string message) {
    state.errorReported = true;
    state.output.error({line, column, std::move(message)});
}

std::string hexByte(uint8_t b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", b);
    return buffer;
}

// The characters of one source line; false after reporting one that cannot
// be stored.
bool readCharacters(ParseState& state, std::string_view bytes, int lineNumber, LineText& line) {
    size_t i = 0;
    // The mark is skipped but its bytes still count, so the first character after it is at column
    // 4.
    if (lineNumber == 1 && bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) i = BYTE_ORDER_MARK.size();
    while (i < bytes.size()) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character in the tests below.
        const uint8_t b = uint8_t(bytes[i]);
        const int column = int(i) + 1;
        if (b == '\t') {
            // The body runs before the test, so a tab that already stands at a stop still moves
            // on: from length 8 to 16. Stops are counted in characters produced, not in source
            // bytes.
            do addChar(line, ' ', column);
            while (line.text.size() % TAB_STOP != 0);
            i++;
        } else if (b < 0x20 || b == 0x7F) {
            // This takes in a CR within the line; addSourceLine has removed just the one directly
            // before the line end.
            addError(state, lineNumber, column, "control character " + hexByte(b) + " cannot be stored");
            return false;
        } else if (b < 0x80) {
            addChar(line, char(b), column);
            i++;
        } else if (!state.options.transliterate) {
            addError(state, lineNumber, column, "byte " + hexByte(b) + " is outside 7-bit ASCII");
            return false;
        } else {
            const unicode::Utf8Char decoded = unicode::decodeUtf8(bytes.substr(i));
            if (decoded.status != unicode::Utf8Status::Valid) {
                addError(state, lineNumber, column, "byte " + hexByte(b) + " is not valid UTF-8");
                return false;
            }
            // One code point may become several characters, and they all get the column of its
            // first byte.
            const char* ascii = transliterate(decoded.codePoint);
            if (!ascii) {
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", unsigned(decoded.codePoint));
                addError(state, lineNumber, column, std::string("character ") + name + " has no ASCII transliteration");
                return false;
            }
            for (const char* p = ascii; *p; p++) addChar(line, *p, column);
            i += decoded.length;
        }
    }
    // Tabs are spaces by now, so testing for spaces is enough. A blank line ends up empty and is
    // still a line of its topic.
    size_t end = line.text.size();
    while (end > 0 && line.text[end - 1] == ' ') end--;
    cutLine(line, end);
    return true;
}

// The key and end rule of a heading line, its rule mark cut from the text;
// none after reporting a fault.
std::optional<TopicKey> readHeading(ParseState& state, LineText& line, int lineNumber) {
    const std::string& text = line.text;
    // Starts behind the "%%". addLine calls this only for a text longer than two characters whose
    // third is not a space, so columns[2] exists.
    size_t keyEnd = 2;
    while (keyEnd < text.size() && text[keyEnd] != ' ' && text[keyEnd] != '{') keyEnd++;
    const std::string key = text.substr(2, keyEnd - 2);
    // Happens when "{" follows the "%%" directly, as in "%%{rule=1}".
    if (key.empty()) {
        addError(state, lineNumber, line.columns[2], "heading has no key before its end rule");
        return std::nullopt;
    }
    for (size_t i = 0; i < key.size(); i++) {
        if (!helpformat::isWordChar(key[i])) {
            addError(state, lineNumber, line.columns[2 + i],
                     "key \"" + key + "\" holds '" + key[i] +
                         "', which is not a word character (letters, digits and _-.#+)");
            return std::nullopt;
        }
    }
    if (key.size() > size_t(helpformat::HDX_KEY_SIZE)) {
        // Points at the first character too many, the 20th of the key. That index exists because
        // the key is longer than the limit.
        addError(state, lineNumber, line.columns[2 + helpformat::HDX_KEY_SIZE],
                 "key \"" + key + "\" is " + std::to_string(key.size()) + " characters long; a key holds at most 19");
        return std::nullopt;
    }
    TopicKey heading{key, 0};
    // Searching from the key's end also finds a mark with no space before it, as in
    // "%%PUTS{rule=1}". A "{" that opens something else stays ordinary text.
    const size_t rule = text.find(RULE_OPEN, keyEnd);
    if (rule == std::string::npos) return heading;
    // Takes everything to the line's end, so text or a second mark behind the first makes the
    // comparison fail. Trailing blanks do no harm, as readCharacters has dropped them.
    const std::string mark = text.substr(rule);
    if (mark != "{rule=0}" && mark != "{rule=1}") {
        addError(state, lineNumber, line.columns[rule],
                 "an end rule is written {rule=0} or {rule=1} at the end of the heading line");
        return std::nullopt;
    }
    // "{rule=" is six characters long, so the digit is at index 6.
    heading.endRule = uint8_t(mark[6] - '0');
    if (heading.endRule != 0 && key.size() == size_t(helpformat::HDX_KEY_SIZE)) {
        addError(state, lineNumber, line.columns[rule], "a key of 19 characters can only have end rule 0");
        return std::nullopt;
    }
    // The blanks before the mark go too, leaving no trailing spaces in the Help file. This comes
    // before addLine measures the line, so the mark does not count towards the line's limit.
    size_t end = rule;
    while (end > 0 && text[end - 1] == ' ') end--;
    cutLine(line, end);
    return heading;
}

// A line with a fault of its own returns early: it is not handed on, starts no topic and changes
// no total. The lines below a refused heading therefore go to the topic before it. The two limits
// on totals are reported once each, and the line is still handed on.
void addLine(ParseState& state, std::string_view bytes, int lineNumber) {
    LineText line;
    if (!readCharacters(state, bytes, lineNumber, line)) return;
    std::optional<TopicKey> heading;
    // "%%" alone and "%%" before a space fail this test and remain plain text.
    if (line.text.size() > 2 && line.text.compare(0, 2, "%%") == 0 && line.text[2] != ' ') {
        heading = readHeading(state, line, lineNumber);
        if (!heading) return;
    }
    if (line.text.size() > size_t(helpformat::HELP_LINE_MAX_VISIBLE)) {
        addError(state, lineNumber, line.columns[helpformat::HELP_LINE_MAX_VISIBLE],
                 "line is " + std::to_string(line.text.size()) + " characters long; a line holds at most " +
                     std::to_string(helpformat::HELP_LINE_MAX_VISIBLE));
        return;
    }
    // The increment stands before the flag test so that it runs for every heading that gets here,
    // even after the error has been reported.
    if (heading && ++state.records > helpformat::HDX_MAX_RECORDS && !state.tooManyReported) {
        state.tooManyReported = true;
        addError(state, lineNumber, 1,
                 "heading " + std::to_string(state.records) + " is one too many; an index holds at most " +
                     std::to_string(helpformat::HDX_MAX_RECORDS) + " records");
    }
    // Checked before the line is handed on, so that a writer never sees a
    // Help file larger than allowed.
    state.helpBytes += encodeHelpLine(line.text).size();
    // A file of exactly maxHelpBytes is still accepted.
    if (state.helpBytes > state.options.maxHelpBytes && !state.tooLargeReported) {
        state.tooLargeReported = true;
        addError(state, lineNumber, 1,
                 "the Help file grows past " + std::to_string(state.options.maxHelpBytes) +
                     " bytes here, more than its index offsets can address");
    }
    // The receiver needs a topic before its first line, so text ahead of any heading opens one
    // without keys. A blank first line does this too.
    if (heading) {
        state.output.startTopic({*heading});
    } else if (!state.inTopic) {
        state.output.startTopic({});
    }
    state.inTopic = true;
    state.output.line(line.text);
}

void addSourceLine(ParseState& state, std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    // Counts refused lines as well, which keeps the numbers of later errors right.
    addLine(state, bytes, ++state.lineNumber);
}

}  // namespace

HelpSourceParser::HelpSourceParser(const HelpSourceOptions& options, SourceOutput output)
    : state_(std::make_unique<ParseState>()) {
    state_->options = options;
    state_->output = std::move(output);
}

// Defined here because unique_ptr needs the complete ParseState to delete it, and the header only
// declares that type.
HelpSourceParser::~HelpSourceParser() = default;

void HelpSourceParser::feed(std::string_view bytes) {
    ParseState& state = *state_;
    for (size_t end; (end = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
        // With nothing held over, the line is parsed straight from the caller's bytes without a
        // copy. Otherwise it is joined first: "ab" and then "c\nd" gives the line "abc" and leaves
        // "d" pending.
        if (state.pending.empty()) {
            addSourceLine(state, bytes.substr(0, end));
        } else {
            state.pending.append(bytes.substr(0, end));
            addSourceLine(state, state.pending);
            // Cleared only after the call, which reads the line through a view of this string.
            state.pending.clear();
        }
    }
    // Appends, because a long line may span several pieces that hold no line feed.
    state.pending.append(bytes);
}

void HelpSourceParser::finish() {
    ParseState& state = *state_;
    // Only the source's last byte can be the end mark, and it is never
    // followed by a line end.
    if (!state.pending.empty() && state.pending.back() == '\x1A') state.pending.pop_back();
    // A source that ends in a line feed, with or without the end mark after it, has nothing left
    // here and gets no extra empty line.
    if (!state.pending.empty()) addSourceLine(state, state.pending);
    state.pending.clear();
    if (state.records == 0 && !state.errorReported) {
        addError(state, 1, 1, "no heading line (%%KEY): the index would be empty");
    }
}

HelpSource parseHelpSource(std::string_view text, const HelpSourceOptions& options) {
    HelpSource result;
    // The line callback uses topics.back(), which relies on addLine calling startTopic before the
    // first line.
    HelpSourceParser parser(options,
                            {.startTopic =
                                 [&](const std::vector<TopicKey>& keys) {
                                     result.topics.push_back({keys, {}});
                                 },
                             .line = [&](std::string_view line) { result.topics.back().lines.emplace_back(line); },
                             .error = [&](const SourceError& error) { result.errors.push_back(error); }});
    parser.feed(text);
    parser.finish();
    return result;
}

}  // namespace helpsource
