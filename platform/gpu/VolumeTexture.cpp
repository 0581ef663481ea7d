// Volume textures: creation, locks with the staging copy they need, and uploads (see
// VolumeTexture.h).
#include "gpu/VolumeTexture.h"

#include "gpu/FaultPlan.h"

#include <new>

namespace kxgpu {

namespace {

// GL writes nothing to size when the query fails, so the limit stays 0 and extentFits then turns
// down every volume.
GLint maxVolumeExtent() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    return size;
}

// Each extent is held to the limit on its own. Zero is refused here, so code further on can count
// on at least one voxel.
bool extentFits(UINT width, UINT height, UINT depth) {
    const UINT limit = static_cast<UINT>(maxVolumeExtent());
    return width != 0 && height != 0 && depth != 0 && width <= limit && height <= limit && depth <= limit;
}

GLuint createGlVolume(const D3DVOLUME_DESC& desc, const GlFormat& format) {
    // Errors left by earlier GL calls are drained first, so that the check at the end reports only
    // what happened in this function.
    while (glGetError() != GL_NO_ERROR) {}
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    // The null pointer reserves storage without defining its contents. That is why a volume starts
    // as never uploaded and gets zeros before its first draw.
    glTexImage3D(GL_TEXTURE_3D, 0, format.internalFormat, static_cast<GLsizei>(desc.Width),
                 static_cast<GLsizei>(desc.Height), static_cast<GLsizei>(desc.Depth), 0, format.transferFormat,
                 format.transferType, nullptr);
    // GL's default minifying filter reads mipmaps, which a texture with one level lacks. Nearest
    // filtering together with a level range of 0 to 0 makes the single level complete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    glBindTexture(GL_TEXTURE_3D, 0);
    // Any error gives the texture name back and returns 0, which finish turns into
    // D3DERR_OUTOFVIDEOMEMORY. A 0 must not reach the constructor from here, because
    // inSystemMemory reads it as a volume without a texture.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

// Why a volume cannot be made as asked (D3DERR_INVALIDCALL, or E_OUTOFMEMORY for a size no
// device could back); S_OK with its GL format and voxel bytes otherwise.
HRESULT checkRequest(UINT width, UINT height, UINT depth, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                     const GlFormat** gl, size_t* bytes) {
    *gl = findTextureFormat(format);
    // Masking out D3DUSAGE_DYNAMIC leaves the bits that are not accepted: 0x200 leaves 0 and
    // passes, while 0x208 leaves 0x8 and is refused.
    if (!*gl || !isVolumeFormat(format) || (usage & ~D3DUSAGE_DYNAMIC) != 0) return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if (!extentFits(width, height, depth)) return D3DERR_INVALIDCALL;
    if (!texelBytes(width, height, depth, (*gl)->bytesPerTexel, bytes)) return E_OUTOFMEMORY;
    return S_OK;
}

// Swapping with an empty temporary frees the storage, where clear() would keep the capacity. The
// vector also ends up empty, which makeStaging takes to mean that there is no copy.
void releaseMemory(std::vector<std::uint8_t>& voxels) { std::vector<std::uint8_t>().swap(voxels); }

}  // namespace

// ---- Creation --------------------------------------------------------------------------------

HRESULT VolumeTexture::create(GlDevice* device, UINT width, UINT height, UINT depth, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DVolumeTexture9** out) {
    const GlFormat* gl = nullptr;
    size_t bytes = 0;
    if (!out) return D3DERR_INVALIDCALL;
    if (HRESULT result = checkRequest(width, height, depth, usage, format, pool, &gl, &bytes); FAILED(result))
        return result;
    std::vector<std::uint8_t> voxels;
    // Only a system-memory volume needs its array now. For the other pools the vector stays empty,
    // which tells finish that there is nothing to upload.
    if (pool == D3DPOOL_SYSTEMMEM) {
        try {
            voxels.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    return finish(device, D3DVOLUME_DESC{format, D3DRTYPE_VOLUME, usage, pool, width, height, depth}, *gl,
                  std::move(voxels), out);
}

HRESULT VolumeTexture::createWith(GlDevice* device, UINT width, UINT height, UINT depth, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, std::vector<std::uint8_t> voxels,
                                  IDirect3DVolumeTexture9** out) {
    const GlFormat* gl = nullptr;
    size_t bytes = 0;
    if (!out) return D3DERR_INVALIDCALL;
    if (HRESULT result = checkRequest(width, height, depth, usage, format, pool, &gl, &bytes); FAILED(result))
        return result;
    // upload passes GL a bare pointer and no length, so a shorter array would be read past its
    // end. The size must match exactly before finish takes the voxels.
    if (voxels.size() != bytes) return D3DERR_INVALIDCALL;
    return finish(device, D3DVOLUME_DESC{format, D3DRTYPE_VOLUME, usage, pool, width, height, depth}, *gl,
                  std::move(voxels), out);
}

// In system memory the voxels are the volume. Elsewhere they become the new texture's contents
// when there are any, and are let go.
HRESULT VolumeTexture::finish(GlDevice* device, const D3DVOLUME_DESC& desc, const GlFormat& format,
                              std::vector<std::uint8_t> voxels, IDirect3DVolumeTexture9** out) {
    if (desc.Pool == D3DPOOL_SYSTEMMEM) {
        *out = new VolumeTexture(device, desc, format, 0, std::move(voxels));
        return S_OK;
    }
    const GLuint texture = createGlVolume(desc, format);
    if (texture == 0) return D3DERR_OUTOFVIDEOMEMORY;
    auto* volume = new VolumeTexture(device, desc, format, texture, {});
    // upload also clears m_neverUploaded, so the first draw does not overwrite these contents with
    // zeros.
    if (!voxels.empty()) volume->upload(voxels.data());
    *out = volume;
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
    // The fault check comes after the argument check, so a call with bad arguments gets
    // D3DERR_INVALIDCALL without reaching the fault plan.
    if (HRESULT fault = checkFault(FaultKind::Description); FAILED(fault)) return fault;
    *desc = m_desc;
    return S_OK;
}

// ---- Locks and the staging copy ---------------------------------------------------------------

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) {
    // Only the whole volume can be locked, so any box is refused, and so is a second lock before
    // UnlockBox.
    if (level != 0 || !lockedVolume || box || m_locked) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::Lock); FAILED(fault)) return fault;
    if (HRESULT result = makeStaging(); FAILED(result)) return result;
    // Rows and slices are packed without padding. At 2 bytes per texel, a volume 64 wide and 64
    // high has a RowPitch of 128 and a SlicePitch of 8192.
    lockedVolume->RowPitch = static_cast<INT>(m_desc.Width * m_format.bytesPerTexel);
    lockedVolume->SlicePitch = lockedVolume->RowPitch * static_cast<INT>(m_desc.Height);
    lockedVolume->pBits = m_voxels.data();
    // The lock is recorded only after the steps that can fail, so a failed call leaves the volume
    // unlocked. The flags have no effect until UnlockBox reads them.
    m_locked = true;
    m_lockFlags = flags;
    return S_OK;
}

