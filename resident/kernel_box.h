// The kernel's own means of talking to the user: a two-line box written
// straight into video memory, and a rising alarm on the speaker.
#pragma once
#include <cstdint>

#include "platform/registers.h"
#include "program/data_layout.h"

namespace resident {

constexpr uint32_t ALARM_DIVIDEND = 1331000;
constexpr uint32_t ALARM_DELAY_LOOPS = 2801;

// A KernelMessage: first line, a zero byte, second line, the end byte 0x1A.
constexpr char CRITICAL_ERROR_MESSAGE[] = "     Critical Error\0  Press a key to retry.\x1A";

// The box's save area (4 rows of 24 cells) and its message slot.
constexpr uint16_t KERNEL_BOX_SAVE_OFFSET = program::KERNEL_BOX_OFFSET;
constexpr uint16_t KERNEL_BOX_MESSAGE_OFFSET = 0x38C0;
constexpr uint16_t KERNEL_BOX_MESSAGE_SIZE = 0x40;
static_assert(KERNEL_BOX_MESSAGE_OFFSET + KERNEL_BOX_MESSAGE_SIZE <= program::PROGRAM_DATA_BYTES);

void showKernelBox(const char* message);
void criticalErrorHandler(platform::Regs& regs);
void soundAlarm();
void playTone(uint16_t frequency, uint16_t units);

}  // namespace resident
