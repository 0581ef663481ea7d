// Speed of the graphics layer on this machine: the march ceiling (trilinear samples per second
// of a 256^3 L8 volume in one pass and in 25 additive passes into an RGBA32F target, at the
// engine's three resolutions) and the upload of a 256^3 L16 volume.
#include "MarchCeiling.h"

#include "gpu/HeadlessDevice.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>

namespace {

// The engine's sum march: 25 passes of 12 samples.
constexpr UINT kSamplesPerRay = 300;

IDirect3DDevice9* sharedDevice() {
    static IDirect3DDevice9* device = [] {
        IDirect3DDevice9* created = nullptr;
        return SUCCEEDED(CreateHeadlessDevice(64, 64, &created)) ? created : nullptr;
    }();
    return device;
}

void marchCeiling(benchmark::State& state, UINT passes) {
    const UINT side = static_cast<UINT>(state.range(0));
    std::string error;
    std::unique_ptr<kxbench::MarchCeiling> ceiling =
        sharedDevice() ? kxbench::MarchCeiling::create(sharedDevice(), &error) : nullptr;
    if (!ceiling || ceiling->renderFrame(side, passes, kSamplesPerRay) < 0) {
        state.SkipWithError(("no march: " + error).c_str());
        return;
    }
    for (auto _ : state) {
        const double seconds = ceiling->renderFrame(side, passes, kSamplesPerRay);
        state.SetIterationTime(seconds);
    }
    state.counters["samples_per_second"] = benchmark::Counter(
        double(kxbench::MarchCeiling::samplesPerFrame(side, kSamplesPerRay)) * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_MarchOnePass(benchmark::State& state) { marchCeiling(state, 1); }
void BM_March25Passes(benchmark::State& state) { marchCeiling(state, 25); }

// Lock, write and unlock of a managed 256^3 L16 volume: the body part's way to the GPU (the lock
// reads the volume back first, as the texture alone holds it between locks).
void BM_UploadL16Volume(benchmark::State& state) {
    IDirect3DVolumeTexture9* volume = nullptr;
    if (!sharedDevice() || FAILED(D3DXCreateVolumeTexture(sharedDevice(), 256, 256, 256, 1, 0, D3DFMT_L16,
                                                          D3DPOOL_MANAGED, &volume))) {
        state.SkipWithError("no volume");
        return;
    }
    std::uint16_t value = 0;
    for (auto _ : state) {
        D3DLOCKED_BOX box{};
        volume->LockBox(0, &box, nullptr, D3DLOCK_NOSYSLOCK);
        std::memset(box.pBits, ++value & 0xFF, size_t(box.SlicePitch) * 256);
        volume->UnlockBox(0);
        glFinish();
    }
    volume->Release();
}

}  // namespace

BENCHMARK(BM_MarchOnePass)->Arg(256)->Arg(512)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_March25Passes)->Arg(256)->Arg(512)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UploadL16Volume)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
