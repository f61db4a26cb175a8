/*
 * Encodes text lines into the Help file's form and builds the index records that point at them.
 * HelpWriter keeps a running size: startTopic notes it as the topic's offset, and the lines added
 * afterwards move it on, so a topic has to be started before its lines. The text goes straight to
 * the output callback, while the index entries are kept and sorted when index() is called.
 * buildHelpFiles drives this for topics in memory, and writeHelpFiles puts the result on disk.
 */
#include "helpsource/help_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "helpformat/help_limits.h"
#include "helpformat/line_decoding.h"

namespace helpsource {

namespace {

constexpr int SHORTEST_ENCODED_RUN = 3;  // a pair only saves bytes from three spaces on
// The count shares its byte with the set bit 7, which leaves seven bits for it.
constexpr int LONGEST_RUN = 0x7F;

// Splits long runs and writes a remainder of one or two as plain spaces: 130 spaces give a pair
// for 127 and a pair for 3, while 128 give one pair and one space.
void appendSpaces(std::string& out, int count) {
    while (count >= SHORTEST_ENCODED_RUN) {
        const int run = std::min(count, LONGEST_RUN);
        out += char(helpformat::SPACE_RUN_BYTE);
        out += char(0x80 | run);
        count -= run;
    }
    out.append(size_t(count), ' ');
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only now. A failed open or
    // write also leaves the stream in a failed state, so the single test below covers all three.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string encodeHelpLine(std::string_view text) {
    // The line feed ends a line in the Help file, so one inside the text would make two lines of
    // it.
    if (text.find('\n') != std::string_view::npos) {
        throw std::invalid_argument("a help line holds a line feed: " + std::string(text));
    }
    std::string out;
    out.reserve(text.size() + 2);
    int spaces = 0;
    for (char c : text) {
        if (c == ' ') {
            spaces++;
            continue;
        }
        appendSpaces(out, spaces);
        spaces = 0;
        out += c;
    }
    // Spaces at the end of the text have no character after them to trigger the write in the loop.
    appendSpaces(out, spaces);
    out += "\r\n";
    return out;
}

helpformat::HelpIndexRecord makeIndexRecord(std::string_view key, uint32_t topicOffset, uint8_t endRule) {
    if (key.size() > size_t(helpformat::HDX_KEY_SIZE)) {
        throw std::invalid_argument("a key holds at most 19 bytes: " + std::string(key));
    }
    // Zeroed first, so the mask starts empty and the bytes behind a short key are 0, which is how
    // rankedRecords finds the key's end.
    helpformat::HelpIndexRecord record{};
    record.topicOffset = topicOffset;
    for (int i = 0; i < 4; i++) {
        // A 0x1A in b[1], for example, is stored as 0 and sets bit 1, making the mask 0x02.
        if (record.topicOffset.b[i] == 0x1A) {
            record.topicOffset.b[i] = 0;
            record.ctrlZMask |= uint8_t(1 << i);
        }
    }
    // A key of full length fills the field and has no terminating zero.
    std::memcpy(record.key, key.data(), key.size());
    record.endRule = endRule;
    return record;
}

std::string sortKey(std::string_view key) {
    // One byte more than the longest key, all zero, so the text handed to normaliseWord is always
    // terminated. A longer key is cut, not refused.
    char buffer[helpformat::HDX_KEY_SIZE + 1] = {};
    std::memcpy(buffer, key.data(), std::min(key.size(), size_t(helpformat::HDX_KEY_SIZE)));
    const int length = helpformat::normaliseWord(buffer);
    return std::string(buffer, size_t(length));
}

HelpWriter::HelpWriter(std::function<void(std::string_view)> output) : output_(std::move(output)) {}

void HelpWriter::startTopic(const std::vector<TopicKey>& keys) {
    // The size so far is where the next line will start. The cast loses nothing, because
    // addEncodedLines throws once the size passes the limit of 32-bit offsets. A topic without
    // lines shares its offset with the next one.
    const uint32_t offset = uint32_t(size_);
    topicOffsets_.push_back(offset);
    for (const TopicKey& key : keys) {
        entries_.push_back({sortKey(key.key), makeIndexRecord(key.key, offset, key.endRule)});
    }
}

void HelpWriter::addLine(std::string_view text) { addEncodedLines(encodeHelpLine(text)); }

void HelpWriter::addEncodedLines(std::string_view lines) {
    // Counted and checked before the output call, so the receiver never gets bytes past the limit.
    size_ += lines.size();
    if (size_ > helpformat::HELP_MAX_BYTES) {
        throw std::invalid_argument("the Help file outgrows the index's 32-bit offsets");
    }
    output_(lines);
}

std::string HelpWriter::index() const {
    // Sorting pointers leaves entries_ in the order given, so topics can still be added and
    // index() called again.
    std::vector<const Entry*> sorted;
    sorted.reserve(entries_.size());
    for (const Entry& entry : entries_) sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::string hdx;
    hdx.reserve(sorted.size() * helpformat::HDX_RECORD_SIZE);
    for (const Entry* entry : sorted) {
        hdx.append(reinterpret_cast<const char*>(&entry->record), helpformat::HDX_RECORD_SIZE);
    }
    return hdx;
}

HelpFiles buildHelpFiles(const std::vector<TopicSource>& topics) {
    HelpFiles files;
    size_t text = 0;
    for (const TopicSource& topic : topics) {
        for (const std::string& line : topic.lines) text += line.size() + 2;
    }
    files.help.reserve(text);  // at most: space runs only shrink
    HelpWriter writer([&files](std::string_view bytes) { files.help += bytes; });
    for (const TopicSource& topic : topics) {
        writer.startTopic(topic.keys);
        for (const std::string& line : topic.lines) writer.addLine(line);
    }
    files.hdx = writer.index();
    files.topicOffsets = writer.topicOffsets();
    return files;
}

HelpPaths writeHelpFiles(const HelpFiles& files, const std::filesystem::path& folder, const std::string& baseName) {
    HelpPaths paths{folder / (baseName + ".HLP"), folder / (baseName + ".HDX")};
    // The Help file goes first: if the index then fails, the new Help file is already in place.
    writeFile(paths.help, files.help);
    writeFile(paths.hdx, files.hdx);
    return paths;
}

}  // namespace helpsource
