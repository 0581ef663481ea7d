// The ceiling that the engine's ray march is held against: how many trilinear samples per
// second this device takes from a 256^3 L8 volume when every pixel of a square RGBA32F target
// marches a straight ray through it, in one pass or split into additive passes as the engine
// splits its march. The engine's benchmark calls it in the same run to print its own
// throughput as a share of this one.
#pragma once

#include "gpu/Direct3D.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kxbench {

class MarchCeiling {
public:
    // nullptr with *error set when the volume, the target or the effect cannot be made.
    static std::unique_ptr<MarchCeiling> create(IDirect3DDevice9* device, std::string* error);
    ~MarchCeiling();
    MarchCeiling(const MarchCeiling&) = delete;
    MarchCeiling& operator=(const MarchCeiling&) = delete;

    // Renders one frame of side x side rays with samplesPerRay samples each, cut into `passes`
    // equal additive passes, and waits until the GPU is done. Returns the seconds it took,
    // or a negative value when the frame could not be drawn.
    double renderFrame(UINT side, UINT passes, UINT samplesPerRay);

    static std::uint64_t samplesPerFrame(UINT side, UINT samplesPerRay) {
        return std::uint64_t{side} * side * samplesPerRay;
    }

private:
    MarchCeiling() = default;
    bool makeTarget(UINT side);
    void releaseTarget();

    IDirect3DDevice9* m_device = nullptr;
    IDirect3DVolumeTexture9* m_volume = nullptr;
    ID3DXEffect* m_effect = nullptr;
    IDirect3DVertexBuffer9* m_quad = nullptr;
    IDirect3DTexture9* m_texture = nullptr;
    IDirect3DSurface9* m_surface = nullptr;
    ID3DXRenderToSurface* m_renderToSurface = nullptr;
    UINT m_side = 0;
};

// Median samples per second over `frames` frames after one to warm up; 0 on failure.
double measureMarchCeiling(IDirect3DDevice9* device, UINT side, UINT passes, UINT samplesPerRay, int frames);

}  // namespace kxbench
