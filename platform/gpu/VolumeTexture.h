// Volume textures of L8 or L16 luminance, one level. A D3DPOOL_SYSTEMMEM volume is only a CPU
// array, which LockBox hands out; it cannot be drawn with. In the managed and default pools a
// GL 3-D texture holds the voxels, and a CPU staging copy exists only while it is needed: a lock
// makes it (from the texture, or zeros for a volume never uploaded), and UnlockBox uploads it
// and lets it go, so a body part is not held a second time beside its texture. A read-only lock
// changes nothing. After a D3DLOCK_NO_DIRTY_UPDATE lock the copy is kept instead, ahead of the
// texture: the next lock continues from it, and it goes up at the next unlock that uploads, or
// at the first draw of a volume never uploaded. A volume never written samples as zeros.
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
    // A volume holding `voxels` (exactly its size, tightly packed) from the start, as a loader
    // fills one without a lock: no second buffer of that size is made. D3DERR_INVALIDCALL for
    // voxels of another size.
    static HRESULT createWith(GlDevice* device, UINT width, UINT height, UINT depth, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, std::vector<std::uint8_t> voxels, IDirect3DVolumeTexture9** out);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;

    GLenum glTarget() const override { return GL_TEXTURE_3D; }
    GLuint glTextureForDraw() override;
    bool canBeBound() const override { return m_texture != 0; }

private:
    VolumeTexture(GlDevice* device, const D3DVOLUME_DESC& desc, const GlFormat& format, GLuint texture,
                  std::vector<std::uint8_t> voxels);
    ~VolumeTexture() override;

    static HRESULT finish(GlDevice* device, const D3DVOLUME_DESC& desc, const GlFormat& format,
                          std::vector<std::uint8_t> voxels, IDirect3DVolumeTexture9** out);

    bool inSystemMemory() const { return m_texture == 0; }
    size_t voxelBytes() const;
    HRESULT makeStaging();
    void readBack();
    void upload(const std::uint8_t* voxels);
    void uploadStaging();
    void uploadZeros();

    DeviceHold m_device;
    D3DVOLUME_DESC m_desc;
    const GlFormat& m_format;
    GLuint m_texture;  // 0 in system memory
    // In system memory the volume itself; otherwise the staging copy, empty when not needed.
    std::vector<std::uint8_t> m_voxels;
    bool m_stagingAhead = false;  // the copy holds changes the texture does not
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    bool m_neverUploaded = true;
};

}  // namespace kxgpu
