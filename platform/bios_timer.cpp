// INT 08h, the timer tick: the time of day in the data area, then the user
// hook INT 1Ch, then the end of the interrupt.
#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
// Ticks in 24 hours: the count starts again from 0 at midnight.
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
}  // namespace

void timerInterrupt(Regs&) {
    uint32_t ticks = peekDword(BDA_SEGMENT, BDA_TICK_COUNT) + 1;
    if (ticks >= TICKS_PER_DAY) {
        ticks = 0;
        pokeByte(BDA_SEGMENT, BDA_TICK_ROLLOVER, 1);
    }
    pokeDword(BDA_SEGMENT, BDA_TICK_COUNT, ticks);
    Regs user;
    raiseInterrupt(0x1C, user);
    portOut(PORT_PIC_COMMAND, PIC_EOI);
}

void queueTicks(int count) {
    for (int i = 0; i < count; i++) queueIrq({IrqLine::Timer});
}

}  // namespace platform
