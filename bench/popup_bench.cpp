// One whole pop-up on the emulated PC, from runPopup to the window drawn
// with its first seven lines, over an index of 32767 records; and PgDn
// through a topic of 10,000 lines. Each is also given as a share of one
// timer tick (about 55 ms), the wait a pop-up starts from.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "helpdata/help_writer.h"
#include "helpdata/popup_driver.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"
#include "tests/support/popup_fixture.h"

using namespace platform;
using namespace program;
using namespace helpdata;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double TIMER_TICK_SECONDS = 65536.0 / 1193182.0;

// Runs `entry` as a registered program with the bench's PatchBlock.
void runAsProgram(std::function<void()> entry) {
    std::vector<uint8_t> data = patchBlockData(popupPatchBlock("C:\\BENCH.HLP", "C:\\BENCH.HDX"));
    ProgramImage image;
    image.name = "POPBENCH";
    image.initialData = [data](const ExecutableReader&) { return data; };
    image.entry = std::move(entry);
    registerProgram(image);
    runProgram("POPBENCH", {});
}

void tap(const char* keyName) {
    uint8_t scan = uint8_t(scanCodeForName(keyName));
    pressKey(scan);
    releaseKey(scan);
}

// The word under the application's cursor, on row 3.
void applicationScreen(const std::string& word) {
    std::string line = "  call " + word + "(x);";
    uint16_t segment = currentVideoSegment();
    for (size_t i = 0; i < line.size(); i++) pokeByte(segment, uint16_t(3 * 160 + i * 2), uint8_t(line[i]));
    biosSetCursor(3, 7);
}

void BM_PopupToWindowOverFullIndex(benchmark::State& state) {
    BootedPc pc;
    writeHelpFiles(buildHelpFiles(fullIndexTopics()), pc.driveC, "BENCH");
    applicationScreen("W20000");

    double ticks = 0;
    runAsProgram([&] {
        for (auto _ : state) {
            Clock::time_point drawn;
            pc.events.steps.push_back([&] {
                drawn = Clock::now();
                tap("Esc");
            });
            Clock::time_point start = Clock::now();
            runPopup();
            double seconds = std::chrono::duration<double>(drawn - start).count();
            state.SetIterationTime(seconds);
            ticks += seconds / TIMER_TICK_SECONDS;
        }
    });
    state.counters["share_of_tick"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PopupToWindowOverFullIndex)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PgDnThroughLongTopic(benchmark::State& state) {
    BootedPc pc;
    TopicSource topic;
    topic.keys.push_back({"LONG", 0});
    topic.lines.push_back("%%LONG");
    for (int i = 2; i <= 10000; i++) topic.lines.push_back("line " + std::to_string(i) + " of the long topic");
    TopicSource after;
    after.keys.push_back({"NEXT", 0});
    after.lines.push_back("%%NEXT");
    writeHelpFiles(buildHelpFiles({topic, after}), pc.driveC, "BENCH");
    applicationScreen("long");

    int64_t pages = 0;
    runAsProgram([&] {
        for (auto _ : state) {
            Clock::time_point start;
            Clock::time_point end;
            // From the bottom text row each PgDn scrolls thirteen lines,
            // until the click that says the topic has ended.
            std::function<void()> page = [&] {
                if (!takeSpeakerEvents().empty()) {
                    end = Clock::now();
                    tap("Esc");
                    return;
                }
                pages++;
                tap("PgDn");
                pc.events.steps.push_back(page);
            };
            for (int i = 0; i < 6; i++) pc.events.steps.push_back([] { tap("Down"); });
            pc.events.steps.push_back([&] {
                takeSpeakerEvents();
                start = Clock::now();
                page();
            });
            runPopup();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
    });
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PgDnThroughLongTopic)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
