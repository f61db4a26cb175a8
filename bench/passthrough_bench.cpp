// The hosted program's output through the screen model and the renderer, as
// a session passes it on: 50 MiB of output read in 4 KiB pieces, a frame
// rendered after every 64 KiB or 1 MiB (a session drawing 60 frames a second
// at 40 MiB/s draws one every 680 KiB). Three kinds of output: mixed (plain
// lines, colours, UTF-8, cursor moves, erases, scrolling), long lines of
// plain ASCII, and an SGR before every character.
//   bench_passthrough_bench --dump ROWS COLS [KIND]   writes KIND's 50 MiB
//       to standard output for bench/passthrough.py
//   bench_passthrough_bench --feed ROWS COLS MIB [KIND]   passes MIB MiB
//       through once, for bench/instructions_per_byte.sh
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/plain_output.h"
#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "tests/support/mixed_output.h"

namespace {

constexpr size_t DATA_BYTES = 50u << 20;
constexpr size_t READ_BYTES = 4096;

enum Kind : int { MIXED, ASCII, SGR };

std::string output(Kind kind, int rows, int cols, size_t bytes) {
    switch (kind) {
        case ASCII: return bench::asciiLines(bytes, cols);
        case SGR: return bench::sgrEveryCharacter(bytes, cols);
        case MIXED: break;
    }
    return host::test::MixedOutput(rows, cols).make(bytes);
}

bool kindOf(const char* name, Kind& kind) {
    if (std::strcmp(name, "mixed") == 0) kind = MIXED;
    else if (std::strcmp(name, "ascii") == 0) kind = ASCII;
    else if (std::strcmp(name, "sgr") == 0) kind = SGR;
    else return false;
    return true;
}

// What a session does with the output: the model takes every read, the
// renderer draws a frame every `frameBytes`. Returns the bytes sent out.
__attribute__((noinline)) size_t passThrough(const std::string& data, int rows, int cols, size_t frameBytes) {
    host::ScreenModel model(rows, cols);
    host::OuterScreen shown;
    std::string out;
    size_t sent = 0;
    size_t sinceFrame = 0;
    for (size_t at = 0; at < data.size(); at += READ_BYTES) {
        model.write(std::string_view(data).substr(at, READ_BYTES));
        sinceFrame += READ_BYTES;
        if (sinceFrame >= frameBytes || at + READ_BYTES >= data.size()) {
            host::Damage damage = model.takeDamage();
            host::Frame frame = host::frameOf(model);
            frame.damage = &damage;
            out.clear();
            host::render(frame, shown, out);
            sent += out.size();
            sinceFrame = 0;
        }
    }
    return sent;
}

void BM_ModelAndRender(benchmark::State& state) {
    int rows = static_cast<int>(state.range(0));
    int cols = static_cast<int>(state.range(1));
    size_t frameBytes = static_cast<size_t>(state.range(2)) << 10;
    std::string data = output(static_cast<Kind>(state.range(3)), rows, cols, DATA_BYTES);
    size_t sent = 0;
    for (auto _ : state) sent += passThrough(data, rows, cols, frameBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["sent_per_iteration"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}
// Rows, columns, KiB between frames, kind of output.
BENCHMARK(BM_ModelAndRender)
    ->Args({24, 80, 64, MIXED})
    ->Args({24, 80, 1024, MIXED})
    ->Args({60, 200, 64, MIXED})
    ->Args({60, 200, 1024, MIXED})
    ->Args({100, 320, 1024, MIXED})
    ->Args({60, 200, 1024, ASCII})
    ->Args({60, 200, 1024, SGR})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Kind kind = MIXED;
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--dump") == 0) {
        if (argc == 5 && !kindOf(argv[4], kind)) return 2;
        std::string data = output(kind, std::atoi(argv[2]), std::atoi(argv[3]), DATA_BYTES);
        return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
    }
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--feed") == 0) {
        if (argc == 6 && !kindOf(argv[5], kind)) return 2;
        int rows = std::atoi(argv[2]), cols = std::atoi(argv[3]);
        std::string data = output(kind, rows, cols, static_cast<size_t>(std::atoi(argv[4])) << 20);
        size_t sent = passThrough(data, rows, cols, 680u << 10);
        std::printf("%zu bytes in, %zu out\n", data.size(), sent);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
