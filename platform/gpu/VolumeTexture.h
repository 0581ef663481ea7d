// Volume textures of L8 or L16 luminance, one level. Every volume keeps its voxels in a CPU copy
// that LockBox hands out. In the managed and default pools a GL 3-D texture stands behind it:
// UnlockBox uploads the copy, except after a D3DLOCK_NO_DIRTY_UPDATE lock, which leaves the
// upload to the first draw that needs a volume never uploaded. A D3DPOOL_SYSTEMMEM volume is
// only the CPU copy and cannot be drawn with.
#pragma once

#include "gpu/GlDevice.h"
#include "gpu/GlFormat.h"
#include "gpu/RefCounted.h"

#include <cstdint>
#include <vector>

namespace kxgpu {

class VolumeTexture final : public RefCounted<IDirect3DVolumeTexture9>, public GlBindable {
public:
    static HRESULT create(GlDevice* device, UINT width, UINT height, UINT depth, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DVolumeTexture9** out);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;

    // Takes voxels of exactly this volume's size, tightly packed, as a loader fills a volume
    // (no lock, so it is not one of the program's locks); false for another size.
    bool replaceVoxels(std::vector<std::uint8_t> voxels);

    GLenum glTarget() const override { return GL_TEXTURE_3D; }
    GLuint glTextureForDraw() override;
    bool canBeBound() const override { return m_texture != 0; }

private:
    VolumeTexture(GlDevice* device, const D3DVOLUME_DESC& desc, const GlFormat& format, GLuint texture,
                  std::vector<std::uint8_t> voxels);
    ~VolumeTexture() override;

    void upload();

    DeviceHold m_device;
    D3DVOLUME_DESC m_desc;
    const GlFormat& m_format;
    GLuint m_texture;  // 0 in system memory
    std::vector<std::uint8_t> m_voxels;
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    bool m_neverUploaded = true;
};

}  // namespace kxgpu
