/*
 * Writes to video memory without the BIOS. putText finds its segment from the current video mode,
 * while the byte functions use the configured screenSegment, so the two need not address the same
 * buffer. waitRetrace leaves interrupts disabled and putText enables them again after its last
 * cell.
 */
#include "viewer/screen_buffer.h"

#include "platform/addresses.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "program/patch_block.h"

namespace viewer {

namespace {}  // namespace

uint16_t videoSegment() {
    return platform::peekByte(platform::BDA_SEGMENT, platform::BDA_VIDEO_MODE) == platform::VIDEO_MODE_MONO
               ? platform::VIDEO_MONO_SEGMENT
               : platform::VIDEO_COLOUR_SEGMENT;
}

void waitRetrace() {
    // Let a retrace already under way pass, so the write gets a whole one.
    while (platform::portIn(platform::PORT_CGA_STATUS) & platform::CGA_STATUS_RETRACE) {
    }
    // Disabled before the second wait, so that no interrupt can use up retrace time between its
    // start and the first write.
    platform::disableInterrupts();
    while (!(platform::portIn(platform::PORT_CGA_STATUS) & platform::CGA_STATUS_RETRACE)) {
    }
}

void putText(uint8_t row, uint8_t column, uint8_t attribute, const char* text) {
    uint16_t segment = videoSegment();
    uint16_t position = cellOffset(row, column);
    if (needsRetraceWait(segment)) waitRetrace();
    for (; *text; ++text) {
        if (*text == CARRIAGE_RETURN) {
            // Rounds up to the next row start: offset 330 (row 2, column 5) gives 480, row 3.
            // After a text that fills column 79 the offset is already at a row start, so a return
            // moves one further row down.
            position = uint16_t((position + SCREEN_ROW_BYTES) / SCREEN_ROW_BYTES * SCREEN_ROW_BYTES);
            continue;
        }
        platform::pokeByte(segment, position, uint8_t(*text));
        platform::pokeByte(segment, uint16_t(position + 1), attribute);
        position = uint16_t(position + SCREEN_CELL_BYTES);
    }
    platform::enableInterrupts();
}

uint8_t screenGetByte(uint16_t offset) { return platform::peekByte(program::patchBlock().screenSegment, offset); }

void screenPutByte(uint16_t offset, uint8_t value) {
    platform::pokeByte(program::patchBlock().screenSegment, offset, value);
}

}  // namespace viewer
