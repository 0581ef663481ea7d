// Peak memory of loading a 512^3 L16 body part on the headless device. A loaded part holds the
// file volume (as read, 2 bytes a voxel) and the GPU volume (1 byte a voxel); whatever else the
// load needs on the way (read and staging buffers) shows in the process's peak resident size.
// Each repetition resets the peak, loads a new record, and reports the rise of the peak over
// the resident size before the load as a ratio to those two volumes (the target is 1.5 at most),
// and what the loaded part goes on holding (held_ratio) the same way.
#include "BenchPart.h"

#include "engine/cDRR_VDS.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr UINT kSide = 512;
constexpr double kMiB = 1024.0 * 1024.0;

kxbench::BenchPart& part()
{
    static kxbench::BenchPart generated(kSide);
    return generated;
}

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes; 0 when it cannot be read.
double statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    double kib = 0;
    while (status >> name) {
        if (name == field + ":" && status >> kib)
            return kib * 1024.0;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// From here on the peak resident size is measured afresh (Linux: "5" to clear_refs).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

void BM_LoadPeakMemory(benchmark::State& state)
{
    if (!part().ready()) {
        state.SkipWithError("no body part or no device");
        return;
    }
    const double voxels = double(kSide) * kSide * kSide;
    const double volumes = voxels * 2 + voxels * 1;
    double rise = 0;
    double held = 0;
    for (auto _ : state) {
        if (!resetPeak()) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        const double before = statusBytes("VmRSS");
        auto vds = std::make_unique<cDRR_VDS>(part().device());
        vds->load(part().stem());
        kxbench::finishDeviceWork(part().device());
        rise = statusBytes("VmHWM") - before;
        held = statusBytes("VmRSS") - before;
    }
    state.counters["peak_MiB"] = rise / kMiB;
    state.counters["volumes_MiB"] = volumes / kMiB;
    state.counters["ratio"] = rise / volumes;
    state.counters["held_ratio"] = held / volumes;
}
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
