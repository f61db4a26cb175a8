// The PC's timer driven by real time. Its ticks fall on a fixed phase, one
// every TICK; the PC is given each one either as a timer interrupt or, when
// nothing on the PC waits for a tick, counted into the BIOS's day in bulk
// when it next runs, so that an idle PC costs no wake-ups. The real time is
// always the caller's: nothing here reads a clock.
#pragma once
#include <chrono>
#include <cstdint>

#include "platform/registers.h"

namespace platform {

using TickTime = std::chrono::steady_clock::time_point;

// 18.2 ticks a second: 65536 periods of the timer's 1193182 Hz input.
constexpr std::chrono::nanoseconds TICK{54925494};
// At most this many owed ticks are run as interrupts at once (after a
// suspend, the rest are counted), and the PC runs at most this many ahead
// of the clock.
constexpr int64_t TICK_CATCH_UP_MAX = 18;

struct TickClock {
    TickTime epoch;     // a tick falls at epoch + n * TICK, n >= 1
    int64_t given = 0;  // ticks the PC has had since epoch, run or counted
};

TickClock startTickClock(TickTime now);
// Ticks struck by `now` that the PC has not had; 0 while it is ahead.
int64_t ticksOwed(const TickClock& clock, TickTime now);
// When the PC is next owed a tick.
TickTime nextTickDue(const TickClock& clock);

// Gives the PC what it is owed by `now`. While a tick is `awaited`, the last
// TICK_CATCH_UP_MAX of them are queued as timer interrupts (the number is
// returned), the rest counted; otherwise all are counted and none queued.
int catchUpTicks(TickClock& clock, TickTime now, bool awaited);
// The next tick queued now instead of at its time, which then passes
// without one: the count runs early by less than a tick and is right again
// from there. False, and nothing queued, when the PC is already
// TICK_CATCH_UP_MAX ahead.
bool tickNow(TickClock& clock, TickTime now);

// Adds `count` ticks to the BIOS's day as that many timer interrupts would,
// the midnight flag with it, running no handler.
void countTicks(uint64_t count);
// The BIOS's own INT 08h handler.
FarPtr biosTimerEntry();
// Whether a tick through the BIOS's handler would only count: INT 1Ch is
// the BIOS's empty one (no program times itself) and the speaker is silent.
bool biosTimerIdle();

}  // namespace platform
