/*
 * Checks what DOS does when a drive is not ready, and that file transfers pass through the INT 13h
 * vector. A failed transfer calls INT 24h, and the handler's answer in AL decides what follows: 1
 * tries again, while the other answers tested end the call with an error. The handlers run inside
 * the DOS call, so they can change the drive's state or record registers before it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dos.h"
#include "tests/support/booted_pc.h"
#include "tests/support/dos_calls.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

using namespace platform;

namespace {
constexpr FarPtr HANDLER_AT{0x0000, 0x9100};

struct CriticalCall {
    uint8_t ah, al;
    uint16_t di;
};

TEST(DosCritical, RetryUntilTheDriveIsReady) {
    BootedPc pc;
    writeHostFile(pc.driveC / "f.txt", "data");
    int handle = dosOpen("C:\\f.txt", 2);
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        std::vector<CriticalCall> calls;
        // The handler is registered anew in each round because it refers to that round's own list
        // of calls.
        writeVector(0x24, registerHandler(HANDLER_AT, "retry twice", [&](Regs& r) {
                        calls.push_back({r.ah(), r.al(), r.di});
                        // The drive becomes ready during the second call, so the first two
                        // attempts fail and the third goes through.
                        if (calls.size() == 2) setDriveReady('C', true);
                        r.setAl(1);
                    }));
        setDriveReady('C', false);
        // The read leaves the position at 4; without this the write would append and the file
        // would end as "dataDATA".
        dosSeek(handle, 0, SeekOrigin::Start);
        char buffer[4] = {'D', 'A', 'T', 'A'};
        int32_t moved = write ? dosWrite(handle, buffer, 4) : dosRead(handle, buffer, 4);
        EXPECT_EQ(moved, 4);
        ASSERT_EQ(calls.size(), 2u);
        for (const CriticalCall& call : calls) {
            EXPECT_EQ(call.ah & 0x80, 0);  // a disk error
            EXPECT_EQ(call.ah & 0x01, write ? 1 : 0);
            EXPECT_EQ(call.al, 2);         // C:
            EXPECT_EQ(call.di & 0xFF, 2);  // drive not ready
        }
    }
    EXPECT_EQ(readHostFile(pc.driveC / "f.txt"), "DATA");
}

TEST(DosCritical, AnyOtherAnswerFailsTheCall) {
    struct Case {
        const char* name;
        int answer;  // -1: no handler of the program's, DOS's own answers
    };
    const Case cases[] = {{"ignore", 0}, {"abort", 2}, {"fail", 3}, {"default", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootedPc pc;
        writeHostFile(pc.driveC / "f.txt", "data");
        int handle = dosOpen("C:\\f.txt", 0);
        int calls = 0;
        if (c.answer >= 0)
            writeVector(0x24, registerHandler(HANDLER_AT, c.name, [&](Regs& r) {
                            calls++;
                            r.setAl(uint8_t(c.answer));
                        }));
        setDriveReady('C', false);
        // The raw call is used so that the DOS error code can be read from the registers; 21 is
        // "drive not ready".
        Regs regs = int21(0x3F, [&](Regs& r) {
            r.bx = uint16_t(handle);
            r.cx = 4;
            r.ds = 0x9000;
        });
        EXPECT_EQ(dosErrorOf(regs), 21);
        EXPECT_EQ(calls, c.answer >= 0 ? 1 : 0);
        setDriveReady('C', true);
        // Moving by 0 from the current position only reports it, and 0 shows that the failed read
        // did not advance the file.
        EXPECT_EQ(dosSeek(handle, 0, SeekOrigin::Current), 0);  // nothing moved
    }
}

TEST(DosCritical, ADiskHookSeesEveryReadAndWrite) {
    BootedPc pc;
    TempFolder other;
    mapDrive('D', other.path().string());
    writeHostFile(pc.driveC / "c.txt", "c");
    writeHostFile(other / "d.txt", "d");
    std::vector<std::pair<int, int>> seen;  // AH, DL
    FarPtr bios = readVector(0x13);
    writeVector(0x13, registerHandler(HANDLER_AT, "disk hook", [&](Regs& r) {
                    seen.push_back({r.ah(), r.dl()});
                    callAsInterrupt(bios, r);
                }));
    int onC = dosOpen("C:\\c.txt", 2);
    int onD = dosOpen("D:\\d.txt", 2);
    // Opened by its host path, the file is reported under drive number 25, and its reads pass the
    // hook as well.
    int onHost = dosOpen((other / "d.txt").string(), 0);
    char byte;
    dosRead(onC, &byte, 1);
    dosWrite(onC, "x", 1);
    dosRead(onD, &byte, 1);
    // A write of no bytes still reaches the disk vector, as the {3, 3} shows; the console output
    // below must not.
    dosWrite(onD, "", 0);
    dosRead(onHost, &byte, 1);
    dosWriteConsole("screen only");
    std::vector<std::pair<int, int>> expected{{2, 2}, {3, 2}, {2, 3}, {3, 3}, {2, 25}};
    EXPECT_EQ(seen, expected);
}
}  // namespace
