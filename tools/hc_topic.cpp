/*
 * Turns the bytes of a compiled index and Help file, already in memory, into records and printable
 * text. The records from readIndexRecords feed both dumpIndex and findKey, and a record's topic
 * offset and end rule are what topicLines needs to find a topic and know where it stops.
 */
#include "tools/hc_topic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "helpformat/line_decoding.h"

namespace hc {

namespace {

constexpr int LINES_ALWAYS_SHOWN = 7;

// A key that fills its field has no zero behind it, so the size bounds the loop too. A space
// counts as unprintable and comes out as \x20, which keeps stray blanks visible in the table.
std::string storedKey(const helpformat::HelpIndexRecord& record) {
    std::string key;
    for (int i = 0; i < helpformat::HDX_KEY_SIZE && record.key[i] != '\0'; i++) {
        const uint8_t c = uint8_t(record.key[i]);
        if (c > 0x20 && c < 0x7F) {
            key += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            key += escaped;
        }
    }
    return key;
}

}  // namespace

std::vector<helpformat::HelpIndexRecord> readIndexRecords(std::string_view hdx) {
    // The division rounds down, so a partial record at the end is dropped and the copy below stays
    // inside hdx.
    std::vector<helpformat::HelpIndexRecord> records(hdx.size() / helpformat::HDX_RECORD_SIZE);
    for (size_t i = 0; i < records.size(); i++) {
        std::memcpy(&records[i], hdx.data() + i * helpformat::HDX_RECORD_SIZE, helpformat::HDX_RECORD_SIZE);
        helpformat::restoreCtrlZBytes(records[i]);
    }
    return records;
}

std::string dumpIndex(const std::vector<helpformat::HelpIndexRecord>& records) {
    std::string out = "record  key                  offset      rule\n";
    for (size_t i = 0; i < records.size(); i++) {
        char line[96];
        std::snprintf(line, sizeof line, "%6zu  %-19s  %10u  %u\n", i + 1, storedKey(records[i]).c_str(),
                      unsigned(records[i].topicOffset), unsigned(records[i].endRule));
        out += line;
    }
    return out;
}

int findKey(const std::vector<helpformat::HelpIndexRecord>& records, std::string_view word) {
    char wanted[helpformat::HDX_KEY_SIZE + 1] = {};
    if (word.empty() || word.size() > size_t(helpformat::HDX_KEY_SIZE)) return 0;
    std::memcpy(wanted, word.data(), word.size());
    // A word whose length changes when normalised is refused rather than matched in its altered
    // form.
    if (helpformat::normaliseWord(wanted) != int(word.size())) return 0;
    for (size_t i = 0; i < records.size(); i++) {
        // The extra byte keeps a zero behind a key that fills its field; strcmp relies on it.
        char key[helpformat::HDX_KEY_SIZE + 1] = {};
        std::memcpy(key, records[i].key, helpformat::HDX_KEY_SIZE);
        helpformat::normaliseWord(key);
        if (std::strcmp(key, wanted) == 0) return int(i + 1);
    }
    return 0;
}

std::vector<std::string> topicLines(std::string_view help, uint32_t offset, uint8_t endRule) {
    const int rule = endRule != 0 ? 1 : 0;
    std::vector<std::string> lines;
    size_t pos = offset;
    // The first test also guards the subtraction, which would wrap for an offset past the end;
    // such an offset gives no lines. A single leftover byte is not read as a line.
    while (pos < help.size() && help.size() - pos >= 2) {
        const auto* raw = reinterpret_cast<const uint8_t*>(help.data() + pos);
        const int length =
            helpformat::measureRawLine(raw, int(std::min(help.size() - pos, size_t(helpformat::TOPIC_LINE_MAX_RAW))));
        // Decoded into a line slot's room, as the viewer does, so that the
        // end test sees what the viewer sees.
        char decoded[helpformat::TOPIC_LINE_MAX_TEXT + 2];
        helpformat::expandLine(raw, length, decoded, sizeof decoded);
        if (lines.size() >= size_t(LINES_ALWAYS_SHOWN) && helpformat::classifyLine(decoded, rule) == rule) break;
        std::string text(decoded, std::strcspn(decoded, "\n"));
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(std::move(text));
        // The step is the raw length, not that of the decoded text, which may differ.
        pos += size_t(length);
    }
    return lines;
}

}  // namespace hc
