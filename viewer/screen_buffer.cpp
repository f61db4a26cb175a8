#include "viewer/screen_buffer.h"

#include "platform/machine.h"
#include "platform/memory.h"
#include "startup/patch_block.h"

namespace {
constexpr uint8_t MONO_MODE = 7;
constexpr char CARRIAGE_RETURN = 0x0D;
}  // namespace

uint16_t videoSegment() {
    return peekByte(BDA_SEGMENT, BDA_VIDEO_MODE) == MONO_MODE ? VIDEO_MONO_SEGMENT : VIDEO_COLOUR_SEGMENT;
}

void waitRetrace() {
    // Let a retrace already under way pass, so the write gets a whole one.
    while (portIn(PORT_CGA_STATUS) & CGA_STATUS_RETRACE) {
    }
    disableInterrupts();
    while (!(portIn(PORT_CGA_STATUS) & CGA_STATUS_RETRACE)) {
    }
}

void putText(uint8_t row, uint8_t column, uint8_t attribute, const char* text) {
    uint16_t segment = videoSegment();
    uint16_t position = cellOffset(row, column);
    if (needsRetraceWait(segment)) waitRetrace();
    for (; *text; ++text) {
        if (*text == CARRIAGE_RETURN) {
            position = uint16_t((position + SCREEN_ROW_BYTES) / SCREEN_ROW_BYTES * SCREEN_ROW_BYTES);
            continue;
        }
        pokeByte(segment, position, uint8_t(*text));
        pokeByte(segment, uint16_t(position + 1), attribute);
        position = uint16_t(position + SCREEN_CELL_BYTES);
    }
    enableInterrupts();
}

uint8_t screenGetByte(uint16_t offset) { return peekByte(patchBlock().screenSegment, offset); }

void screenPutByte(uint16_t offset, uint8_t value) { pokeByte(patchBlock().screenSegment, offset, value); }
