// The hosted program's output through the screen model and the renderer, as
// a session passes it on: 50 MiB of mixed output read in 4 KiB pieces, a
// frame rendered after every 64 KiB or 1 MiB (a session drawing 60 frames a
// second at 40 MiB/s draws one every 680 KiB). `bench_passthrough_bench --dump ROWS COLS` writes the same
// output to standard output for bench/passthrough.py.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "tests/support/mixed_output.h"

namespace {

constexpr size_t DATA_BYTES = 50u << 20;
constexpr size_t READ_BYTES = 4096;

void BM_ModelAndRender(benchmark::State& state) {
    int rows = static_cast<int>(state.range(0));
    int cols = static_cast<int>(state.range(1));
    size_t frameBytes = static_cast<size_t>(state.range(2)) << 10;
    std::string data = host::test::MixedOutput(rows, cols).make(DATA_BYTES);
    size_t sent = 0;
    for (auto _ : state) {
        host::ScreenModel model(rows, cols);
        host::OuterScreen shown;
        std::string out;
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
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["sent_per_iteration"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}
// Rows, columns, KiB between frames.
BENCHMARK(BM_ModelAndRender)
    ->Args({24, 80, 64})
    ->Args({24, 80, 1024})
    ->Args({60, 200, 64})
    ->Args({60, 200, 1024})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--dump") == 0) {
        std::string data = host::test::MixedOutput(std::atoi(argv[2]), std::atoi(argv[3])).make(DATA_BYTES);
        return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
