// The manual-page import's cleanup of a formatter's output, and the topic
// made of it, on any bytes.
//
// Input: the width (a byte), then the formatter's output.
//
// Checked: the plain lines are printable ASCII within the width, without
// trailing blanks or blank lines at either end; the topic's lines keep the
// width, only its first line is a heading, and the topic compiles to a pair
// the checker finds no fault in.
#include <string>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "helpformat/line_decoding.h"
#include "helpsource/help_check.h"
#include "helpsource/help_writer.h"
#include "manpages/formatter_output.h"
#include "manpages/page_topic.h"

using namespace manpages;

namespace {

constexpr int WIDTH_MIN = 20;
constexpr int WIDTH_MAX = 75;

void checkPlain(const PlainText& plain, int width) {
    for (size_t i = 0; i < plain.lines.size(); i++) {
        const std::string& line = plain.lines[i];
        std::string where = "line " + std::to_string(i + 1);
        fuzzCheck(int(line.size()) <= width, where + " is wider than " + std::to_string(width));
        for (char c : line) fuzzCheck(c >= 0x20 && c < 0x7F, where + " holds a byte that is not printable ASCII");
        fuzzCheck(line.empty() || line.back() != ' ', where + " ends in a blank");
    }
    if (!plain.lines.empty())
        fuzzCheck(!plain.lines.front().empty() && !plain.lines.back().empty(), "a blank line at an end of the text");
}

}  // namespace

int fuzzManText(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    int width = WIDTH_MIN + in.byte() % (WIDTH_MAX - WIDTH_MIN + 1);
    PlainText plain = plainFormatterText(in.rest(), width);
    checkPlain(plain, width);

    PageTopic topic = pageTopic("page", "3", {"alias"}, plain, width);
    fuzzCheck(!topic.lines.empty() && topic.lines[0].rfind("%%", 0) == 0, "the topic has no heading line");
    for (size_t i = 0; i < topic.lines.size(); i++) {
        const std::string& line = topic.lines[i];
        fuzzCheck(int(line.size()) <= width, "topic line " + std::to_string(i + 1) + " is wider than the window");
        if (i > 0)
            for (int rule : {0, 1})
                fuzzCheck(helpformat::classifyLine(line.c_str(), rule) == helpformat::LINE_PLAIN,
                          "topic line " + std::to_string(i + 1) + " would end the topic: " + line);
    }
    helpsource::TopicSource source;
    for (const std::string& key : chooseKeys(topic.names).keys) source.keys.push_back({key, 0});
    source.lines = topic.lines;
    helpsource::HelpFiles files = helpsource::buildHelpFiles({source});
    std::vector<helpsource::HelpFault> faults = helpsource::checkHelpFiles(files.help, files.hdx);
    fuzzCheck(faults.empty(),
              "the topic compiles with faults, the first: " + (faults.empty() ? std::string() : faults[0].message));
    return 0;
}
