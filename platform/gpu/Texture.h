// 2-D textures (one level) and their level-0 surface. Locks hand out a CPU copy in Direct3D's
// layout, row 0 at the top, which UnlockRect uploads unless the lock was read-only; a lock that
// does not discard starts from the texture's current contents.
#pragma once

#include "gpu/GlDevice.h"
#include "gpu/GlFormat.h"
#include "gpu/RefCounted.h"
#include "gpu/Surfaces.h"

#include <cstdint>
#include <vector>

namespace kxgpu {

class Texture2D;

// Level 0 of a texture. It shares the texture's references, as a Direct3D surface shares its
// container's: holding the surface keeps the texture.
class TextureSurface final : public IDirect3DSurface9, public ReadableSurface {
public:
    explicit TextureSurface(Texture2D* texture) : m_texture(texture) {}
    ~TextureSurface() override = default;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    HRESULT readPixels(std::vector<std::uint8_t>* pixels) override;
    const D3DSURFACE_DESC& description() const override;
    Texture2D* texture() const { return m_texture; }

private:
    Texture2D* m_texture;
};

class Texture2D final : public RefCounted<IDirect3DTexture9>, public GlBindable {
public:
    static HRESULT create(GlDevice* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out);
    static Texture2D* from(IDirect3DBaseTexture9* texture) { return dynamic_cast<Texture2D*>(texture); }

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLenum glTarget() const override { return GL_TEXTURE_2D; }
    GLuint glTextureForDraw() override { return m_texture; }
    bool canBeBound() const override { return true; }

    const D3DSURFACE_DESC& description() const { return m_desc; }
    // Level 0 without a reference of its own: the texture's lifetime is the caller's.
    TextureSurface& surface() { return m_surface; }
    // The contents in locked-memory layout, top row first.
    void readPixels(std::vector<std::uint8_t>* pixels) const;

private:
    Texture2D(GlDevice* device, const D3DSURFACE_DESC& desc, const GlFormat& format, GLuint texture);
    ~Texture2D() override;

    DeviceHold m_device;
    D3DSURFACE_DESC m_desc;
    const GlFormat& m_format;
    GLuint m_texture;
    TextureSurface m_surface{this};
    std::vector<std::uint8_t> m_lockCopy;
    bool m_locked = false;
    bool m_lockReadOnly = false;
};

}  // namespace kxgpu
