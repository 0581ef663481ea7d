// Benchmarks of the volume data set on the headless device: cDRR_VDS::load of a 256^3 L16 body
// part (file read, GPU volume creation and upload through the window) and a window change
// (setTransfer: table rebuild and re-upload from the file volume). The body part is generated
// into a temporary folder at start-up, so nothing is read from the data folder.
#include "engine/cDRR_VDS.h"

#include "gpu/DdsFile.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr UINT kSide = 256;

// A soft-tissue cylinder with a bony ring inside air, stored as CT index x 16 (index = HU + 1024).
DdsVolume makePhantom()
{
    DdsVolume volume{D3DFMT_L16, kSide, kSide, kSide, {}};
    volume.voxels.resize(std::size_t{kSide} * kSide * kSide * 2);
    std::size_t i = 0;
    for (UINT z = 0; z < kSide; ++z)
        for (UINT y = 0; y < kSide; ++y)
            for (UINT x = 0; x < kSide; ++x, ++i) {
                const double r = std::hypot(x - 127.5, y - 127.5);
                const int hu = r > 110 ? -1000 : (r > 80 && r < 95) ? 1200 + int(z) : 40;
                const unsigned value = unsigned(hu + 1024) * 16u;
                volume.voxels[2 * i] = static_cast<std::uint8_t>(value & 0xFFu);
                volume.voxels[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            }
    return volume;
}

// The generated body part and the device, made once for every benchmark of the run.
struct Fixture {
    std::filesystem::path folder;
    std::wstring stem;
    IDirect3DDevice9* device = nullptr;

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-bench-XXXXXX").string();
        if (const char* dir = mkdtemp(pattern.data()))
            folder = dir;
        stem = FromUtf8((folder / "phantom").string());
        std::string error;
        if (FAILED(writeDdsVolume(ToUtf8(stem + L".dds"), makePhantom(), &error)))
            std::fprintf(stderr, "cannot write the phantom: %s\n", error.c_str());
        std::ofstream(ToUtf8(stem + L".dat")) << "0.256 0.256 0.256 0.256 0.256 0.256 0 0 0\n";
        if (FAILED(CreateHeadlessDevice(64, 64, &device)))
            std::fprintf(stderr, "no headless device\n");
    }
    ~Fixture()
    {
        if (device)
            device->Release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Waits until the device has done what it was given (a read-back of the back buffer cannot
// finish earlier), so an upload's time is counted where it is made.
void finishDeviceWork(IDirect3DDevice9* device)
{
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
        SUCCEEDED(backBuffer->GetDesc(&desc)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)))
        device->GetRenderTargetData(backBuffer, copy);
    if (copy)
        copy->Release();
    if (backBuffer)
        backBuffer->Release();
}

// As after an engine's creation: a new record loads the part and makes its GPU volume.
void BM_LoadAndUpload(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto vds = std::make_unique<cDRR_VDS>(f.device);
        vds->load(f.stem);
        finishDeviceWork(f.device);
    }
}
BENCHMARK(BM_LoadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);

// As after a beam-energy change: a new window over the loaded part.
void BM_WindowChange(benchmark::State& state)
{
    Fixture& f = fixture();
    cDRR_VDS vds(f.device);
    vds.load(f.stem);
    bool exponential = false;
    for (auto _ : state) {
        exponential = !exponential;
        vds.setTransfer(900, 2600, exponential, false);
        finishDeviceWork(f.device);
    }
}
BENCHMARK(BM_WindowChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
