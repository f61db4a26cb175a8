// The PC's timer driven by a clock the tests set: ticks woken for only
// while awaited, counted otherwise, and the hot key's tick taken early.
#include "platform/tick_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "tests/support/bios_pc.h"

namespace {
using namespace std::chrono_literals;

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;

const TickTime EPOCH{std::chrono::hours(1)};

TickTime at(std::chrono::nanoseconds since) { return EPOCH + since; }

uint32_t dayCount() { return peekDword(BDA_SEGMENT, BDA_TICK_COUNT); }

// Ticks queued are run as the PC would run them.
int runQueued() {
    size_t queued = machine().pendingIrqs.size();
    deliverIrqs();
    return int(queued);
}

struct UserHook {
    int ticks = 0;
    UserHook() {
        writeVector(0x1C, registerHandler({0x0000, 0x1000}, "test INT 1Ch", [this](Regs&) { ticks++; }));
    }
};

TEST(TickClock, OwedTicksFallOnThePhase) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds since;
        int64_t owed;
    } cases[] = {
        {"at the start", 0ns, 0},
        {"before the first", TICK - 1ns, 0},
        {"at the first", TICK, 1},
        {"three and a half in", 3 * TICK + TICK / 2, 3},
        {"a day in", std::chrono::hours(24), 1573040},
    };
    TickClock clock = startTickClock(EPOCH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ticksOwed(clock, at(c.since)), c.owed);
    }
    EXPECT_EQ(nextTickDue(clock), at(TICK));
}

// Nothing waits: no interrupt runs, the day's count is right all the same.
TEST(TickClock, IdleTicksAreCountedWhenThePcNextRuns) {
    BiosPc pc;
    UserHook hook;
    TickClock clock = startTickClock(EPOCH);
    EXPECT_EQ(catchUpTicks(clock, at(30s), false), 0);
    EXPECT_TRUE(machine().pendingIrqs.empty());
    EXPECT_EQ(dayCount(), 546u);  // 30 s at 18.2065 a second
    EXPECT_EQ(hook.ticks, 0);
    EXPECT_EQ(nextTickDue(clock), at(547 * TICK));
    EXPECT_EQ(catchUpTicks(clock, at(30s), false), 0);
    EXPECT_EQ(dayCount(), 546u) << "counted once";
}

// Something waits: the ticks run as interrupts, at most a catch-up's worth,
// the rest of a long gap counted before them.
TEST(TickClock, AwaitedTicksRunAsInterrupts) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds since;
        int run;
        uint32_t count;
    } cases[] = {
        {"between ticks", TICK / 2, 0, 0},
        {"three and a half in", 3 * TICK + TICK / 2, 3, 3},
        {"after a suspend of ten minutes", std::chrono::minutes(10), int(TICK_CATCH_UP_MAX), 10923},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiosPc pc;
        UserHook hook;
        TickClock clock = startTickClock(EPOCH);
        EXPECT_EQ(catchUpTicks(clock, at(c.since), true), c.run);
        EXPECT_EQ(runQueued(), c.run);
        EXPECT_EQ(hook.ticks, c.run);
        EXPECT_EQ(dayCount(), c.count);
        EXPECT_GT(nextTickDue(clock), at(c.since));
    }
}

// The hot key's tick comes at once; the one it stands for passes without a
// tick, so the count is early by under a tick and right from then on.
TEST(TickClock, TheHotKeysTickComesNowAndTheCountStaysRight) {
    BiosPc pc;
    UserHook hook;
    TickClock clock = startTickClock(EPOCH);
    ASSERT_TRUE(tickNow(clock, at(TICK / 4)));
    EXPECT_EQ(runQueued(), 1);
    EXPECT_EQ(dayCount(), 1u);
    EXPECT_EQ(catchUpTicks(clock, at(TICK + TICK / 4), true), 0) << "the first tick was the hot key's";
    EXPECT_EQ(nextTickDue(clock), at(2 * TICK));
    EXPECT_EQ(catchUpTicks(clock, at(2 * TICK), true), 1);
    runQueued();
    EXPECT_EQ(dayCount(), 2u);
    EXPECT_EQ(hook.ticks, 2);
}

