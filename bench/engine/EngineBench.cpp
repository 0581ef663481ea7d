// Benchmarks of the engine on the headless device, with the body parts of the data folder beside
// the executable, through the same session code as tools/drr_render:
//   default_view        the skull with every default of the program (256 pixels, 25 passes)
//   full_field_512      collimation 250 x 250 at 512 pixels, 25 passes
//   full_field_no_march the same render with no march pass (entry, directions, film only)
//   single_pass_ceiling the same rays marched in one pass (march_ceiling.fx) into the film target
//   film_copy           waiting for the film target alone
// Every render waits for its film (a copy to the CPU), so the times cover the GPU's work. After
// the runs, the medians give the march's throughput (samples inside the rays per second of
// march time) against the single-pass ceiling of the same samples, and their ratio.
#include "DrrSession.h"
#include "cDRR_Exception.h"
#include "cDRR_ProxyGeometry.h"
#include "cDRR_VDS.h"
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

// One pass of march_ceiling.fx over the engine's last rays, into its film target.
class SinglePassCeiling {
public:
    explicit SinglePassCeiling(cDRR_Engine& engine) : m_engine(engine) {
        wchar_t path[4096] = {};
        GetModuleFileNameW(nullptr, path, 4096);
        std::wstring effect(path);
        effect = effect.substr(0, effect.rfind(kPathSeparator) + 1) + L"march_ceiling.fxo";
        if (FAILED(D3DXCreateEffectFromFileW(engine.m_pDevice, effect.c_str(), nullptr, nullptr, 0, nullptr, &m_effect,
                                             nullptr)))
            m_effect = nullptr;
    }
    ~SinglePassCeiling() {
        if (m_effect) m_effect->Release();
    }
    SinglePassCeiling(const SinglePassCeiling&) = delete;
    SinglePassCeiling& operator=(const SinglePassCeiling&) = delete;

    bool loaded() const { return m_effect != nullptr; }

    void draw() {
        IDirect3DDevice9* device = m_engine.m_pDevice;
        m_engine.m_pRenderToSurface4->BeginScene(m_engine.m_pTextureSurface4, nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_effect->SetTechnique("ceiling");
        UINT passes = 0;
        m_effect->Begin(&passes, 0);
        m_effect->SetMatrix("matWorldViewProj", &m_engine.m_matCollimatorWVP);
        m_effect->SetTexture("tVDS", m_engine.m_pVDS->m_pVolume);
        m_effect->SetTexture("tEPT", m_engine.m_pDynamicTexture);
        m_effect->SetTexture("tDIR", m_engine.m_pDynamicTexture2);
        m_effect->SetFloat("uWindowSize", m_engine.m_windowSize);
        m_effect->SetFloat("uDelta", m_engine.m_rayDelta);
        m_effect->SetFloat("uIntensity", m_engine.m_intensity);
        m_effect->BeginPass(0);
        m_engine.m_pCollimator->draw(m_engine.m_collimatorShape);
        m_effect->EndPass();
        m_effect->End();
        m_engine.m_pRenderToSurface4->EndScene(0);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    }

private:
    cDRR_Engine& m_engine;
    ID3DXEffect* m_effect = nullptr;
};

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

void printSummary(const MedianReporter& reporter, double samples) {
    const double defaultView = reporter.median("default_view");
    const double fullField = reporter.median("full_field_512");
    const double march = fullField - reporter.median("full_field_no_march");
    const double ceiling = reporter.median("single_pass_ceiling") - reporter.median("film_copy");
    std::printf("\n%u cores\n", std::thread::hardware_concurrency());
    std::printf("default view (skull, 256, 25 passes): median %.2f ms (target < 25 ms)\n", defaultView);
    std::printf("full field 250 x 250 at 512, 25 passes: median %.2f ms (target < 200 ms)\n", fullField);
    if (march > 0 && ceiling > 0) {
        // Samples per millisecond / 1e6 = G samples per second.
        const double marchRate = samples / march / 1e6, ceilingRate = samples / ceiling / 1e6;
        std::printf("march: %.0f samples inside the rays, %.2f ms of march time: %.3f G samples/s\n", samples, march,
                    marchRate);
        std::printf("single-pass ceiling of the same samples: %.2f ms: %.3f G samples/s\n", ceiling, ceilingRate);
        std::printf("march / ceiling: %.0f %% (target >= 70 %%)\n", 100.0 * marchRate / ceilingRate);
    }
}

int runBenchmarks(int argc, char** argv, IDirect3DDevice9* device) {
    DrrSession defaults(device, DrrSettings{});
    DrrSession full(device, fullField());
    full.renderAndWait();
    const double samples = samplesInsideRays(full.engine());
    SinglePassCeiling ceiling(full.engine());

    registerTimed("default_view", [&] { defaults.renderAndWait(); });
    registerTimed("full_field_512", [&] { full.renderAndWait(); });
    registerTimed("full_field_no_march", [&] {
        const int passes = full.engine().m_passes;
        full.engine().m_passes = 0;
        full.renderAndWait();
        full.engine().m_passes = passes;
    });
    if (ceiling.loaded()) {
        registerTimed("single_pass_ceiling", [&] {
            ceiling.draw();
            full.waitForFilm();
        });
    } else {
        std::fprintf(stderr, "bench_engine: march_ceiling.fxo not found beside the executable\n");
    }
    registerTimed("film_copy", [&] { full.waitForFilm(); });

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter, samples);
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
