// When a tick through the kernel's timer hook would only count: the session
// wakes for ticks only while it would not.
#include <gtest/gtest.h>

#include "platform/tick_clock.h"
#include "resident/hooks.h"
#include "tests/support/resident_pc.h"

using namespace platform;

namespace {

TEST(TimerHook, IdleWithoutARequestAndStraightOverTheBios) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    FarPtr hook = readVector(0x08);
    EXPECT_TRUE(timerHookIdle(hook));

    tsr.key("lshift+F1");
    tsr.play();
    ASSERT_EQ(tsr.kernel().popupPending, 1);
    EXPECT_FALSE(timerHookIdle(hook)) << "the request waits for the tick";
    tsr.kernel().popupPending = 0;
    EXPECT_TRUE(timerHookIdle(hook));

    // A program that hooked INT 08h before the kernel times itself under it.
    FarPtr bios = tsr.kernel().previousInt08;
    tsr.kernel().previousInt08 = FarPtr{0x1000, 0x2000};
    EXPECT_FALSE(timerHookIdle(hook));
    tsr.kernel().previousInt08 = bios;
    // And one over the kernel is not the kernel's hook at all.
    EXPECT_FALSE(timerHookIdle(FarPtr{0x0100, 0x3000}));
    EXPECT_FALSE(timerHookIdle(biosTimerEntry()));
}

}  // namespace
