// The device over a GL 3.3 core context (layer-internal; the program sees IDirect3DDevice9).
// It records render states, texture stages, stream, index buffer, vertex format and viewport,
// and brings all of it into GL at each draw and clear, so whatever else draws with GL in
// between (the GUI) cannot leave it confused. Draws run the program of the current effect pass
// or of the sprite (DrawProgram). Render-to-surface objects switch its target (beginTarget);
// outside their scenes it draws into the back buffer.
#pragma once

#include "gpu/Device.h"
#include "gpu/RefCounted.h"
#include "gpu/RenderStates.h"
#include "gpu/ShaderBuild.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kxgpu {

class GpuVertexBuffer;
class GpuIndexBuffer;
class BackBufferSurface;

constexpr DWORD kTextureStages = 8;

// A texture that can be bound to a stage for drawing.
class GlBindable {
public:
    virtual GLenum glTarget() const = 0;
    // The GL texture with its contents up to date; 0 when it cannot be sampled.
    virtual GLuint glTextureForDraw() = 0;
    // false for what lives only in system memory.
    virtual bool canBeBound() const = 0;

protected:
    ~GlBindable() = default;
};

// What a draw runs: an effect pass, or the sprite's own program.
class DrawProgram {
public:
    // The program for this draw with its uniforms up to date; nullptr when it cannot run.
    virtual const LinkedProgram* prepareDraw(bool alphaTest) = 0;

protected:
    ~DrawProgram() = default;
};

// A colour target with its depth buffer, as a render-to-surface object binds it.
struct TargetBinding {
    GLuint framebuffer = 0;
    UINT width = 0;
    UINT height = 0;
    bool hasDepth = false;
    IDirect3DSurface9* surface = nullptr;
};

// Everything that an effect's Begin or a sprite's Begin saves and its End restores.
struct DeviceStateBlock {
    RenderStates states;
    RefPtr<IDirect3DBaseTexture9> textures[kTextureStages];
    GLuint samplers[kTextureStages] = {};
    DrawProgram* program = nullptr;
    RefPtr<IDirect3DVertexBuffer9> stream;
    UINT streamOffset = 0;
    UINT streamStride = 0;
    DWORD fvf = 0;
    RefPtr<IDirect3DIndexBuffer9> indices;
};

// References: the program's (AddRef/Release) and the holds of the objects the device made
// (DeviceHold). When the program lets go of its last reference the device drops whatever is
// still bound to it, so bound resources never keep it alive in a cycle; the object itself, with
// its GL context, lives on until the last resource made from it is gone.
class GlDevice final : public IDirect3DDevice9 {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;
    void hold() { ++m_holds; }
    void releaseHold();

    // keepAlive holds whatever owns the GL context (the headless context) for the device's life.
    // offscreen: the back buffer is an offscreen buffer of its own, else the default framebuffer.
    static HRESULT create(UINT width, UINT height, bool offscreen, std::shared_ptr<void> keepAlive,
                          IDirect3DDevice9** device);

    // IDirect3DDevice9
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture,
                                HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;

    // ---- Layer-internal ----
    static GlDevice* from(IDirect3DDevice9* device);

    // A scene on a render target. Fails while another scene is open.
    HRESULT beginTargetScene(const TargetBinding& target, const D3DVIEWPORT9* viewport);
    HRESULT endTargetScene();

    void setDrawProgram(DrawProgram* program) { m_state.program = program; }
    DrawProgram* drawProgram() const { return m_state.program; }
    void setStageSampler(DWORD stage, GLuint sampler);

    DeviceStateBlock captureState() const { return m_state; }
    void restoreState(const DeviceStateBlock& block) { m_state = block; }

    // Puts the back buffer, top row first, as B, G, R, A bytes with an opaque alpha.
    void readBackBuffer(std::vector<std::uint8_t>* pixels);
    UINT backBufferWidth() const { return m_backBufferWidth; }
    UINT backBufferHeight() const { return m_backBufferHeight; }
    HRESULT resetBackBuffer(UINT width, UINT height);
    // Binds this device's current target for drawing (GL state the GUI may have moved).
    void bindCurrentTarget();

private:
    GlDevice(UINT width, UINT height, bool offscreen, std::shared_ptr<void> keepAlive);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    HRESULT createOffscreenBackBuffer();
    void releaseOffscreenBackBuffer();
    GLuint backBufferFramebuffer() const { return m_offscreenFramebuffer; }
    UINT targetWidth() const { return m_inTargetScene ? m_target.width : m_backBufferWidth; }
    UINT targetHeight() const { return m_inTargetScene ? m_target.height : m_backBufferHeight; }
    D3DVIEWPORT9 wholeTarget() const;
    bool fitsTarget(const D3DVIEWPORT9& viewport) const;
    void applyViewport();
    // Checks what a draw of vertices [first, first + count) needs and brings it into GL.
    HRESULT prepareDraw(INT first, UINT count);
    HRESULT bindVertexStream();
    void bindTextures();
    void setLayerUniforms(const LinkedProgram& program);

    ULONG m_references = 1;
    ULONG m_holds = 0;
    std::shared_ptr<void> m_keepAlive;
    bool m_offscreen;
    UINT m_backBufferWidth;
    UINT m_backBufferHeight;
    GLuint m_offscreenFramebuffer = 0;
    GLuint m_offscreenColour = 0;
    GLuint m_offscreenDepth = 0;
    GLuint m_vertexArray = 0;
    bool m_clipControl = false;
    std::unique_ptr<BackBufferSurface> m_backBufferSurface;

    DeviceStateBlock m_state;
    D3DVIEWPORT9 m_viewport{};
    D3DVIEWPORT9 m_backBufferViewport{};
    bool m_inScene = false;
    bool m_inTargetScene = false;
    TargetBinding m_target;  // framebuffer 0 with m_inTargetScene false: the back buffer
};

// An object's hold on the device that made it (see GlDevice): the device and its GL context
// outlive the object.
class DeviceHold {
public:
    explicit DeviceHold(GlDevice* device) : m_device(device) { m_device->hold(); }
    ~DeviceHold() { m_device->releaseHold(); }
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;

    GlDevice* get() const { return m_device; }
    GlDevice* operator->() const { return m_device; }

private:
    GlDevice* m_device;
};

}  // namespace kxgpu
