/*
 * Hooks an interrupt vector from inside a running program and checks what becomes of an interrupt
 * raised on it afterwards. A hook answers either PassOn, which hands the registers to the handler
 * that held the vector before, or Return, which ends the interrupt there. Hooks stack, so the
 * newest one runs first. The tests work inside runAsProgram because a hook takes heap memory from
 * the program that installs it. They also cover a heap with no room left and a hook entered again
 * while it still runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/intercept.h"
#include "tests/support/booted_pc.h"
#include "tests/support/dos_calls.h"
#include "tests/support/host_files.h"

using namespace platform;

namespace {
constexpr uint8_t VECTOR = 0x60;
constexpr FarPtr OLD_HANDLER{0x0000, 0x9100};

TEST(Intercept, ResultsChainOrReturn) {
    BootedPc pc;
    std::vector<std::string> calls;
    writeVector(VECTOR, registerHandler(OLD_HANDLER, "old",
                                        [&](Regs& r) { calls.push_back("old ax=" + std::to_string(r.ax)); }));
    runAsProgram([&] {
        uint16_t data = programDataSegment();
        uint16_t code = programCodeSegment();
        // Captured by reference, so the one installed hook can change its answer between the
        // rounds below.
        InterceptResult answer = InterceptResult::PassOn;
        ASSERT_EQ(interceptVector(
                      VECTOR,
                      [&](Regs& r) {
                          EXPECT_EQ(programDataSegment(), data);
                          EXPECT_EQ(programCodeSegment(), code);
                          r.ax++;
                          calls.push_back("first");
                          return answer;
                      },
                      100),
                  0);
        // The vector now leads into the program's data segment, where the hook's own memory lies.
        EXPECT_EQ(readVector(VECTOR).segment, data);
        ASSERT_EQ(interceptVector(
                      VECTOR,
                      [&](Regs&) {
                          calls.push_back("second");
                          return InterceptResult::PassOn;
                      },
                      128),
                  0);

        // The second hook passes on and the first raises AX from 41 to 42. The old handler sees 42
        // only after PassOn, but the caller gets 42 back either way.
        for (InterceptResult result : {InterceptResult::PassOn, InterceptResult::Return}) {
            SCOPED_TRACE(int(result));
            answer = result;
            calls.clear();
            Regs regs;
            regs.ax = 41;
            raiseInterrupt(VECTOR, regs);
            std::vector<std::string> expected{"second", "first"};
            if (result == InterceptResult::PassOn) expected.push_back("old ax=42");
            EXPECT_EQ(calls, expected);
            EXPECT_EQ(regs.ax, 42);
        }
    });
}

TEST(Intercept, FailsWhenTheHeapIsExhausted) {
    BootedPc pc;
    runAsProgram(
        [] {
            FarPtr before = readVector(VECTOR);
            EXPECT_EQ(interceptVector(
                          VECTOR, [](Regs&) { return InterceptResult::PassOn; }, 200),
                      0);
            FarPtr installed = readVector(VECTOR);
            EXPECT_EQ(interceptVector(
                          VECTOR, [](Regs&) { return InterceptResult::PassOn; }, 200),
                      -1);
            // A failed install must leave the vector on the hook already there.
            EXPECT_EQ(readVector(VECTOR), installed);
            EXPECT_NE(installed, before);
        },
        0x10);
}

TEST(Intercept, ReentryOnTheSameStackIsAFault) {
    BootedPc pc;
    runAsProgram([] {
        int depth = 0;
        ASSERT_EQ(interceptVector(
                      VECTOR,
                      [&](Regs& r) {
                          // The outer entry sees depth 0 and raises the interrupt again. If that
                          // were let through, depth would be 1, the hook would return and "no
                          // fault" would be reported.
                          if (depth++ == 0) raiseInterrupt(VECTOR, r);
                          return InterceptResult::Return;
                      },
                      128),
                  0);
        FarPtr frame = readVector(VECTOR);
        Regs regs;
        try {
            raiseInterrupt(VECTOR, regs);
            ADD_FAILURE() << "no fault";
        } catch (const EmulatorFault& fault) {
            std::string what = fault.what();
            EXPECT_NE(what.find("intercept frame re-entered on its own stack"), std::string::npos) << what;
            EXPECT_NE(what.find("INT 60h"), std::string::npos) << what;
            char address[16];
            std::snprintf(address, sizeof address, "%04X:%04X", frame.segment, frame.offset);
            EXPECT_NE(what.find(address), std::string::npos) << what;
        }
        // The frame is free again once the fault has unwound.
        depth = 1;
        // With depth at 1 the hook returns at once, so a fault here could only mean that the frame
        // still counted as in use.
        raiseInterrupt(VECTOR, regs);
    });
}
}  // namespace
