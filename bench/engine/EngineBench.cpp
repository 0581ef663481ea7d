// Benchmarks of the engine on the headless device, with the body parts of the data folder beside
// the executable, through the same session code as tools/drr_render:
//   default_view        the skull with every default of the program (256 pixels, 25 passes)
//   full_field_512      collimation 250 x 250 at 512 pixels, 25 passes
//   full_field_no_march the same render with no march pass (entry, directions, film only)
// Every render waits for its film (a copy to the CPU), so the times cover the GPU's work. After
// the runs, the medians give the march's throughput (samples inside the rays per second of
// march time), printed against the graphics layer's single-pass march ceiling measured in the
// same run (bench/gpu), with their ratio.
#include "DrrSession.h"
#include "MarchCeiling.h"
#include "engine/cDRR_Exception.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

DrrSettings fullField() {
    DrrSettings settings;
    settings.resolutionCode = 9;
    settings.collX = settings.collY = 250;
    return settings;
}

// Samples that lie inside the rays at the engine's step: what the march must take at least.
double samplesInsideRays(cDRR_Engine& engine) {
    const UINT side = static_cast<UINT>(engine.m_targetWidth);
    IDirect3DSurface9* copy = nullptr;
    engine.m_pDevice->CreateOffscreenPlainSurface(side, side, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    engine.m_pDevice->GetRenderTargetData(engine.m_pTextureSurface2, copy);
    D3DLOCKED_RECT locked{};
    double samples = 0;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (UINT y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const float*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < side; ++x)
                if (row[4 * x + 3] > 0.0f) samples += static_cast<int>(row[4 * x + 3] / engine.m_rayDelta);
        }
        copy->UnlockRect();
    }
    copy->Release();
    return samples;
}

// Keeps the median of every benchmark (in milliseconds) for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const {
        const auto found = m_medians.find(name);
        return found == m_medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_medians;
};

void registerTimed(const char* name, std::function<void()> body) {
    benchmark::RegisterBenchmark(name, [body](benchmark::State& state) {
        for (auto _ : state) body();
    })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}

// The ceiling's rays carry as many samples as the engine's: 12 x 25 over the march length.
constexpr UINT kCeilingSide = 512;
constexpr UINT kCeilingSamplesPerRay = 300;

void printSummary(const MedianReporter& reporter, double samples, double ceilingRate) {
    const double defaultView = reporter.median("default_view");
    const double fullField = reporter.median("full_field_512");
    const double march = fullField - reporter.median("full_field_no_march");
    std::printf("\n%u cores\n", std::thread::hardware_concurrency());
    std::printf("default view (skull, 256, 25 passes): median %.2f ms (target < 25 ms)\n", defaultView);
    std::printf("full field 250 x 250 at 512, 25 passes: median %.2f ms (target < 200 ms)\n", fullField);
    if (march > 0 && ceilingRate > 0) {
        // Samples per millisecond / 1e6 = G samples per second.
        const double marchRate = samples / march / 1e6;
        std::printf("march: %.0f samples inside the rays, %.2f ms of march time: %.3f G samples/s\n", samples, march,
                    marchRate);
        std::printf("graphics layer's single-pass ceiling (%u^2 rays of %u samples): %.3f G samples/s\n", kCeilingSide,
                    kCeilingSamplesPerRay, ceilingRate / 1e9);
        std::printf("march / ceiling: %.0f %% (target >= 70 %%)\n", 100.0 * marchRate / (ceilingRate / 1e9));
    }
}

int runBenchmarks(int argc, char** argv, IDirect3DDevice9* device) {
    DrrSession defaults(device, DrrSettings{});
    DrrSession full(device, fullField());
    full.renderAndWait();
    const double samples = samplesInsideRays(full.engine());

    registerTimed("default_view", [&] { defaults.renderAndWait(); });
    registerTimed("full_field_512", [&] { full.renderAndWait(); });
    registerTimed("full_field_no_march", [&] {
        const int passes = full.engine().m_passes;
        full.engine().m_passes = 0;
        full.renderAndWait();
        full.engine().m_passes = passes;
    });

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ceilingRate = kxbench::measureMarchCeiling(device, kCeilingSide, 1, kCeilingSamplesPerRay, 15);
    printSummary(reporter, samples, ceilingRate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    IDirect3DDevice9* device = nullptr;
    if (FAILED(CreateHeadlessDevice(64, 64, &device))) {
        std::fprintf(stderr, "bench_engine: no headless graphics device\n");
        return 1;
    }
    int result = 1;
    try {
        result = runBenchmarks(argc, argv, device);
    } catch (const cDRR_Exception& e) {
        std::fprintf(stderr, "bench_engine: %s <%s>\n", ToUtf8(e.m_message).c_str(), ToUtf8(e.m_detail).c_str());
    }
    device->Release();
    return result;
}
