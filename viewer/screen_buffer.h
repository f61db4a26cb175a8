// Direct access to the text video buffer, page 0, 80 columns: cell (row,
// column) at row * 160 + column * 2, character then attribute.
#pragma once
#include <cstdint>

#include "platform/addresses.h"

namespace viewer {

constexpr uint16_t SCREEN_ROW_BYTES = 160;
constexpr uint16_t SCREEN_CELL_BYTES = 2;

constexpr uint16_t cellOffset(uint8_t row, uint8_t column) {
    return uint16_t(row * SCREEN_ROW_BYTES + column * SCREEN_CELL_BYTES);
}

// B000h when the BIOS video mode byte says 7 (monochrome), B800h otherwise.
uint16_t videoSegment();
// Only the colour adapter snows: block writes to B800h wait for a retrace.
constexpr bool needsRetraceWait(uint16_t segment) { return segment != platform::VIDEO_MONO_SEGMENT; }

// Waits for the start of a vertical retrace and returns with interrupts
// disabled, so that the block write that follows runs inside it.
void waitRetrace();

// Ends a row in the texts the viewer writes and rewrites.
constexpr char CARRIAGE_RETURN = 0x0D;

// Writes `text` (zero-terminated) from (row, column), every character with
// `attribute`; a carriage return continues at column 0 of the next row.
void putText(uint8_t row, uint8_t column, uint8_t attribute, const char* text);

// One byte of the buffer at the configured screenSegment.
uint8_t screenGetByte(uint16_t offset);
void screenPutByte(uint16_t offset, uint8_t value);

}  // namespace viewer
