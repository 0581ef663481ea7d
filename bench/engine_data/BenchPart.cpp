// The generated body part and the device of the volume benchmarks (see BenchPart.h).
#include "BenchPart.h"

#include "gpu/DdsFile.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kxbench {

namespace {

// Builds a synthetic volume in memory, writes it with its description into a fresh temporary
// folder, and then opens a headless device for it. The constructor sets the stem only after the
// volume is written and creates the device last, so a part that failed on the way does not report
// ready. The destructor releases the device and removes the folder.
DdsVolume makePhantom(UINT side)
{
    DdsVolume volume{D3DFMT_L16, side, side, side, {}};
    volume.voxels.resize(std::size_t{side} * side * side * 2);
    const double centre = (side - 1) / 2.0;
    const double scale = side / 256.0;
    std::size_t i = 0;
    for (UINT z = 0; z < side; ++z)
        for (UINT y = 0; y < side; ++y)
            for (UINT x = 0; x < side; ++x, ++i) {
                const double r = std::hypot(x - centre, y - centre) / scale;
                // At side 256, r = 85 and z = 100 give 1300 HU, stored as (1300 + 1024) * 16 =
                // 37184. The largest value, 1455 HU, becomes 39664 and still fits 16 bits.
                const int hu = r > 110 ? -1000 : (r > 80 && r < 95) ? 1200 + int(z / scale) : 40;
                const unsigned value = unsigned(hu + 1024) * 16u;
                volume.voxels[2 * i] = static_cast<std::uint8_t>(value & 0xFFu);
                volume.voxels[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            }
    return volume;
}

}  // namespace

BenchPart::BenchPart(UINT side)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable buffer. On failure m_folder stays
    // empty, and the check below stops before anything is written.
    if (const char* dir = mkdtemp(pattern.data()))
        m_folder = dir;
    const std::wstring stem = FromUtf8((m_folder / "phantom").string());
    std::string error;
    if (m_folder.empty() || FAILED(writeDdsVolume(ToUtf8(stem + L".dds"), makePhantom(side), &error))) {
        std::fprintf(stderr, "cannot write the phantom: %s\n", error.c_str());
        return;
    }
    std::ofstream(ToUtf8(stem + L".dat")) << "0.256 0.256 0.256 0.256 0.256 0.256 0 0 0\n";
    m_stem = stem;
    if (FAILED(CreateHeadlessDevice(64, 64, &m_device)))
        std::fprintf(stderr, "no headless device\n");
}

BenchPart::~BenchPart()
{
    if (m_device)
        m_device->Release();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

void finishDeviceWork(IDirect3DDevice9* device)
{
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc{};
    // The copy takes its size and format from the back buffer, because GetRenderTargetData needs
    // both to match.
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

}  // namespace kxbench
