// Vertex and index buffers (see Buffers.h).
#include "gpu/Buffers.h"

#include "gpu/FaultPlan.h"

#include <cstring>
#include <new>

namespace kxgpu {

namespace {

// The usage flags a caller may pass; both create methods refuse a request with any other bit set.
constexpr DWORD kBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

bool bufferPoolFits(D3DPOOL pool) {
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

// A zeroed CPU copy and its GL buffer, or the failure that stopped them.
HRESULT allocate(UINT length, std::vector<std::uint8_t>* bytes, GLuint* buffer) {
    // The CPU copy comes first because its failure then leaves no GL buffer to release.
    try {
        bytes->assign(length, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *buffer = BufferStorage::createGlBuffer(length);
    return *buffer != 0 ? S_OK : D3DERR_OUTOFVIDEOMEMORY;
}

}  // namespace

// ---- BufferStorage ---------------------------------------------------------------------------

BufferStorage::BufferStorage(GLuint buffer, std::vector<std::uint8_t> bytes)
    : m_buffer(buffer), m_bytes(std::move(bytes)) {}

BufferStorage::~BufferStorage() { glDeleteBuffers(1, &m_buffer); }

GLuint BufferStorage::createGlBuffer(UINT length) {
    // Clears errors left by earlier GL calls, so that the check below reports only this
    // allocation.
    while (glGetError() != GL_NO_ERROR) {}
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // Element buffers bind through a vertex array; any buffer takes its data through this target.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // GL reports lack of memory only through its error state. The name is deleted here because the
    // caller gets 0 and could not release it.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// Hands out a pointer into the CPU copy; GL sees nothing until unlock. The pointer stays valid
// because the vector is never resized after construction.
HRESULT BufferStorage::lock(UINT offset, UINT size, void** data, DWORD flags) {
    // One lock at a time: a second would overwrite the range that unlock has to upload.
    if (!data || m_locked) return D3DERR_INVALIDCALL;
    const size_t total = m_bytes.size();
    // Offset 0 with size 0 asks for the whole buffer.
    if (offset == 0 && size == 0) size = static_cast<UINT>(total);
    // Compares with the remaining space instead of adding, since offset plus size could wrap
    // around. In a buffer of 100 bytes, offset 60 with size 50 fails because only 40 remain.
    if (offset > total || size > total - offset) return D3DERR_INVALIDCALL;
    // Comes before any member changes, so a lock that fails here leaves the buffer unlocked.
    if (HRESULT fault = checkFault(FaultKind::Lock); FAILED(fault)) return fault;
    *data = m_bytes.data() + offset;
    m_locked = true;
    m_lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    m_lockOffset = offset;
    m_lockSize = size;
    return S_OK;
}

HRESULT BufferStorage::unlock() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    // A read-only lock promises no changes, so the upload is skipped; anything written through its
    // pointer would stay in the CPU copy alone.
    if (m_lockReadOnly || m_lockSize == 0) return S_OK;
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, m_lockOffset, m_lockSize, m_bytes.data() + m_lockOffset);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return S_OK;
}

// ---- GpuVertexBuffer -------------------------------------------------------------------------

HRESULT GpuVertexBuffer::create(GlDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                IDirect3DVertexBuffer9** out) {
    // Everything is checked before anything is allocated, and *out is written only on success.
    if (!out || length == 0 || (usage & ~kBufferUsages) != 0 || !bufferPoolFits(pool)) return D3DERR_INVALIDCALL;
    std::vector<std::uint8_t> bytes;
    GLuint buffer = 0;
    if (HRESULT result = allocate(length, &bytes, &buffer); FAILED(result)) return result;
    const D3DVERTEXBUFFER_DESC desc{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    *out = new GpuVertexBuffer(device, desc, buffer, std::move(bytes));
    return S_OK;
}

// ---- GpuIndexBuffer --------------------------------------------------------------------------

HRESULT GpuIndexBuffer::create(GlDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DIndexBuffer9** out) {
    if (!out || length == 0 || (usage & ~kBufferUsages) != 0 || !bufferPoolFits(pool)) return D3DERR_INVALIDCALL;
    // indexSize treats whatever is not D3DFMT_INDEX32 as two bytes wide, so other formats must be
    // stopped here.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    std::vector<std::uint8_t> bytes;
    GLuint buffer = 0;
    if (HRESULT result = allocate(length, &bytes, &buffer); FAILED(result)) return result;
    const D3DINDEXBUFFER_DESC desc{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
    *out = new GpuIndexBuffer(device, desc, buffer, std::move(bytes));
    return S_OK;
}

// Reads the CPU copy, so bytes written under a lock count at once, even before unlock uploads
// them. A count of 0 within range succeeds with a largest index of 0.
bool GpuIndexBuffer::largestIndex(UINT first, UINT count, std::uint32_t* largest) const {
    const std::vector<std::uint8_t>& bytes = m_storage.bytes();
    const size_t size = indexSize();
    // Works in whole indices and subtracts, so large arguments can't overflow. With 12 bytes of
    // 16-bit indices there are 6; first 4 with count 3 fails because only 2 remain.
    if (first > bytes.size() / size || count > bytes.size() / size - first) return false;
    std::uint32_t result = 0;
    for (size_t i = first; i < size_t{first} + count; ++i) {
        std::uint32_t index = 0;
        if (size == 2) {
            std::uint16_t shortIndex = 0;
            // The bytes are copied out because the storage is a plain byte array, not an array of
            // indices.
            std::memcpy(&shortIndex, bytes.data() + i * 2, 2);
            index = shortIndex;
        } else {
            std::memcpy(&index, bytes.data() + i * 4, 4);
        }
        result = index > result ? index : result;
    }
    *largest = result;
    return true;
}

}  // namespace kxgpu
