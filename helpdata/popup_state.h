// The state a pop-up's parts share: one record at a fixed place in the
// program's data segment, all zero when the program is loaded, kept from one
// pop-up to the next. The topic reader's work buffers follow it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "helpformat/help_records.h"
#include "helpformat/line_decoding.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"

namespace helpdata {

constexpr int LINE_RING_SLOTS = 7;
constexpr int SEARCH_WORD_SIZE = 20;  // 19 characters and a NUL

// Handle fields hold DOS's result as it came: -1 after a failed open.
struct PopupState {
    platform::Le16 helpHandle;
    platform::Le16 hdxHandle;
    platform::Le16 tmpHandle;          // 0: not created in this pop-up
    platform::Le16 savedCursor;        // ScreenPos
    platform::Le16 savedCursorShape;   // start line high, end line low
    platform::Le16 windowTopLeft;      // ScreenPos
    platform::Le16 windowBottomRight;  // ScreenPos
    platform::Le16 frameTopLeft;       // ScreenPos
    platform::Le32 recordCount;
    helpformat::HelpIndexRecord record;  // the record read last
    platform::Le32 recordNumber;         // from 1: the record probed or listed last
    char searchWord[SEARCH_WORD_SIZE];
    uint8_t topicEndRule;                             // 0 or 1
    platform::Le16 indexStart;                        // record at which the help index opens at once; 0: none
    helpformat::TopicLine lineRing[LINE_RING_SLOTS];  // slots 1 to 7
    uint8_t ringTop;                                  // slot on the window's top text row
    uint8_t topicEnded;
    uint8_t scrolling;
    platform::Le32 topicStart;
};
static_assert(sizeof(PopupState) == 628);
static_assert(offsetof(PopupState, record) == 0x14);
static_assert(offsetof(PopupState, searchWord) == 0x34);
static_assert(offsetof(PopupState, lineRing) == 0x4B);
static_assert(offsetof(PopupState, ringTop) == 0x26D);

// The reader's buffers: one read of the Help file and its decoded line.
struct TopicReaderBuffers {
    uint8_t raw[helpformat::TOPIC_LINE_MAX_RAW];
    char decoded[helpformat::DECODED_LINE_SIZE];
};
constexpr uint16_t TOPIC_READER_BUFFERS_OFFSET = 0x0500;
static_assert(program::POPUP_STATE_OFFSET + sizeof(PopupState) <= TOPIC_READER_BUFFERS_OFFSET);
static_assert(TOPIC_READER_BUFFERS_OFFSET + sizeof(TopicReaderBuffers) <= program::SAVE_AREAS_OFFSET);

// The running copy's own records.
inline PopupState& popupState() {
    return platform::recordAt<PopupState>(platform::programDataSegment(), program::POPUP_STATE_OFFSET);
}
inline TopicReaderBuffers& topicReaderBuffers() {
    return platform::recordAt<TopicReaderBuffers>(platform::programDataSegment(), TOPIC_READER_BUFFERS_OFFSET);
}

// Where a member of the running copy's PopupState stands, for DOS calls
// that read or write emulated memory in place.
inline platform::FarPtr popupStateAddress(size_t memberOffset) {
    return {uint16_t(program::POPUP_STATE_OFFSET + memberOffset), platform::programDataSegment()};
}

// A handle field as DOS gave it (the failure value -1 included).
inline int fileHandle(const platform::Le16& field) { return int16_t(uint16_t(field)); }
// Handles 0 to 4 are the standard ones; only a handle above them is a file
// of this pop-up.
inline bool handleIsOpen(const platform::Le16& field) { return fileHandle(field) > 4; }

// Slot `number` (1 to 7) of the line ring.
inline helpformat::TopicLine& ringSlot(int number) { return popupState().lineRing[number - 1]; }

}  // namespace helpdata
