// The adapter object (IDirect3D9) and device creation on the framework's current GL context.
#include "gpu/Capabilities.h"
#include "gpu/GlDevice.h"
#include "gpu/GlFormat.h"
#include "gpu/RefCounted.h"

#include <epoxy/gl.h>

namespace kxgpu {

namespace {

bool isOurAdapter(UINT adapter, D3DDEVTYPE deviceType) {
    return adapter == D3DADAPTER_DEFAULT && deviceType == D3DDEVTYPE_HAL;
}

class Direct3D9 final : public RefCounted<IDirect3D9> {
public:
    UINT GetAdapterCount() override { return 1; }

    // The adapter is judged before the context, so a wrong one gives D3DERR_INVALIDCALL even when
    // no GL context exists. The adapter format is ignored. A blending query is answered by
    // canBlendInto alone, without regard to other usage bits.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        if (!isOurAdapter(adapter, deviceType)) return D3DERR_INVALIDCALL;
        if (epoxy_gl_version() == 0) return D3DERR_NOTAVAILABLE;
        if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) {
            return resourceType == D3DRTYPE_TEXTURE && canBlendInto(checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
        }
        return formatSupports(resourceType, usage, checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override {
        // A null caps is refused before queryCapabilities could be handed it.
        if (!caps || !isOurAdapter(adapter, deviceType)) return D3DERR_INVALIDCALL;
        return queryCapabilities(caps) ? S_OK : D3DERR_NOTAVAILABLE;
    }

private:
    // For textures and volumes, one usage bit outside the allowed set is enough to refuse: a
    // volume may be dynamic but not a render target. A D16 surface needs exactly
    // D3DUSAGE_DEPTHSTENCIL, so usage 0 fails for it.
    static bool formatSupports(D3DRESOURCETYPE resourceType, DWORD usage, D3DFORMAT format) {
        switch (resourceType) {
        case D3DRTYPE_TEXTURE: return isTexture2DFormat(format) && (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) == 0;
        case D3DRTYPE_VOLUMETEXTURE: return isVolumeFormat(format) && (usage & ~D3DUSAGE_DYNAMIC) == 0;
        case D3DRTYPE_SURFACE: return format == D3DFMT_D16 ? usage == D3DUSAGE_DEPTHSTENCIL : isTexture2DFormat(format);
        default: return false;
        }
    }
};

}  // namespace

}  // namespace kxgpu

// The caller owns the one reference the new object starts with and must Release it.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    return sdkVersion == D3D_SDK_VERSION ? new kxgpu::Direct3D9() : nullptr;
}

HRESULT CreateDeviceOnCurrentContext(UINT backBufferWidth, UINT backBufferHeight, IDirect3DDevice9** device) {
    return kxgpu::GlDevice::create(backBufferWidth, backBufferHeight, false, nullptr, device);
}

HRESULT ResetDeviceBackBuffer(IDirect3DDevice9* device, UINT backBufferWidth, UINT backBufferHeight) {
    // A null device is not passed to from, and a null result from it ends in the same
    // D3DERR_INVALIDCALL.
    kxgpu::GlDevice* ours = device ? kxgpu::GlDevice::from(device) : nullptr;
    if (!ours) return D3DERR_INVALIDCALL;
    return ours->resetBackBuffer(backBufferWidth, backBufferHeight);
}
