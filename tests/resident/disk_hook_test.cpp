// The disk hook: the flag it keeps while a disk call runs, and the call's
// result handed back as the BIOS gave it.
#include <gtest/gtest.h>

#include "resident_pc.h"

using namespace platform;

namespace {

TEST(DiskHook, FlagsTheCallAndHandsBackTheBiosResult) {
    struct DiskCase {
        const char* name;
        bool ready;
        bool carry;
        uint8_t status;
    };
    for (DiskCase c : {DiskCase{"drive ready", true, false, 0x00}, DiskCase{"drive not ready", false, true, 0x80}}) {
        SCOPED_TRACE(c.name);
        ResidentPc tsr;
        ASSERT_TRUE(tsr.install().resident);
        setDriveReady('A', c.ready);
        Regs regs;
        regs.setAh(0x02);
        regs.setAl(1);
        regs.bx = 0x1234;
        regs.setCarry(!c.carry);  // the caller's flags must not come back
        raiseInterrupt(0x13, regs);
        EXPECT_EQ(regs.carry(), c.carry);
        EXPECT_EQ(regs.ah(), c.status);
        EXPECT_EQ(regs.bx, 0x1234);
        EXPECT_EQ(tsr.kernel().diskBusy, 0);
    }
}

TEST(DiskHook, BusyExactlyWhileTheCallRuns) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    int during = -1;
    tsr.step([&] {
        during = tsr.kernel().diskBusy;
        releaseDiskCall();
    });
    holdDiskCall();
    EXPECT_EQ(during, 1);
    EXPECT_EQ(tsr.kernel().diskBusy, 0);
}

}  // namespace
