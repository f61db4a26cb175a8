/*
 * Draws a small box on the text screen, waits for a key, and makes tones by programming the PC's
 * timer and speaker ports. showKernelBox keeps the covered cells and the message at fixed places
 * in the program's data segment, so boxes cannot be nested: a second one would overwrite the first
 * one's saved screen. criticalErrorHandler uses the box to answer DOS's INT 24h, and soundAlarm
 * strings tones from playTone together.
 */
#include "resident/kernel_box.h"

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace resident {

namespace {
constexpr uint16_t BOX_TOP_ROW = 10;
constexpr uint16_t BOX_LEFT_COLUMN = 24;
constexpr uint16_t BOX_ROWS = 4;
constexpr uint16_t BOX_COLUMNS = 24;
// 4 rows of 24 two-byte cells take 192 bytes, which must end before the message slot, or keeping
// the message would damage the saved screen.
static_assert(KERNEL_BOX_SAVE_OFFSET + BOX_ROWS * BOX_COLUMNS * 2 <= KERNEL_BOX_MESSAGE_OFFSET);

// A row is 80 cells of a character and an attribute byte, so the box's first cell, row 10 and
// column 24, is at 1600 + 48 = 1648.
uint16_t cellOffset(uint16_t row, uint16_t column) { return uint16_t(row * 160 + column * 2); }

// Copies the message into the kernel's one slot, up to its end byte.
void keepMessage(const char* message) {
    uint16_t ds = platform::programDataSegment();
    for (uint16_t i = 0; i < KERNEL_BOX_MESSAGE_SIZE; i++) {
        platform::pokeByte(ds, uint16_t(KERNEL_BOX_MESSAGE_OFFSET + i), uint8_t(message[i]));
        if (message[i] == '\x1A') break;
    }
}
}  // namespace

void showKernelBox(const char* message) {
    uint16_t ds = platform::programDataSegment();
    bool mono = platform::biosVideoMode() == platform::VIDEO_MODE_MONO;
    uint16_t video = mono ? platform::VIDEO_MONO_SEGMENT : platform::VIDEO_COLOUR_SEGMENT;
    uint8_t fill = mono ? 0x70 : 0x40;

    uint16_t saved = KERNEL_BOX_SAVE_OFFSET;
    for (uint16_t row = 0; row < BOX_ROWS; row++) {
        for (uint16_t column = 0; column < BOX_COLUMNS; column++) {
            uint16_t cell = cellOffset(BOX_TOP_ROW + row, BOX_LEFT_COLUMN + column);
            platform::pokeWord(ds, saved, platform::peekWord(video, cell));
            saved += 2;
            platform::pokeByte(video, cell, ' ');
            platform::pokeByte(video, uint16_t(cell + 1), fill);
        }
    }

    keepMessage(message);
    uint16_t at = cellOffset(BOX_TOP_ROW + 1, BOX_LEFT_COLUMN);
    for (uint16_t i = 0; i < KERNEL_BOX_MESSAGE_SIZE; i++) {
        uint8_t c = platform::peekByte(ds, uint16_t(KERNEL_BOX_MESSAGE_OFFSET + i));
        if (c == 0x1A) break;
        // The zero byte moves on to the box's third row. Text is not cut at the edge, so a line
        // must fit 24 cells: what lies outside the box is not put back.
        if (c == 0) {
            at = cellOffset(BOX_TOP_ROW + 2, BOX_LEFT_COLUMN);
            continue;
        }
        platform::pokeByte(video, at, c);
        at += 2;
    }

    platform::biosReadKey();

    saved = KERNEL_BOX_SAVE_OFFSET;
    for (uint16_t row = 0; row < BOX_ROWS; row++) {
        for (uint16_t column = 0; column < BOX_COLUMNS; column++) {
            platform::pokeWord(video, cellOffset(BOX_TOP_ROW + row, BOX_LEFT_COLUMN + column),
                               platform::peekWord(ds, saved));
            saved += 2;
        }
    }
}

void criticalErrorHandler(platform::Regs& regs) {
    // The box waits for a key, which arrives by interrupt. AL = 1 then tells DOS to retry the
    // failed operation.
    platform::enableInterrupts();
    showKernelBox(CRITICAL_ERROR_MESSAGE);
    regs.setAl(1);
}

void playTone(uint16_t frequency, uint16_t units) {
    platform::portOut(platform::PORT_TIMER_CONTROL, 0xB6);
    // The timer takes the low byte first: 200 gives 1331000 / 200 = 6655, sent as 0xFF and then
    // 0x19. A frequency under 21 would not fit 16 bits.
    uint16_t divisor = uint16_t(ALARM_DIVIDEND / frequency);
    platform::portOut(platform::PORT_TIMER2_DATA, uint8_t(divisor));
    platform::portOut(platform::PORT_TIMER2_DATA, uint8_t(divisor >> 8));
    uint8_t kept = platform::portIn(platform::PORT_SPEAKER);
    platform::portOut(platform::PORT_SPEAKER, kept | 0x03);
    for (uint16_t unit = 0; unit < units; unit++) platform::busyLoop(ALARM_DELAY_LOOPS);
    platform::portOut(platform::PORT_SPEAKER, kept);
}

void soundAlarm() {
    for (uint16_t step = 1; step <= 10; step++) playTone(uint16_t(190 + 10 * step), step);
}

}  // namespace resident
