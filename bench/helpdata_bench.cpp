// The help data on the emulated PC: index searches over the largest index
// (time and records read, against the bound of the passes) and a long
// topic read forwards through the TMP file and back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "helpdata/index_search.h"
#include "helpdata/popup_state.h"
#include "helpdata/topic_reader.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace program;
using namespace helpformat;
using namespace helpdata;

namespace {

constexpr int TOPIC_LINES = 10000;

std::string keyOf(int n) {
    char key[8];
    std::snprintf(key, sizeof key, "K%05d", n);
    return key;
}

void writeIndex(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int n = 0; n < HDX_MAX_RECORDS; n++) {
        HelpIndexRecord record{};
        std::memcpy(record.key, keyOf(n).data(), 6);
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

void writeTopic(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "%%BIG\r\n";
    for (int n = 1; n < TOPIC_LINES; n++) out << "line " << n << " of the long topic\r\n";
}

// Index records read through DOS, counted at INT 21h.
int recordReads = 0;

// Runs `body` as a program on a booted PC with the bench files on C:.
void runOnPc(const std::function<void()>& body) {
    BootedPc pc;
    writeIndex(pc.driveC / "HELP.HDX");
    writeTopic(pc.driveC / "HELP.HLP");
    ProgramImage image;
    image.name = "HELPBENCH";
    image.entry = [&] {
        std::strcpy(patchBlock().tmpFile, "cvnhv4.tmp");
        const FarPtr previous = readVector(0x21);
        writeVector(0x21, registerCodeHandler(0x00F0, "bench DOS counter", [previous](Regs& regs) {
                        if (regs.ah() == 0x3F && regs.cx == HDX_RECORD_SIZE) recordReads++;
                        callAsInterrupt(previous, regs);
                    }));
        body();
    };
    registerProgram(image);
    runProgram("HELPBENCH", {});
}

void searchBench(benchmark::State& state, const std::function<std::string(int)>& wordFor, int passes) {
    runOnPc([&] {
        PopupState& popup = popupState();
        popup.hdxHandle = uint16_t(dosOpen("C:\\HELP.HDX", 0));
        recordReads = 0;
        int searches = 0;
        int found = 0;
        for (auto _ : state) {
            std::strcpy(popup.searchWord, wordFor(searches).c_str());
            found += searchIndex();
            searches++;
        }
        const double passBound = std::floor(std::log2(double(HDX_MAX_RECORDS))) + 2;
        state.counters["records_per_search"] = double(recordReads) / searches;
        state.counters["bound"] = passes * passBound;
        state.counters["found"] = double(found) / searches;
        dosClose(fileHandle(popup.hdxHandle));
    });
}

void BM_SearchFound(benchmark::State& state) {
    searchBench(
        state, [](int i) { return keyOf(int(int64_t(i) * 7919 % HDX_MAX_RECORDS)); }, 1);
}
BENCHMARK(BM_SearchFound);

// A word of six characters that is in no key: the exact pass and the
// prefix passes of lengths 6 to 2 (at most six passes), the last one hits.
void BM_SearchPrefix(benchmark::State& state) {
    searchBench(
        state, [](int i) { return keyOf(int(int64_t(i) * 7919 % HDX_MAX_RECORDS)).substr(0, 5) + "X"; }, 6);
}
BENCHMARK(BM_SearchPrefix);

// The reference: the same DOS work as one exact search's probes, seek and
// read of sixteen records, without the search around it.
void BM_ReadSixteenRecords(benchmark::State& state) {
    runOnPc([&] {
        PopupState& popup = popupState();
        popup.hdxHandle = uint16_t(dosOpen("C:\\HELP.HDX", 0));
        int n = 0;
        for (auto _ : state) {
            for (int i = 0; i < 16; i++) {
                popup.recordNumber = uint32_t(int64_t(n++) * 7919 % HDX_MAX_RECORDS + 1);
                readIndexRecord();
            }
        }
        dosClose(fileHandle(popup.hdxHandle));
    });
}
BENCHMARK(BM_ReadSixteenRecords);

// Fills the window at the topic's start, scrolls to its end and back, as
// the viewer does line by line.
void BM_TopicForwardAndBack(benchmark::State& state) {
    runOnPc([&] {
        PopupState& popup = popupState();
        const int help = dosOpen("C:\\HELP.HLP", 0);
        popup.helpHandle = uint16_t(help);
        int64_t lines = 0;
        for (auto _ : state) {
            dosSeek(help, 0, SeekOrigin::Start);
            if (handleIsOpen(popup.tmpHandle)) dosSeek(fileHandle(popup.tmpHandle), 0, SeekOrigin::Start);
            popup.ringTop = 1;
            popup.scrolling = 0;
            popup.topicEnded = 0;
            popup.topicEndRule = 0;
            readTopicLines(help, 1, LINE_RING_SLOTS);
            popup.scrolling = 1;
            while (readTopicLines(help, popup.ringTop, 1)) {
                ringForward();
                lines++;
            }
            const int tmp = fileHandle(popup.tmpHandle);
            for (int32_t stack = dosSeek(tmp, 0, SeekOrigin::Current); stack >= TOPIC_LINE_SIZE;
                 stack -= TOPIC_LINE_SIZE) {
                dosSeek(tmp, stack - TOPIC_LINE_SIZE, SeekOrigin::Start);
                ringBack();
                dosSeek(help, dosSeek(help, 0, SeekOrigin::Current) - ringSlot(popup.ringTop).rawLength,
                        SeekOrigin::Start);
                dosRead(
                    tmp,
                    popupStateAddress(offsetof(PopupState, lineRing) + size_t(popup.ringTop - 1) * sizeof(TopicLine)),
                    TOPIC_LINE_SIZE);
                dosSeek(tmp, stack - TOPIC_LINE_SIZE, SeekOrigin::Start);
                popup.topicEnded = 0;
                lines++;
            }
        }
        state.counters["lines_scrolled"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
        state.counters["lines_per_pass"] = double(lines) / double(state.iterations());
        dosClose(fileHandle(popup.tmpHandle));
        dosClose(help);
    });
}
BENCHMARK(BM_TopicForwardAndBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
