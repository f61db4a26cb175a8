// The video controls: the mode from outside and the screen as text.
#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/controls.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "unicode/utf8.h"

namespace platform {

void setVideoMode(uint8_t mode) { setVideoModeDirect(mode); }

// Mode 7 is the monochrome text mode, whose buffer has a segment of its own.
uint16_t currentVideoSegment() {
    return peekByte(BDA_SEGMENT, BDA_VIDEO_MODE) == 7 ? VIDEO_MONO_SEGMENT : VIDEO_COLOUR_SEGMENT;
}

// Reads the active page from video memory and returns SCREEN_ROWS strings in UTF-8, blank rows
// included as empty strings.
std::vector<std::string> screenRows() {
    uint16_t columns = peekWord(BDA_SEGMENT, BDA_VIDEO_COLUMNS);
    uint16_t base = uint16_t((peekByte(BDA_SEGMENT, BDA_ACTIVE_PAGE) & 7) * peekWord(BDA_SEGMENT, BDA_VIDEO_PAGE_SIZE));
    const uint8_t* cells = memoryAt(currentVideoSegment(), base, uint32_t(SCREEN_ROWS * columns * 2));
    std::vector<std::string> rows;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        std::string text;
        size_t kept = 0;
        for (int column = 0; column < columns; column++) {
            // A cell is two bytes, character then attribute; only the character is taken.
            uint8_t byte = cells[size_t(row * columns + column) * 2];
            unicode::appendUtf8(text, cp437ToUnicode(byte));
            // Remembers the length in UTF-8 bytes, not columns, up to the last visible character,
            // so that the resize drops trailing blanks without cutting a sequence.
            if (byte != 0x00 && byte != 0x20) kept = text.size();
        }
        text.resize(kept);
        rows.push_back(std::move(text));
    }
    return rows;
}

}  // namespace platform