// Hot keys at any rate over a long while: the count never strays more than
// the catch-up ahead of the clock and is right once they stop.
TEST(TickClock, ManyHotKeysLeaveTheCountRightOnAverage) {
    BiosPc pc;
    TickClock clock = startTickClock(EPOCH);
    std::chrono::nanoseconds now = 0ns;
    int refused = 0;
    for (int key = 0; key < 2000; key++) {
        now += std::chrono::milliseconds(20 + key % 150);
        catchUpTicks(clock, at(now), false);
        if (!tickNow(clock, at(now))) refused++;
        runQueued();
        int64_t struck = (now / TICK);
        EXPECT_LE(int64_t(dayCount()), struck + TICK_CATCH_UP_MAX);
        EXPECT_GE(int64_t(dayCount()), struck);
    }
    EXPECT_EQ(refused, 0) << "keys as fast as a person's leave room";
    now += 2s;
    catchUpTicks(clock, at(now), false);
    EXPECT_EQ(int64_t(dayCount()), now / TICK);
}

TEST(TickClock, TheHotKeyWaitsOnceThePcIsACatchUpAhead) {
    BiosPc pc;
    TickClock clock = startTickClock(EPOCH);
    for (int64_t i = 0; i < TICK_CATCH_UP_MAX; i++) ASSERT_TRUE(tickNow(clock, at(1ms)));
    EXPECT_FALSE(tickNow(clock, at(1ms)));
    EXPECT_EQ(runQueued(), int(TICK_CATCH_UP_MAX));
    EXPECT_EQ(nextTickDue(clock), at((TICK_CATCH_UP_MAX + 1) * TICK));
    EXPECT_TRUE(tickNow(clock, at(TICK))) << "a tick later there is room for one more";
}

TEST(TickCount, CountedTicksCrossMidnightAsInterruptsWould) {
    struct Case {
        const char* name;
        uint32_t from;
        uint64_t count;
        uint32_t to;
        bool midnight;
    } cases[] = {
        {"within the day", 100, 50, 150, false},
        {"onto midnight", TICKS_PER_DAY - 1, 1, 0, true},
        {"past it", TICKS_PER_DAY - 10, 15, 5, true},
        {"over two days", 7, 2 * uint64_t(TICKS_PER_DAY), 7, true},
        {"from a count beyond the day", TICKS_PER_DAY + 40, 3, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiosPc pc;
        pokeDword(BDA_SEGMENT, BDA_TICK_COUNT, c.from);
        countTicks(c.count);
        EXPECT_EQ(dayCount(), c.to);
        EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_TICK_ROLLOVER), c.midnight ? 1 : 0);
        if (c.count > 3) continue;
        // The same ticks run as interrupts end the same way.
        pokeDword(BDA_SEGMENT, BDA_TICK_COUNT, c.from);
        pokeByte(BDA_SEGMENT, BDA_TICK_ROLLOVER, 0);
        queueTicks(int(c.count));
        runQueued();
        EXPECT_EQ(dayCount(), c.to);
        EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_TICK_ROLLOVER), c.midnight ? 1 : 0);
    }
}

TEST(TickCount, TheBiosTimerIsIdleUntilAProgramTimesItselfOrASoundPlays) {
    BiosPc pc;
    EXPECT_TRUE(biosTimerIdle());
    EXPECT_EQ(readVector(0x08), biosTimerEntry());
    portOut(PORT_SPEAKER, 0x03);
    EXPECT_FALSE(biosTimerIdle()) << "a tone plays";
    portOut(PORT_SPEAKER, 0x00);
    EXPECT_TRUE(biosTimerIdle());
    UserHook hook;
    EXPECT_FALSE(biosTimerIdle()) << "INT 1Ch is hooked";
}

}  // namespace
