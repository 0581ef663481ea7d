// Benchmarks of the volume data set on the headless device: cDRR_VDS::load of a 256^3 L16 body
// part (file read, GPU volume creation and upload through the window) and a window change
// (setTransfer: table rebuild and re-upload from the file volume).
#include "BenchPart.h"

#include "engine/cDRR_VDS.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

kxbench::BenchPart& part()
{
    static kxbench::BenchPart generated(256);
    return generated;
}

// As after an engine's creation: a new record loads the part and makes its GPU volume.
void BM_LoadAndUpload(benchmark::State& state)
{
    if (!part().ready()) {
        state.SkipWithError("no body part or no device");
        return;
    }
    for (auto _ : state) {
        auto vds = std::make_unique<cDRR_VDS>(part().device());
        vds->load(part().stem());
        kxbench::finishDeviceWork(part().device());
    }
}
BENCHMARK(BM_LoadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);

// As after a beam-energy change: a new window over the loaded part.
void BM_WindowChange(benchmark::State& state)
{
    if (!part().ready()) {
        state.SkipWithError("no body part or no device");
        return;
    }
    cDRR_VDS vds(part().device());
    vds.load(part().stem());
    bool exponential = false;
    for (auto _ : state) {
        exponential = !exponential;
        vds.setTransfer(900, 2600, exponential, false);
        kxbench::finishDeviceWork(part().device());
    }
}
BENCHMARK(BM_WindowChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
