// INT 08h, the timer tick: the time of day in the data area, then the user
// hook INT 1Ch, then the end of the interrupt.
#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/tick_clock.h"

namespace platform {

namespace {
// Ticks in 24 hours: the count starts again from 0 at midnight.
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
}  // namespace

void timerInterrupt(Regs&) {
    countTicks(1);
    Regs user;
    raiseInterrupt(0x1C, user);
    portOut(PORT_PIC_COMMAND, PIC_EOI);
}

// Past midnight the flag is set however many midnights went by, as DOS
// learns only that the day changed. A count beyond the day's (a program set
// it) goes to 0 at the next tick, as it does on a PC.
void countTicks(uint64_t count) {
    if (count == 0) return;
    uint32_t ticks = peekDword(BDA_SEGMENT, BDA_TICK_COUNT);
    uint64_t toMidnight = ticks < TICKS_PER_DAY ? TICKS_PER_DAY - ticks : 1;
    if (count >= toMidnight) {
        ticks = uint32_t((count - toMidnight) % TICKS_PER_DAY);
        pokeByte(BDA_SEGMENT, BDA_TICK_ROLLOVER, 1);
    } else {
        ticks += uint32_t(count);
    }
    pokeDword(BDA_SEGMENT, BDA_TICK_COUNT, ticks);
}

void queueTicks(int count) {
    for (int i = 0; i < count; i++) queueIrq({IrqLine::Timer});
}

}  // namespace platform
