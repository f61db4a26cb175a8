// Ten thousand pop-ups on one emulated PC, with the application writing to
// the screen between them: each puts the screen back, and nothing the PC
// keeps grows with their number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos_state.h"
#include "tests/support/keys.h"
#include "tests/support/resident_pc.h"

namespace {

constexpr int POPUPS = 10000;
constexpr int WARM_UP = 200;

long residentKiB() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the emulated PC keeps that could grow from one pop-up to the next.
struct Holdings {
    size_t handlers, pendingIrqs, portLog, speakerEvents, files, processes, consoleLog;
    bool operator==(const Holdings&) const = default;
};

Holdings holdings(const Machine& m) {
    return {m.handlers.size(),   m.pendingIrqs.size(),    m.portLog.size(),        m.speakerEvents.size(),
            m.dos->files.size(), m.dos->processes.size(), m.dos->consoleLog.size()};
}

std::string describe(const Holdings& h) {
    return "handlers " + std::to_string(h.handlers) + ", pending interrupts " + std::to_string(h.pendingIrqs) +
           ", port log " + std::to_string(h.portLog) + ", speaker events " + std::to_string(h.speakerEvents) +
           ", files " + std::to_string(h.files) + ", processes " + std::to_string(h.processes) + ", console log " +
           std::to_string(h.consoleLog);
}

TEST(PopupSoak, TenThousandPopupsRestoreTheScreenAndHoldNothingMore) {
    ResidentPc tsr;
    tsr.pc.m.logPorts = false;  // as in a session: nothing looks at them
    ASSERT_TRUE(tsr.install().resident);
    const std::vector<std::vector<std::string>> keySets = {
        {"Down", "PgDn", "Up"}, {"End", "Home"}, {"/", "Down", "Esc"}, {"F8", "F7", "PgDn", "PgUp"}, {"F10", "Down"}};
    Holdings settled{};
    long settledKiB = 0;
    int restored = 0;
    int windows = 0;
    for (int i = 0; i < POPUPS; i++) {
        // The application's output: a line scrolled in at the bottom, the
        // word under its cursor on it.
        std::string line = std::string("\r\n  ") + (i % 2 ? "printf(x);" : "puts(s);") + " output " + std::to_string(i);
        for (char c : line) biosTeletype(uint8_t(c));
        biosSetCursor(24, 3);
        std::vector<uint8_t> before = ResidentPc::screenCells();
        CursorState cursor = biosReadCursor();

        tsr.key("lshift+F1");
        tsr.tick();
        tsr.step([&windows] {
            if (peekByte(currentVideoSegment(), 2 * 160 + 2 * 2) == 0xD5) windows++;  // the frame's corner
        });
        for (const std::string& key : keySets[size_t(i) % keySets.size()]) tsr.key(key);
        tsr.key("Esc");
        tsr.play();
        takeSpeakerEvents();  // as the session does, turning them into bells

        ASSERT_EQ(tsr.kernel().popupActive, 0) << "pop-up " << i << " did not end";
        ASSERT_TRUE(bufferedKeys().empty()) << "pop-up " << i << " left keys unread";
        CursorState after = biosReadCursor();
        if (ResidentPc::screenCells() == before && after.row == cursor.row && after.column == cursor.column) restored++;
        if (i == WARM_UP) {
            settled = holdings(tsr.pc.m);
            settledKiB = residentKiB();
        }
    }
    long endKiB = residentKiB();
    std::printf(
        "%d pop-ups, %d windows seen, %d screens restored; resident memory %ld KiB after %d, %ld KiB at the end; %s\n",
        POPUPS, windows, restored, settledKiB, WARM_UP, endKiB, describe(holdings(tsr.pc.m)).c_str());
    EXPECT_EQ(windows, POPUPS);
    EXPECT_EQ(restored, POPUPS);
    EXPECT_EQ(holdings(tsr.pc.m), settled) << describe(holdings(tsr.pc.m)) << " against " << describe(settled);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in its quarantine, which
    // looks like growth.
    EXPECT_LT(endKiB - settledKiB, 4096) << "resident memory grew";
#endif
}

}  // namespace
