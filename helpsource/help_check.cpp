/*
 * Checks the contents of a Help file and its index against the limits of their format and gathers
 * the faults as a list. checkLines runs first, because the line starts it returns are what
 * checkRecords measures topic offsets against. A fault does not stop the checking of later
 * records, so one call can report many. Each fault carries a flag, true for the index and false
 * for the Help file, then a line or record number and a column, both counted from 1.
 */
#include "helpsource/help_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "helpformat/help_records.h"
#include "helpformat/line_decoding.h"

namespace helpsource {

namespace {

std::string hexByte(uint8_t b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", b);
    return buffer;
}

// Unsigned bytes, so that 0xFF reads as 255 and not as -1 where char is signed.
const uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Checks each line and returns where the lines start.
std::vector<uint32_t> checkLines(std::string_view help, std::vector<HelpFault>& faults) {
    std::vector<uint32_t> starts;
    const uint8_t* raw = bytesOf(help);
    // pos never passes the size, so the unsigned subtraction in the loop's condition cannot wrap.
    size_t pos = 0;
    // One byte after the last line feed is no line: the reader needs two.
    for (int lineNumber = 1; help.size() - pos >= 2; lineNumber++) {
        // Noted before the line is checked, so that a topic starting at a faulty line is not
        // reported as well. The starts come out in rising order, which the binary search in
        // checkRecords needs.
        starts.push_back(uint32_t(pos));
        const size_t lineFeed = help.find('\n', pos);
        if (lineFeed == std::string_view::npos) {
            faults.push_back({false, lineNumber, 1, "the last line has no line feed"});
            break;
        }
        // The line feed is counted: a line of 80 bytes passes, and one of 81 is reported at column
        // 81.
        const int length = int(lineFeed - pos + 1);
        auto fault = [&](int column, std::string message) {
            faults.push_back({false, lineNumber, column, std::move(message)});
        };
        if (length > helpformat::TOPIC_LINE_MAX_RAW) {
            fault(helpformat::TOPIC_LINE_MAX_RAW + 1,
                  "line is " + std::to_string(length) + " bytes long with its line end; a line holds at most 80");
        } else {
            // A space run is two bytes, the marker and its count, and the extra step at the end of
            // the loop passes over the count, so that a count of 0xFF is not taken for another
            // marker. In the three bytes 'A', 0xFF, line feed the marker is at i = 1, right before
            // the line feed, and column 2 is reported.
            for (int i = 0; i < length - 1; i++) {
                if (raw[pos + size_t(i)] != helpformat::SPACE_RUN_BYTE) continue;
                if (i + 1 == length - 1) {
                    fault(i + 1, "space-run byte 0xFF stands last before the line feed, which would be its count");
                }
                i++;
            }
            const int decoded = helpformat::expandLine(raw + pos, length, nullptr, 0);
            if (decoded > helpformat::TOPIC_LINE_MAX_TEXT) {
                // Looks for the shortest beginning of the line that decodes to more than 76
                // characters. The whole line does, so the loop ends; for plain text the column is
                // 77.
                int column = 1;
                while (helpformat::expandLine(raw + pos, column, nullptr, 0) <= helpformat::TOPIC_LINE_MAX_TEXT)
                    column++;
                fault(column, "line decodes to " + std::to_string(decoded) +
                                  " characters before its line feed; a line holds at most 76");
            }
        }
        pos = lineFeed + 1;
    }
    return starts;
}

void checkRecords(std::string_view hdx, size_t helpSize, const std::vector<uint32_t>& lineStarts,
                  std::vector<HelpFault>& faults) {
    const size_t count = hdx.size() / helpformat::HDX_RECORD_SIZE;
    const size_t trailing = hdx.size() % helpformat::HDX_RECORD_SIZE;
    auto fault = [&](size_t number, int column, std::string message) {
        faults.push_back({true, int(number), column, "record " + std::to_string(number) + ": " + message});
    };
    if (count == 0) faults.push_back({true, 1, 1, "the index holds no whole record"});
    if (count > size_t(helpformat::HDX_MAX_RECORDS)) {
        faults.push_back({true, helpformat::HDX_MAX_RECORDS + 1, 1,
                          "the index holds " + std::to_string(count) + " records; it can hold at most 32767"});
    }
    std::string previousKey;
    for (size_t number = 1; number <= count; number++) {
        // A copy, because restoring the offset bytes changes the record while the index itself is
        // read-only.
        helpformat::HelpIndexRecord record;
        std::memcpy(&record, hdx.data() + (number - 1) * helpformat::HDX_RECORD_SIZE, helpformat::HDX_RECORD_SIZE);
        // Has to come before restoreCtrlZBytes, which works on these same bytes. Bit i of the mask
        // belongs to offset byte i: for i = 2 that is bit 0x04, and the fault is reported at
        // column 5.
        for (int i = 0; i < 4; i++) {
            if (record.topicOffset.b[i] == 0x1A && !(record.ctrlZMask & (1 << i))) {
                fault(number, 3 + i, "offset byte " + std::to_string(2 + i) + " holds 0x1A without its mask bit");
            }
        }
        helpformat::restoreCtrlZBytes(record);
        const int32_t offset = int32_t(uint32_t(record.topicOffset));
        // The sign is tested first, since a negative offset would become a huge size_t.
        if (offset < 0 || size_t(offset) >= helpSize) {
            fault(number, 3,
                  "topic offset " + std::to_string(offset) + " lies outside the Help file of " +
                      std::to_string(helpSize) + " bytes");
        } else {
            const auto at = std::upper_bound(lineStarts.begin(), lineStarts.end(), uint32_t(offset));
            if (at == lineStarts.begin() || *(at - 1) != uint32_t(offset)) {
                const std::string where = at == lineStarts.begin()
                                              ? std::string()
                                              : ", inside line " + std::to_string(at - lineStarts.begin());
                fault(number, 3, "topic offset " + std::to_string(offset) + " is not at a line start" + where);
            }
        }
        // One byte more than the field and zeroed, so that a key filling all 19 bytes still ends
        // in a NUL.
        char key[helpformat::HDX_KEY_SIZE + 1] = {};
        std::memcpy(key, record.key, helpformat::HDX_KEY_SIZE);
        int run = 0;
        while (run < helpformat::HDX_KEY_SIZE && helpformat::isWordChar(key[run])) run++;
        const std::string shown(key, size_t(run));
        // At most one of these faults is reported for a key. The key begins at column 7, so in
        // "ab-c" the run is 2 and the fault stands at column 9.
        if (run == 0) {
            fault(number, 7, "key starts with byte " + hexByte(uint8_t(key[0])) + ", not a word character");
        } else if (run < helpformat::HDX_KEY_SIZE && key[run] != '\0') {
            fault(number, 7 + run,
                  "key \"" + shown + "\" goes on with byte " + hexByte(uint8_t(key[run])) +
                      ", which is neither a word character nor its ending NUL");
        } else if (run == helpformat::HDX_KEY_SIZE && record.endRule != 0) {
            fault(number, 26, "key fills all 19 bytes, which needs end rule 0, not " + std::to_string(record.endRule));
        }
        // normaliseWord changes the key in place, so `shown` was taken before it: messages quote
        // this record's key as stored, while the order is judged on the normalised form. Equal
        // keys may follow each other.
        helpformat::normaliseWord(key);
        const std::string sorted(key, strnlen(key, helpformat::HDX_KEY_SIZE));
        if (number > 1 && sorted < previousKey) {
            fault(number, 7,
                  "key \"" + shown + "\" is out of order: it sorts before \"" + previousKey + "\" of record " +
                      std::to_string(number - 1));
        }
        // Replaced even after a fault, so each key is compared with its direct neighbour: in b, z,
        // c, d only c is reported.
        previousKey = sorted;
    }
    // The leftover bytes are reported as the record after the last whole one.
    if (trailing != 0) {
        fault(count + 1, 1, "the last " + std::to_string(trailing) + " bytes of the index are not a whole record");
    }
}

}  // namespace

std::vector<HelpFault> checkHelpFiles(std::string_view help, std::string_view hdx) {
    std::vector<HelpFault> faults;
    const std::vector<uint32_t> lineStarts = checkLines(help, faults);
    checkRecords(hdx, help.size(), lineStarts, faults);
    return faults;
}

}  // namespace helpsource
