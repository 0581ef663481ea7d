// What the graphics tests share: a headless device, a render target with its render-to-surface
// object, a small effect written in the effect source format, full-target quads in both vertex
// formats, and reading a target back as bytes or floats.
#pragma once

#include "gpu/Direct3D.h"
#include "gpu/FaultPlan.h"
#include "os/Os.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gputest {

// Holds one reference and releases it at the end of the scope.
template <class T>
struct Held {
    T* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { reset(); }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }
    T** out() {
        reset();
        return &p;
    }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

struct Target {
    Held<IDirect3DTexture9> texture;
    Held<IDirect3DSurface9> surface;
    Held<ID3DXRenderToSurface> renderToSurface;
    void reset() {
        renderToSurface.reset();
        surface.reset();
        texture.reset();
    }
};

// Vertex of format 0x10102 and of 0x112.
struct VolumeVertex {
    float x, y, z, u, v, w;
};
struct FilmVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The test effect: technique "broken" (a fragment stage that does not compile), then "main":
//   pass 0 uColour * uScale          pass 1 the 3-component texture coordinate
//   pass 2 0x112: (u, v, normal.x)   pass 3 tInput at (u, v)   pass 4 tVolume at (u, v, w)
extern const char* const kTestEffectSource;

class GpuTest : public ::testing::Test {
protected:
    static constexpr UINT kBackBufferSide = 8;

    void SetUp() override;
    void TearDown() override;

    void makeTarget(Target* target, UINT width, UINT height, D3DFORMAT format);
    // An effect file from fx source, written into the test's folder, and loaded.
    std::filesystem::path writeEffect(const std::string& source, const std::string& name = "test.fxo");
    void loadTestEffect(Held<ID3DXEffect>* effect);

    // A quad at depth z covering clip x in [x0, x1], y in [y0, y1], drawn as a strip of format
    // 0x10102 whose texture coordinate is (u, v, w) = corner-based (0..1, v down) unless `constant`.
    void drawQuad(float x0, float y0, float x1, float y1, float z = 0.5f, const float* constant = nullptr);
    // A triangle strip through the three clip-space points.
    void drawTriangle(const std::array<float, 6>& points);
    void drawFilmQuad(float normalX, float u, float v);

    // Pixels of a target or of the back buffer, top row first, in locked-memory layout.
    std::vector<std::uint8_t> readBytes(IDirect3DSurface9* surface);
    std::vector<float> readFloats(IDirect3DSurface9* surface);

    // Runs one pass of the test effect's main technique around `draw` inside `target`'s scene.
    template <class Draw>
    void inPass(ID3DXEffect* effect, UINT pass, Draw draw) {
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
        ASSERT_EQ(effect->BeginPass(pass), S_OK);
        draw();
        effect->EndPass();
        effect->End();
    }

    IDirect3DDevice9* m_device = nullptr;
    std::filesystem::path m_folder;

private:
    void drawVertices(const void* vertices, UINT bytes, DWORD fvf, UINT stride, UINT triangles);
};

// The identity transform, a D3DX matrix.
D3DXMATRIX identity();

}  // namespace gputest
