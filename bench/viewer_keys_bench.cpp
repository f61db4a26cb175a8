// The viewer's later keys on the emulated PC, each timed from the keystroke
// to the next wait for a key: a key typed into the filter over an index of
// 32,767 records, a '~' text search over a Help file of 157,000 lines, find
// across a topic of 8,095 lines to its last match, and back to the topic
// before at its top line. Each iteration is one pop-up; only the one key is
// timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "helpdata/popup_driver.h"
#include "helpsource/help_writer.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"
#include "tests/support/key_lists.h"
#include "tests/support/keys.h"
#include "tests/support/popup_fixture.h"

using namespace platform;
using namespace helpdata;
using namespace helpsource;

namespace {

using Clock = std::chrono::steady_clock;

void runAsProgram(std::function<void()> entry) {
    std::vector<uint8_t> data = patchBlockData(popupPatchBlock("C:\\BENCH.HLP", "C:\\BENCH.HDX"));
    ProgramImage image;
    image.name = "KEYBENCH";
    image.dataParagraphs = program::PROGRAM_DATA_BYTES / 16;
    image.initialData = [data](const ExecutableReader&) { return data; };
    image.entry = std::move(entry);
    registerProgram(image);
    runProgram("KEYBENCH", {});
}

// The application's cursor on `word` on row 3, or on an empty row.
void applicationScreen(const std::string& word) {
    uint16_t segment = currentVideoSegment();
    for (size_t i = 0; i < word.size(); i++) pokeByte(segment, uint16_t(3 * 160 + i * 2), uint8_t(word[i]));
    biosSetCursor(3, word.empty() ? 40 : 0);
}

// One pop-up per iteration: the keys before, the timed key, the keys after
// (the first of which sees the timed key done).
void timeOneKey(benchmark::State& state, BootedPc& pc, const KeyList& before, const std::string& timed,
                const KeyList& after) {
    runAsProgram([&] {
        for (auto _ : state) {
            Clock::time_point start;
            Clock::time_point end;
            for (const std::string& key : before) pc.events.steps.push_back([key] { pressChord(key); });
            pc.events.steps.push_back([&] {
                start = Clock::now();
                pressChord(timed);
            });
            for (size_t i = 0; i < after.size(); i++) {
                pc.events.steps.push_back([&, i] {
                    if (i == 0) end = Clock::now();
                    pressChord(after[i]);
                });
            }
            runPopup();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
    });
}

void BM_FilterKeyOverFullIndex(benchmark::State& state) {
    BootedPc pc;
    writeHelpFiles(buildHelpFiles(fullIndexTopics()), pc.driveC, "BENCH");
    applicationScreen("");
    // "w1" lists 10,000 keys by their start and 22,767 by their characters
    // in order: every record is looked at and most are listed.
    timeOneKey(state, pc, {"w"}, "1", {"Esc", "Esc", "Esc"});
}
BENCHMARK(BM_FilterKeyOverFullIndex)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// 2,018 topics of 78 lines, "O_NONBLOCK" in every 50th.
std::vector<TopicSource> manualSizedTopics() {
    std::vector<TopicSource> topics;
    for (int t = 0; t < 2018; t++) {
        TopicSource topic;
        const std::string key = "PAGE" + std::to_string(t);
        topic.keys.push_back({key, 0});
        topic.lines.push_back("%%" + key);
        for (int n = 1; n < 78; n++)
            topic.lines.push_back("       line " + std::to_string(n) + " of the page, in words a manual would use");
        if (t % 50 == 0) topic.lines[40] = "       O_NONBLOCK or O_NDELAY";
        topics.push_back(std::move(topic));
    }
    return topics;
}

void BM_TextSearchOverManualSizedFile(benchmark::State& state) {
    BootedPc pc;
    writeHelpFiles(buildHelpFiles(manualSizedTopics()), pc.driveC, "BENCH");
    applicationScreen("");
    timeOneKey(state, pc, typed("~o_nonbloc"), "k", {"Esc", "Esc", "Esc"});
    state.counters["lines"] = 2018 * 78;
}
BENCHMARK(BM_TextSearchOverManualSizedFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FindToTheLastMatchOfALongTopic(benchmark::State& state) {
    BootedPc pc;
    TopicSource topic;
    topic.keys.push_back({"LONG", 0});
    topic.lines.push_back("%%LONG");
    for (int i = 2; i <= 8095; i++)
        topic.lines.push_back(i % 100 == 0 || i == 8095 ? "the needle on line " + std::to_string(i)
                                                        : "line " + std::to_string(i) + " of the long topic");
    TopicSource after;
    after.keys.push_back({"NEXT", 0});
    after.lines.push_back("%%NEXT");
    writeHelpFiles(buildHelpFiles({topic, after}), pc.driveC, "BENCH");
    applicationScreen("long");
    // The text given and the prompt left; Shift+F3 from the topic's start
    // goes back past its first line, round to the last match 8,094 lines
    // down.
    timeOneKey(state, pc, KeyList{"F3"} + typed("needle") + KeyList{"Esc"}, "lshift+F3", {"Esc"});
}
BENCHMARK(BM_FindToTheLastMatchOfALongTopic)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// Tab over a long topic whose only reference is on its last line: every
// word on the way is looked up in an index of 2,019 keys.
void BM_TabToTheLastLineOfALongTopic(benchmark::State& state) {
    BootedPc pc;
    std::vector<TopicSource> topics = manualSizedTopics();
    TopicSource topic;
    topic.keys.push_back({"LONG", 0});
    topic.lines.push_back("%%LONG");
    for (int i = 2; i < 8095; i++) topic.lines.push_back("       line " + std::to_string(i) + " of the long topic");
    topic.lines.push_back("       SEE ALSO page7(3)");
    topics.push_back(topic);
    writeHelpFiles(buildHelpFiles(topics), pc.driveC, "BENCH");
    applicationScreen("LONG");
    timeOneKey(state, pc, {}, "tab", {"Esc"});
}
BENCHMARK(BM_TabToTheLastLineOfALongTopic)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_BackToThePreviousTopic(benchmark::State& state) {
    BootedPc pc;
    writeHelpFiles(buildHelpFiles(manualSizedTopics()), pc.driveC, "BENCH");
    applicationScreen("PAGE7");
    timeOneKey(state, pc, {"F8"}, "Backspace", {"Esc"});
}
BENCHMARK(BM_BackToThePreviousTopic)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
