// The D3DX creators of textures and volumes, and the DDS volume loader over DdsFile.h.
#include "gpu/D3DX.h"
#include "gpu/DdsFile.h"
#include "gpu/FaultPlan.h"
#include "gpu/RefCounted.h"
#include "gpu/VolumeTexture.h"

#include "os/Os.h"


namespace {

// D3DX takes 0 and D3DX_DEFAULT for "as many levels as fit"; the layer makes one.
bool oneLevel(UINT mipLevels) { return mipLevels == 0 || mipLevels == 1 || mipLevels == D3DX_DEFAULT; }

bool sizeMatches(UINT requested, UINT actual) { return requested == D3DX_DEFAULT || requested == 0 || requested == actual; }

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device || !texture || !oneLevel(mipLevels)) return D3DERR_INVALIDCALL;
    return device->CreateTexture(width, height, 1, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DVolumeTexture9** volumeTexture) {
    if (!device || !volumeTexture || !oneLevel(mipLevels)) return D3DERR_INVALIDCALL;
    return device->CreateVolumeTexture(width, height, depth, 1, usage, format, pool, volumeTexture, nullptr);
}

HRESULT D3DXCreateVolumeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                           D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR,
                                           D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                           IDirect3DVolumeTexture9** volumeTexture) {
    kxgpu::GlDevice* ours = device ? kxgpu::GlDevice::from(device) : nullptr;
    if (!ours || !srcFile || !volumeTexture || !oneLevel(mipLevels)) return D3DERR_INVALIDCALL;
    // No resampling or conversion: the voxels go in as the file holds them.
    const bool noFilter = (filter == D3DX_FILTER_NONE || filter == D3DX_DEFAULT) &&
                          (mipFilter == D3DX_FILTER_NONE || mipFilter == D3DX_DEFAULT);
    if (!noFilter) return D3DERR_INVALIDCALL;

    DdsVolume volume;
    if (HRESULT result = readDdsVolume(ToUtf8(srcFile), &volume, nullptr); FAILED(result)) return result;
    if (!sizeMatches(width, volume.width) || !sizeMatches(height, volume.height) || !sizeMatches(depth, volume.depth))
        return D3DERR_INVALIDCALL;
    if (format != D3DFMT_FROM_FILE && format != D3DFMT_UNKNOWN && format != volume.format) return D3DERR_INVALIDCALL;

    // The volume takes the voxels as read (tightly packed, as the layer's volumes hold them), so
    // a body part is never held twice while it loads.
    if (HRESULT fault = kxgpu::checkFault(kxgpu::FaultKind::VolumeCreation); FAILED(fault)) return fault;
    IDirect3DVolumeTexture9* created = nullptr;
    if (HRESULT result = kxgpu::VolumeTexture::createWith(ours, volume.width, volume.height, volume.depth, usage,
                                                          volume.format, pool, std::move(volume.voxels), &created);
        FAILED(result))
        return result;
    if (srcInfo) {
        *srcInfo = D3DXIMAGE_INFO{volume.width, volume.height, volume.depth, 1, volume.format,
                                  D3DRTYPE_VOLUMETEXTURE, D3DXIFF_DDS};
    }
    *volumeTexture = created;
    return S_OK;
}
