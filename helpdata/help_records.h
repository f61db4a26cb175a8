// The two byte-exact records of the help data: an HDX index record and the
// 78-byte topic line slot, which is also the TMP file's record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace helpdata {

constexpr uint16_t HDX_RECORD_SIZE = 28;
constexpr int HDX_KEY_SIZE = 19;
constexpr int32_t HDX_MAX_RECORDS = 32767;

struct HelpIndexRecord {
    uint8_t ctrlZMask;  // bit n set: byte 2 + n is really 0x1A
    uint8_t reserved1;
    platform::Le32 topicOffset;
    char key[HDX_KEY_SIZE];
    uint8_t endRule;
    uint8_t reserved2[2];
};
static_assert(sizeof(HelpIndexRecord) == HDX_RECORD_SIZE);
static_assert(offsetof(HelpIndexRecord, topicOffset) == 2);
static_assert(offsetof(HelpIndexRecord, key) == 6);
static_assert(offsetof(HelpIndexRecord, endRule) == 25);

constexpr uint16_t TOPIC_LINE_SIZE = 78;
constexpr int TOPIC_LINE_MAX_RAW = 80;   // bytes of a line, its CR and LF included
constexpr int TOPIC_LINE_MAX_TEXT = 76;  // decoded characters before the line feed

struct TopicLine {
    uint8_t rawLength;
    char text[77];
};
static_assert(sizeof(TopicLine) == TOPIC_LINE_SIZE);

constexpr char WORD_PUNCTUATION[] = "_-.#+";

}  // namespace helpdata