HRESULT VolumeTexture::UnlockBox(UINT level) {
    if (level != 0 || !m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    // In system memory m_voxels is the volume itself, so it must be neither uploaded nor released
    // here.
    if (inSystemMemory()) return S_OK;
    const bool changed = (m_lockFlags & D3DLOCK_READONLY) == 0;
    if (!changed) {
        // A read-only lock drops the copy it made, but a copy still ahead of the texture holds
        // changes found nowhere else and has to stay.
        if (!m_stagingAhead) releaseMemory(m_voxels);
    } else if ((m_lockFlags & D3DLOCK_NO_DIRTY_UPDATE) != 0) {
        m_stagingAhead = true;
    } else {
        uploadStaging();
    }
    return S_OK;
}

size_t VolumeTexture::voxelBytes() const {
    // The cast comes first so that the product is computed in size_t. In 32 bits, 2048 x 2048 x
    // 1024 would already wrap to 0.
    return static_cast<size_t>(m_desc.Width) * m_desc.Height * m_desc.Depth * m_format.bytesPerTexel;
}

// What a lock hands out: the volume itself in system memory, a copy still ahead of the texture,
// or a new copy of what the texture holds (zeros for one never uploaded).
HRESULT VolumeTexture::makeStaging() {
    if (inSystemMemory() || !m_voxels.empty()) return S_OK;
    try {
        m_voxels.assign(voxelBytes(), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Before the first upload the texture's contents are undefined, so the zeros just assigned
    // stand in for them and nothing is read back.
    if (!m_neverUploaded) readBack();
    return S_OK;
}

void VolumeTexture::readBack() {
    glBindTexture(GL_TEXTURE_3D, m_texture);
    // GL pads rows to 4 bytes by default. A row of 5 one-byte voxels would then take 8 bytes and
    // the read would overrun the packed array; an alignment of 1 keeps it at 5.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, m_format.transferFormat, m_format.transferType, m_voxels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
}

// ---- Uploads ---------------------------------------------------------------------------------

GLuint VolumeTexture::glTextureForDraw() {
    // A system-memory or locked volume offers no texture to draw with.
    if (m_texture == 0 || m_locked) return 0;
    // A copy that is ahead goes up here only if the texture has no contents yet. Once it has some,
    // draws go on using them until an unlock uploads the copy.
    if (m_neverUploaded) {
        if (m_stagingAhead) uploadStaging();
        else uploadZeros();
    }
    return m_texture;
}

void VolumeTexture::uploadStaging() {
    upload(m_voxels.data());
    // The copy is released only after the upload has read from it, and the next lock then reads
    // the texture back.
    releaseMemory(m_voxels);
    m_stagingAhead = false;
}

void VolumeTexture::upload(const std::uint8_t* voxels) {
    glBindTexture(GL_TEXTURE_3D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, static_cast<GLsizei>(m_desc.Width), static_cast<GLsizei>(m_desc.Height),
                    static_cast<GLsizei>(m_desc.Depth), m_format.transferFormat, m_format.transferType, voxels);
    glBindTexture(GL_TEXTURE_3D, 0);
    m_neverUploaded = false;
}

// A slice of zeros at a time, so no buffer of the whole volume is made for them.
void VolumeTexture::uploadZeros() {
    // For 256 x 256 x 256 one-byte voxels this buffer takes 64 KiB instead of 16 MiB, and the loop
    // sends it once for each slice.
    const std::vector<std::uint8_t> slice(static_cast<size_t>(m_desc.Width) * m_desc.Height * m_format.bytesPerTexel, 0);
    glBindTexture(GL_TEXTURE_3D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (UINT z = 0; z < m_desc.Depth; ++z) {
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, static_cast<GLint>(z), static_cast<GLsizei>(m_desc.Width),
                        static_cast<GLsizei>(m_desc.Height), 1, m_format.transferFormat, m_format.transferType,
                        slice.data());
    }
    glBindTexture(GL_TEXTURE_3D, 0);
    m_neverUploaded = false;
}

}  // namespace kxgpu
