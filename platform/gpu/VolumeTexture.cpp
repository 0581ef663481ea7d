// Volume textures (see VolumeTexture.h).
#include "gpu/VolumeTexture.h"

#include "gpu/FaultPlan.h"

#include <new>

namespace kxgpu {

namespace {

GLint maxVolumeExtent() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    return size;
}

bool extentFits(UINT width, UINT height, UINT depth) {
    const UINT limit = static_cast<UINT>(maxVolumeExtent());
    return width != 0 && height != 0 && depth != 0 && width <= limit && height <= limit && depth <= limit;
}

GLuint createGlVolume(const D3DVOLUME_DESC& desc, const GlFormat& format) {
    while (glGetError() != GL_NO_ERROR) {}
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexImage3D(GL_TEXTURE_3D, 0, format.internalFormat, static_cast<GLsizei>(desc.Width),
                 static_cast<GLsizei>(desc.Height), static_cast<GLsizei>(desc.Depth), 0, format.transferFormat,
                 format.transferType, nullptr);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    glBindTexture(GL_TEXTURE_3D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

}  // namespace

HRESULT VolumeTexture::create(GlDevice* device, UINT width, UINT height, UINT depth, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DVolumeTexture9** out) {
    const GlFormat* gl = findTextureFormat(format);
    if (!out || !gl || !isVolumeFormat(format) || (usage & ~D3DUSAGE_DYNAMIC) != 0) return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if (!extentFits(width, height, depth)) return D3DERR_INVALIDCALL;
    size_t bytes = 0;
    if (!texelBytes(width, height, depth, gl->bytesPerTexel, &bytes)) return E_OUTOFMEMORY;

    const D3DVOLUME_DESC desc{format, D3DRTYPE_VOLUME, usage, pool, width, height, depth};
    std::vector<std::uint8_t> voxels;
    try {
        voxels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    GLuint texture = 0;
    if (pool != D3DPOOL_SYSTEMMEM) {
        texture = createGlVolume(desc, *gl);
        if (texture == 0) return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = new VolumeTexture(device, desc, *gl, texture, std::move(voxels));
    return S_OK;
}

VolumeTexture::VolumeTexture(GlDevice* device, const D3DVOLUME_DESC& desc, const GlFormat& format, GLuint texture,
                             std::vector<std::uint8_t> voxels)
    : m_device(device), m_desc(desc), m_format(format), m_texture(texture), m_voxels(std::move(voxels)) {}

VolumeTexture::~VolumeTexture() {
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
}

HRESULT VolumeTexture::GetDevice(IDirect3DDevice9** device) { return giveReference(m_device.get(), device); }

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Description); FAILED(fault)) return fault;
    *desc = m_desc;
    return S_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) {
    if (level != 0 || !lockedVolume || box || m_locked) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Lock); FAILED(fault)) return fault;
    lockedVolume->RowPitch = static_cast<INT>(m_desc.Width * m_format.bytesPerTexel);
    lockedVolume->SlicePitch = lockedVolume->RowPitch * static_cast<INT>(m_desc.Height);
    lockedVolume->pBits = m_voxels.data();
    m_locked = true;
    m_lockFlags = flags;
    return S_OK;
}

HRESULT VolumeTexture::UnlockBox(UINT level) {
    if (level != 0 || !m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    const bool changed = (m_lockFlags & D3DLOCK_READONLY) == 0;
    if (m_texture != 0 && changed && (m_lockFlags & D3DLOCK_NO_DIRTY_UPDATE) == 0) upload();
    return S_OK;
}

bool VolumeTexture::replaceVoxels(std::vector<std::uint8_t> voxels) {
    if (m_locked || voxels.size() != m_voxels.size()) return false;
    m_voxels = std::move(voxels);
    if (m_texture != 0) upload();
    return true;
}

GLuint VolumeTexture::glTextureForDraw() {
    if (m_texture == 0 || m_locked) return 0;
    if (m_neverUploaded) upload();
    return m_texture;
}

void VolumeTexture::upload() {
    glBindTexture(GL_TEXTURE_3D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, static_cast<GLsizei>(m_desc.Width), static_cast<GLsizei>(m_desc.Height),
                    static_cast<GLsizei>(m_desc.Depth), m_format.transferFormat, m_format.transferType,
                    m_voxels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    m_neverUploaded = false;
}

}  // namespace kxgpu
