// What the viewer's later keys keep: the index filter, find in the topic,
// the topics gone back over, the zoomed window, and the buffers they read
// the Help and HDX files into. All of it sits in the viewer's extra range of
// the data segment, one region after the other.
#pragma once
#include <cstdint>

#include "helpformat/help_records.h"
#include "platform/byte_fields.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"
#include "viewer/save_area.h"
#include "viewer/screen_pos.h"

namespace viewer {

constexpr int QUERY_SIZE = 40;       // typed characters, a NUL behind them
constexpr int HISTORY_ENTRIES = 33;  // the topic on show and 32 to go back to

// One topic as it was shown: enough to show it again as it stood.
struct HistoryEntry {
    platform::Le32 topicStart;  // Help file offset of the topic's first line
    platform::Le32 hdxOffset;   // where F7 and F8 stepped from
    platform::Le32 topLine;     // lines above the window
    uint8_t endRule;
    uint8_t cursorRow;  // from the text area's top-left cell
    uint8_t cursorColumn;
    uint8_t reserved;
};
static_assert(sizeof(HistoryEntry) == 16);

struct ExtrasState {
    char query[QUERY_SIZE];  // typed into the help index
    uint8_t queryLength;
    char findText[QUERY_SIZE];
    uint8_t findLength;
    uint8_t matchShown;  // a find's match is on the screen: F3 goes on to the next
    platform::Le32 matchLine;
    uint8_t matchColumn;
    uint8_t findOnOpen;             // the topic chosen from a text search opens at its first match
    uint8_t topicShown;             // a topic has been on show in this pop-up
    platform::Le16 pickedRecord;    // chosen from a filtered index: the record itself, not its key
    platform::Le32 shownHdxOffset;  // the HDX offset the topic on show was opened with
    uint8_t shownEndRule;           // and the end rule it is read with
    HistoryEntry history[HISTORY_ENTRIES];
    uint8_t historyCount;     // entries kept, back and forward
    uint8_t historyPosition;  // the entry of the topic on show
    uint8_t zoomed;
    uint8_t moreKeysOpen;        // the box of the later keys is on the screen
    platform::Le16 halfTopLeft;  // the half window's working corners while zoomed
    platform::Le16 halfBottomRight;
    platform::Le16 halfFrameTopLeft;
    // A record read aside, so that a look-up in the middle of a scan of the
    // Help file leaves the read buffer alone.
    helpformat::HelpIndexRecord asideRecord;
};

constexpr uint16_t EXTRAS_STATE_OFFSET = program::VIEWER_KEYS_OFFSET;
// Help and HDX files are read through this buffer a piece at a time.
constexpr uint16_t READ_BUFFER_OFFSET = 0x17C0;
constexpr uint16_t READ_BUFFER_BYTES = 0x400;
// The application's screen around the half window, under the zoomed one:
// the rows above and below the frame, then the two columns on either side
// of each frame row.
constexpr uint8_t SCREEN_ROWS = 25;
constexpr uint8_t SCREEN_COLUMNS = 80;
constexpr uint8_t SIDE_COLUMNS = 2;
constexpr uint16_t ZOOM_SAVE_OFFSET = 0x1BC0;
constexpr uint16_t ZOOM_SAVE_BYTES =
    (SCREEN_ROWS - WINDOW_ROWS) * SCREEN_COLUMNS * 2 + WINDOW_ROWS * 2 * SIDE_COLUMNS * 2;
// The records a filtered index lists, in the order shown; a text search
// uses the same bytes for its matched lines and their topics, and leaves
// its list at their start.
constexpr uint16_t LIST_AREA_OFFSET = 0x24E0;
constexpr uint16_t LIST_AREA_BYTES = program::KERNEL_BOX_OFFSET - LIST_AREA_OFFSET;
constexpr int MATCH_LIST_ENTRIES = LIST_AREA_BYTES / 2;
constexpr int TEXT_MATCH_ENTRIES = LIST_AREA_BYTES / 10;

static_assert(EXTRAS_STATE_OFFSET + sizeof(ExtrasState) <= READ_BUFFER_OFFSET);
static_assert(READ_BUFFER_OFFSET + READ_BUFFER_BYTES <= ZOOM_SAVE_OFFSET);
static_assert(ZOOM_SAVE_OFFSET + ZOOM_SAVE_BYTES <= LIST_AREA_OFFSET);
static_assert(LIST_AREA_OFFSET + LIST_AREA_BYTES <= program::KERNEL_BOX_OFFSET);

inline ExtrasState& extrasState() {
    return platform::recordAt<ExtrasState>(platform::programDataSegment(), EXTRAS_STATE_OFFSET);
}
inline platform::FarPtr extrasAddress(uint16_t offset) { return {offset, platform::programDataSegment()}; }
inline uint8_t* extrasBytes(uint16_t offset, uint32_t length) {
    return platform::memoryAt(platform::programDataSegment(), offset, length);
}
inline platform::Le16* matchList() {
    return reinterpret_cast<platform::Le16*>(extrasBytes(LIST_AREA_OFFSET, LIST_AREA_BYTES));
}

}  // namespace viewer
