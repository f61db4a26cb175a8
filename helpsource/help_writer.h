// Host-side writer of a Help file and its HDX index, for dizerod-hc and for
// test fixtures. It runs on the host, not on the emulated PC.
//
//     HelpFiles files = buildHelpFiles({{.keys = {{"PUTS"}}, .lines = {"%%PUTS", "Writes a line."}}});
//     writeHelpFiles(files, folder);  // folder/HELP.HLP and folder/HELP.HDX
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "helpformat/help_records.h"

namespace helpsource {

// One index record that leads to a topic's first line.
struct TopicKey {
    std::string key;  // up to HDX_KEY_SIZE bytes, stored as given
    uint8_t endRule = 0;
};

// One topic: its lines of text, without line ends, and the keys that lead to
// it. A topic without keys is text that no record points at.
struct TopicSource {
    std::vector<TopicKey> keys;
    std::vector<std::string> lines;
};

struct HelpFiles {
    std::string help;                    // the Help file's bytes
    std::string hdx;                     // the HDX file's bytes
    std::vector<uint32_t> topicOffsets;  // where each topic starts in `help`, in the order given
};

// One line in the Help file's form: runs of three or more spaces become a
// 0xFF pair (count byte with bit 7 set, so never 0x0A), then CR LF. Every
// other byte is stored as it stands, so a fixture may hold any byte the
// reader must cope with; no limit is checked here. Throws
// std::invalid_argument for a line feed inside the text.
std::string encodeHelpLine(std::string_view text);

// The record for a key at a topic offset, with the 0x1A mask set and 0
// stored in each flagged offset byte. Throws std::invalid_argument for a key
// longer than HDX_KEY_SIZE.
helpformat::HelpIndexRecord makeIndexRecord(std::string_view key, uint32_t topicOffset, uint8_t endRule);

// The key as the index order sees it: its leading run of word characters,
// upper-cased.
std::string sortKey(std::string_view key);

// Writes a Help file a line at a time, handing its bytes on as they are
// made, so that a compile holds only the index, never the text.
class HelpWriter {
public:
    explicit HelpWriter(std::function<void(std::string_view)> output);

    // Starts a topic at the next line, with a record for every key.
    void startTopic(const std::vector<TopicKey>& keys);
    // Throws std::invalid_argument when the Help file outgrows 32-bit
    // offsets.
    void addLine(std::string_view text);
    // Lines already in the Help file's form, as encodeHelpLine gives them;
    // the same limit.
    void addEncodedLines(std::string_view lines);
    // The HDX file: the records sorted by sortKey, equal keys in the order
    // given.
    std::string index() const;
    const std::vector<uint32_t>& topicOffsets() const { return topicOffsets_; }

private:
    struct Entry {
        std::string order;
        helpformat::HelpIndexRecord record;
    };
    std::function<void(std::string_view)> output_;
    uint64_t size_ = 0;
    std::vector<uint32_t> topicOffsets_;
    std::vector<Entry> entries_;
};

// Both files: the topics one after another, and a record for every key,
// sorted by sortKey with equal keys in the order given. Throws
// std::invalid_argument when the Help file outgrows 32-bit offsets.
HelpFiles buildHelpFiles(const std::vector<TopicSource>& topics);

struct HelpPaths {
    std::filesystem::path help;
    std::filesystem::path hdx;
};

// Writes folder/BASE.HLP and folder/BASE.HDX; throws std::runtime_error when
// a file cannot be written.
HelpPaths writeHelpFiles(const HelpFiles& files, const std::filesystem::path& folder,
                         const std::string& baseName = "HELP");

}  // namespace helpsource
