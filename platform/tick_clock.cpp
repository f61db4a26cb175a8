/*
 * Keeps the number of ticks given to the PC level with those struck since the epoch, by queueing
 * or counting the difference.
 */
#include "platform/tick_clock.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/machine.h"

namespace platform {

namespace {
int64_t ticksStruck(const TickClock& clock, TickTime now) {
    if (now <= clock.epoch) return 0;
    return (now - clock.epoch) / TICK;
}
}  // namespace

TickClock startTickClock(TickTime now) { return {now, 0}; }

int64_t ticksOwed(const TickClock& clock, TickTime now) {
    // The difference is negative after tickNow has run ahead, hence the floor at 0.
    return std::max<int64_t>(0, ticksStruck(clock, now) - clock.given);
}

TickTime nextTickDue(const TickClock& clock) {
    return clock.epoch + std::chrono::duration_cast<TickTime::duration>((clock.given + 1) * TICK);
}

int catchUpTicks(TickClock& clock, TickTime now, bool awaited) {
    int64_t owed = ticksOwed(clock, now);
    if (owed == 0) return 0;
    clock.given += owed;
    // With 50 ticks owed and one awaited, 32 are counted and 18 queued; the counted ones go in
    // first.
    int64_t run = awaited ? std::min(owed, TICK_CATCH_UP_MAX) : 0;
    countTicks(uint64_t(owed - run));
    queueTicks(int(run));
    return int(run);
}

bool tickNow(TickClock& clock, TickTime now) {
    if (clock.given - ticksStruck(clock, now) >= TICK_CATCH_UP_MAX) return false;
    clock.given++;
    queueTicks(1);
    return true;
}

}  // namespace platform
