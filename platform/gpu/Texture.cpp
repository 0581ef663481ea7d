// 2-D textures and their level-0 surface (see Texture.h).
#include "gpu/Texture.h"

#include "gpu/FaultPlan.h"

#include <new>

namespace kxgpu {

namespace {

// Any usage bit outside the three known ones is refused. D3DUSAGE_DYNAMIC with D3DPOOL_MANAGED
// fails, while D3DUSAGE_WRITEONLY passes with either pool.
bool usageFitsPool(DWORD usage, D3DPOOL pool) {
    constexpr DWORD kKnown = D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if ((usage & ~kKnown) != 0) return false;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) return false;
    // Render targets and dynamic textures live where the GPU writes or streams them.
    return (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) == 0 || pool == D3DPOOL_DEFAULT;
}

GLint maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// Direct3D's sampler defaults: point filtering, wrapping addresses.
void setDefaultSampling(GLenum target, const GlFormat& format) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Level 0 is the only one allocated. Limiting the range to it keeps the texture complete, even
    // under a filter that would use mipmaps.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    // The swizzle decides which stored channel, or constant 0 or 1, the shader sees as red, green,
    // blue and alpha for this format.
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
}

}  // namespace

// ---- TextureSurface --------------------------------------------------------------------------

ULONG TextureSurface::AddRef() { return m_texture->AddRef(); }
// The surface has no count of its own. Its references are the texture's, so holding the surface
// alone keeps the texture alive, and releasing the last one through either interface ends both.
ULONG TextureSurface::Release() { return m_texture->Release(); }
HRESULT TextureSurface::GetDevice(IDirect3DDevice9** device) { return m_texture->GetDevice(device); }
HRESULT TextureSurface::GetDesc(D3DSURFACE_DESC* desc) { return m_texture->GetLevelDesc(0, desc); }
HRESULT TextureSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    return m_texture->LockRect(0, lockedRect, rect, flags);
}
HRESULT TextureSurface::UnlockRect() { return m_texture->UnlockRect(0); }

HRESULT TextureSurface::readPixels(std::vector<std::uint8_t>* pixels) {
    m_texture->readPixels(pixels);
    return S_OK;
}

const D3DSURFACE_DESC& TextureSurface::description() const { return m_texture->description(); }

// ---- Texture2D -------------------------------------------------------------------------------

HRESULT Texture2D::create(GlDevice* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out) {
    const GlFormat* gl = findTextureFormat(format);
    if (!out || !gl || !isTexture2DFormat(format) || !usageFitsPool(usage, pool)) return D3DERR_INVALIDCALL;
    const GLint limit = maxTextureSize();
    // Checking against GL's limit first also guarantees that the sizes fit the signed GLsizei
    // casts below.
    if (width == 0 || height == 0 || width > static_cast<UINT>(limit) || height > static_cast<UINT>(limit))
        return D3DERR_INVALIDCALL;

    // GL errors stay pending until they are read. Old ones are cleared here so that the check
    // after the upload reports this texture's failure and not an earlier call's.
    while (glGetError() != GL_NO_ERROR) {}
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates storage without filling it, so the texels are undefined until
    // something writes them.
    glTexImage2D(GL_TEXTURE_2D, 0, gl->internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                 0, gl->transferFormat, gl->transferType, nullptr);
    setDefaultSampling(GL_TEXTURE_2D, *gl);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    *out = new Texture2D(device, desc, *gl, texture);
    return S_OK;
}

Texture2D::Texture2D(GlDevice* device, const D3DSURFACE_DESC& desc, const GlFormat& format, GLuint texture)
    : m_device(device), m_desc(desc), m_format(format), m_texture(texture) {}

// Needs the GL context to be current, as creation does.
Texture2D::~Texture2D() { glDeleteTextures(1, &m_texture); }

HRESULT Texture2D::GetDevice(IDirect3DDevice9** device) { return giveReference(m_device.get(), device); }

HRESULT Texture2D::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Description); FAILED(fault)) return fault;
    *desc = m_desc;
    return S_OK;
}

HRESULT Texture2D::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (level != 0 || !surface) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::SurfaceLevel); FAILED(fault)) return fault;
    // The surface is a member of the texture, so repeated calls give the same pointer, each with
    // one more reference on the texture.
    return giveReference(static_cast<IDirect3DSurface9*>(&m_surface), surface);
}

// The lock works on a copy in memory: LockRect fills it and UnlockRect uploads it. Partial
// rectangles and a second lock before the unlock are refused. If memory runs out, m_locked stays
// false and the texture can be locked again.
HRESULT Texture2D::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (level != 0 || !lockedRect || rect || m_locked) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Lock); FAILED(fault)) return fault;
    try {
        // With D3DLOCK_DISCARD the caller gets zeros and the read from the GPU is spared, so
        // whatever is not written becomes zero in the texture. The cast makes the product a size_t
        // before it can overflow 32 bits.
        if (flags & D3DLOCK_DISCARD) m_lockCopy.assign(static_cast<size_t>(m_desc.Width) * m_desc.Height * m_format.bytesPerTexel, 0);
        else readPixels(&m_lockCopy);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    lockedRect->Pitch = static_cast<INT>(m_desc.Width * m_format.bytesPerTexel);
    lockedRect->pBits = m_lockCopy.data();
    m_locked = true;
    // Remembered for UnlockRect, which skips the upload after a read-only lock, so changes made to
    // the copy are then lost.
    m_lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return S_OK;
}

HRESULT Texture2D::UnlockRect(UINT level) {
    if (level != 0 || !m_locked) return D3DERR_INVALIDCALL;
    if (!m_lockReadOnly) {
        glBindTexture(GL_TEXTURE_2D, m_texture);
        // Rows in the copy are tightly packed. GL's default alignment of 4 would step 8 bytes for
        // a row of three 2-byte texels, which takes only 6, and skew the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_desc.Width),
                        static_cast<GLsizei>(m_desc.Height), m_format.transferFormat, m_format.transferType,
                        m_lockCopy.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The copy is emptied, so the pointer handed out by LockRect must not be used after this.
    m_lockCopy = {};
    m_locked = false;
    return S_OK;
}

// Resizes the caller's vector to the whole level and overwrites it. Afterwards no 2-D texture is
// bound on the active unit.
void Texture2D::readPixels(std::vector<std::uint8_t>* pixels) const {
    pixels->assign(static_cast<size_t>(m_desc.Width) * m_desc.Height * m_format.bytesPerTexel, 0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // The counterpart of the unpack alignment in UnlockRect: without it GL could pad the rows and
    // write past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, m_format.transferFormat, m_format.transferType, pixels->data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (m_desc.Format == D3DFMT_X8R8G8B8) {
        // The fourth byte of an X8R8G8B8 texel carries no meaning, so it is set to opaque, at
        // offsets 3, 7, 11 and so on. Readers that treat it as alpha then see a solid image.
        for (size_t alpha = 3; alpha < pixels->size(); alpha += 4) (*pixels)[alpha] = 0xFF;
    }
}

}  // namespace kxgpu
