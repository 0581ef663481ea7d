// Surfaces that are not a texture's level: the CPU surface that a render target is read back
// into, and the back buffer. Every surface can hand out its pixels top row first
// (ReadableSurface), which is what GetRenderTargetData and the PNG writer need.
#pragma once

#include "gpu/GlDevice.h"
#include "gpu/RefCounted.h"

#include <cstdint>
#include <vector>

namespace kxgpu {

class ReadableSurface {
public:
    // The pixels in locked-memory layout, rows tightly packed, top row first.
    virtual HRESULT readPixels(std::vector<std::uint8_t>* pixels) = 0;
    virtual const D3DSURFACE_DESC& description() const = 0;

protected:
    ~ReadableSurface() = default;
};

ReadableSurface* asReadable(IDirect3DSurface9* surface);

// A D3DPOOL_SYSTEMMEM surface: a plain array that can be locked and written from a target.
class CpuSurface final : public RefCounted<IDirect3DSurface9>, public ReadableSurface {
public:
    static HRESULT create(GlDevice* device, UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** out);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    HRESULT readPixels(std::vector<std::uint8_t>* pixels) override;
    const D3DSURFACE_DESC& description() const override { return m_desc; }
    // Takes pixels of this surface's size and format, top row first.
    void assign(std::vector<std::uint8_t> pixels) { m_pixels = std::move(pixels); }

private:
    CpuSurface(GlDevice* device, const D3DSURFACE_DESC& desc, std::vector<std::uint8_t> pixels);

    DeviceHold m_device;
    D3DSURFACE_DESC m_desc;
    std::vector<std::uint8_t> m_pixels;
    bool m_locked = false;
};

// The device's back buffer. It lives as long as the device, which it shares its references with.
class BackBufferSurface final : public IDirect3DSurface9, public ReadableSurface {
public:
    explicit BackBufferSurface(GlDevice* device);
    ~BackBufferSurface() override = default;

    ULONG AddRef() override { return m_device->AddRef(); }
    ULONG Release() override { return m_device->Release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    // The back buffer cannot be locked; read it with GetRenderTargetData.
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }

    HRESULT readPixels(std::vector<std::uint8_t>* pixels) override;
    const D3DSURFACE_DESC& description() const override;
    void resize(UINT width, UINT height);

private:
    GlDevice* m_device;
    D3DSURFACE_DESC m_desc;
};

}  // namespace kxgpu
