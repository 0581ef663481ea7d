// CPU surfaces and the back buffer (see Surfaces.h).
#include "gpu/Surfaces.h"

#include "gpu/FaultPlan.h"
#include "gpu/GlFormat.h"

#include <new>

namespace kxgpu {

// A cross cast between two unrelated bases of the same object, which needs the run-time type. It
// gives null for a null pointer and for a surface that does not implement ReadableSurface.
ReadableSurface* asReadable(IDirect3DSurface9* surface) { return dynamic_cast<ReadableSurface*>(surface); }

// ---- CpuSurface ------------------------------------------------------------------------------

HRESULT CpuSurface::create(GlDevice* device, UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** out) {
    const GlFormat* gl = findTextureFormat(format);
    if (!out || width == 0 || height == 0 || !gl || !isTexture2DFormat(format)) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, D3DMULTISAMPLE_NONE, 0, width, height};
    size_t bytes = 0;
    if (!texelBytes(width, height, 1, gl->bytesPerTexel, &bytes)) return E_OUTOFMEMORY;
    // Both the pixel array and the surface object can run out of memory. The exception is turned
    // into a result code here, and the output pointer is then left alone.
    try {
        std::vector<std::uint8_t> pixels(bytes, 0);
        *out = new CpuSurface(device, desc, std::move(pixels));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

CpuSurface::CpuSurface(GlDevice* device, const D3DSURFACE_DESC& desc, std::vector<std::uint8_t> pixels)
    : m_device(device), m_desc(desc), m_pixels(std::move(pixels)) {}

HRESULT CpuSurface::GetDevice(IDirect3DDevice9** device) { return giveReference(m_device.get(), device); }

HRESULT CpuSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Description); FAILED(fault)) return fault;
    *desc = m_desc;
    return S_OK;
}

// Only the whole surface can be locked, and only once at a time. The flags are ignored.
HRESULT CpuSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD) {
    if (!lockedRect || rect || m_locked) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Lock); FAILED(fault)) return fault;
    // Rows have no padding, so the pitch is the total divided by the height: 64 x 32 texels of 4
    // bytes are 8192 bytes, which gives 256.
    lockedRect->Pitch = static_cast<INT>(m_pixels.size() / m_desc.Height);
    // The caller works directly on the surface's own array, so writes need no copy at unlock. The
    // pointer holds until assign puts another array in its place.
    lockedRect->pBits = m_pixels.data();
    m_locked = true;
    return S_OK;
}

HRESULT CpuSurface::UnlockRect() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return S_OK;
}

// Hands out a copy, which the caller may change freely.
HRESULT CpuSurface::readPixels(std::vector<std::uint8_t>* pixels) {
    *pixels = m_pixels;
    return S_OK;
}

// ---- BackBufferSurface -----------------------------------------------------------------------

BackBufferSurface::BackBufferSurface(GlDevice* device)
    : m_device(device),
      m_desc{D3DFMT_X8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
             device->backBufferWidth(), device->backBufferHeight()} {}

// m_device is a plain pointer because the device's lifetime covers this surface. A counted
// reference here would keep the device alive through its own back buffer.
HRESULT BackBufferSurface::GetDevice(IDirect3DDevice9** device) { return giveReference(m_device, device); }

HRESULT BackBufferSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Description); FAILED(fault)) return fault;
    *desc = m_desc;
    return S_OK;
}

HRESULT BackBufferSurface::readPixels(std::vector<std::uint8_t>* pixels) {
    m_device->readBackBuffer(pixels);
    return S_OK;
}

const D3DSURFACE_DESC& BackBufferSurface::description() const { return m_desc; }

// Changes the reported size alone. The pixels belong to the device, and readPixels asks it for
// them.
void BackBufferSurface::resize(UINT width, UINT height) {
    m_desc.Width = width;
    m_desc.Height = height;
}

}  // namespace kxgpu
