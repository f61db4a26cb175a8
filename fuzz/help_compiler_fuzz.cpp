// The help source compiler and the checker of compiled pairs.
//
// Input: flags, then by bit 1 either a help source (bit 0: transliterate)
// or a pair: the HDX file's length (16 bits) and bytes, the rest the Help
// file.
//
// Checked: a source the compiler accepts compiles to a pair the checker
// finds no fault in, each record leading to its own heading line; the
// checker lists the Help file's faults before the index's; the tool's
// listing and topic views cope with any pair.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "helpsource/help_check.h"
#include "helpsource/help_source.h"
#include "helpsource/help_writer.h"
#include "tools/hc_topic.h"

using namespace helpformat;
using namespace helpsource;
using namespace hc;

namespace {

constexpr size_t TOPICS_SHOWN_MAX = 16;

std::string faultText(const HelpFault& fault) {
    return std::string(fault.inIndex ? "index" : "help") + ":" + std::to_string(fault.line) + ":" +
           std::to_string(fault.column) + ": " + fault.message;
}

void compileSource(std::string_view source, bool transliterate) {
    HelpSource parsed = parseHelpSource(source, {.transliterate = transliterate});
    if (!parsed.errors.empty()) return;
    HelpFiles files = buildHelpFiles(parsed.topics);
    std::vector<HelpFault> faults = checkHelpFiles(files.help, files.hdx);
    fuzzCheck(faults.empty(),
              "the compiled pair has faults, the first " + (faults.empty() ? "" : faultText(faults[0])));
    std::vector<HelpIndexRecord> records = readIndexRecords(files.hdx);
    for (const HelpIndexRecord& record : records) {
        std::string key = sortKey(std::string_view(record.key, HDX_KEY_SIZE));
        std::vector<std::string> lines = topicLines(files.help, record.topicOffset, record.endRule);
        std::string_view heading = lines.empty() ? std::string_view() : lines[0];
        fuzzCheck(heading.substr(0, 2) == "%%" && sortKey(heading.substr(2)) == key,
                  "the record of " + key + " does not lead to its heading line");
    }
}

void viewPair(const std::string& help, const std::string& hdx) {
    std::vector<HelpFault> faults = checkHelpFiles(help, hdx);
    bool inIndex = false;
    for (const HelpFault& fault : faults) {
        fuzzCheck(!inIndex || fault.inIndex, "a fault of the Help file follows one of the index");
        inIndex = fault.inIndex;
    }
    std::vector<HelpIndexRecord> records = readIndexRecords(hdx);
    fuzzCheck(records.size() == hdx.size() / HDX_RECORD_SIZE, "the listing misses whole records");
    dumpIndex(records);
    for (size_t i = 0; i < records.size() && i < TOPICS_SHOWN_MAX; i++) {
        topicLines(help, records[i].topicOffset, records[i].endRule);
        findKey(records, std::string_view(records[i].key, strnlen(records[i].key, HDX_KEY_SIZE)));
    }
}

}  // namespace

int fuzzHelpCompiler(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t flags = in.byte();
    if (flags & 2) {
        std::string hdx = in.bytes(in.word());
        viewPair(in.rest(), hdx);
    } else {
        compileSource(in.rest(), flags & 1);
    }
    return 0;
}
