// What the pop-up tests and benchmarks both set up: the PatchBlock a
// program starts with, its bytes as a program image's initial data, and an
// index with as many records as it can hold. No test framework here, so
// that bench/ can include it too.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "helpdata/help_writer.h"
#include "program/patch_block.h"

using namespace platform;
using namespace program;
using namespace helpdata;

// The PatchBlock as delivered, reading the help file pair named here.
inline PatchBlock popupPatchBlock(const char* helpFile, const char* hdxFile) {
    PatchBlock patch{};
    std::memcpy(patch.signature, PATCH_SIGNATURE.text().data(), PATCH_SIGNATURE_LENGTH);
    patch.hotKey.shiftMask = 0x0011;
    patch.hotKey.scanCode = 0x003B;
    std::strcpy(patch.helpFile, helpFile);
    std::strcpy(patch.hdxFile, hdxFile);
    std::strcpy(patch.tmpFile, "cvnhv4.tmp");
    patch.selectAttr = 0x78;
    patch.plainAttr = 0x07;
    patch.screenSegment = SCREEN_AUTO;
    patch.frameStyle = 3;
    patch.windowColour = 0x2E;
    patch.textColour = 0x07;
    return patch;
}

// A program image's initial data segment: the PatchBlock at its start.
inline std::vector<uint8_t> patchBlockData(const PatchBlock& patch) {
    std::vector<uint8_t> data(sizeof(PatchBlock));
    std::memcpy(data.data(), &patch, sizeof(PatchBlock));
    return data;
}

// A full index: one-line topics under the keys W00000 to W32766.
inline std::vector<TopicSource> fullIndexTopics() {
    std::vector<TopicSource> topics;
    for (int i = 0; i < HDX_MAX_RECORDS; i++) {
        char key[16];
        std::snprintf(key, sizeof(key), "W%05d", i);
        TopicSource topic;
        topic.keys.push_back({key, 0});
        topic.lines.push_back(std::string("%%") + key);
        topics.push_back(std::move(topic));
    }
    return topics;
}
