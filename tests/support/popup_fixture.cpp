/*
 * Prepares what a pop-up run starts from: a patch block pointing at a given help file pair, that
 * block as the raw bytes of a data segment, and topics enough to fill an index to HDX_MAX_RECORDS.
 */
#include "tests/support/popup_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "helpformat/help_records.h"

using namespace platform;
using namespace program;

PatchBlock popupPatchBlock(const char* helpFile, const char* hdxFile) {
    PatchBlock patch;
    std::memcpy(&patch, deliveredPatchBlock().data(), sizeof patch);
    // Cleared first so that a shorter name leaves no tail of the delivered one in the block's
    // bytes.
    std::memset(patch.helpFile, 0, sizeof patch.helpFile);
    std::memset(patch.hdxFile, 0, sizeof patch.hdxFile);
    std::strcpy(patch.helpFile, helpFile);
    std::strcpy(patch.hdxFile, hdxFile);
    return patch;
}

std::vector<uint8_t> patchBlockData(const PatchBlock& patch) {
    std::vector<uint8_t> data(sizeof(PatchBlock));
    std::memcpy(data.data(), &patch, sizeof(PatchBlock));
    return data;
}

std::vector<TopicSource> fullIndexTopics() {
    std::vector<TopicSource> topics;
    for (int i = 0; i < HDX_MAX_RECORDS; i++) {
        char key[16];
        // Zero padding makes text order match number order: W00009 sorts before W00010.
        std::snprintf(key, sizeof(key), "W%05d", i);
        TopicSource topic;
        topic.keys.push_back({key, 0});
        topic.lines.push_back(std::string("%%") + key);
        topics.push_back(std::move(topic));
    }
    return topics;
}
