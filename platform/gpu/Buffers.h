// Vertex and index buffers: a GL buffer with a CPU copy that Lock hands out and Unlock uploads
// (the range locked). The draw checks its vertex and index ranges against the CPU copy, so a
// draw never reads past a buffer.
#pragma once

#include "gpu/GlDevice.h"
#include "gpu/RefCounted.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace kxgpu {

// What the vertex and index buffers share: storage, locking and upload.
class BufferStorage {
public:
    BufferStorage(GLuint buffer, std::vector<std::uint8_t> bytes);
    ~BufferStorage();
    BufferStorage(const BufferStorage&) = delete;
    BufferStorage& operator=(const BufferStorage&) = delete;

    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT unlock();
    GLuint buffer() const { return m_buffer; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    // A new GL buffer of `length` zero bytes; 0 when GL cannot make one.
    static GLuint createGlBuffer(UINT length);

private:
    GLuint m_buffer;
    std::vector<std::uint8_t> m_bytes;
    bool m_locked = false;
    bool m_lockReadOnly = false;
    UINT m_lockOffset = 0;
    UINT m_lockSize = 0;
};

class GpuVertexBuffer final : public RefCounted<IDirect3DVertexBuffer9> {
public:
    static HRESULT create(GlDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer9** out);
    static GpuVertexBuffer* from(IDirect3DVertexBuffer9* buffer) { return dynamic_cast<GpuVertexBuffer*>(buffer); }

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const BufferStorage& storage() const { return m_storage; }

private:
    GpuVertexBuffer(GlDevice* device, const D3DVERTEXBUFFER_DESC& desc, GLuint buffer, std::vector<std::uint8_t> bytes);

    RefPtr<IDirect3DDevice9> m_device;
    D3DVERTEXBUFFER_DESC m_desc;
    BufferStorage m_storage;
};

class GpuIndexBuffer final : public RefCounted<IDirect3DIndexBuffer9> {
public:
    static HRESULT create(GlDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer9** out);
    static GpuIndexBuffer* from(IDirect3DIndexBuffer9* buffer) { return dynamic_cast<GpuIndexBuffer*>(buffer); }

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    const BufferStorage& storage() const { return m_storage; }
    UINT indexSize() const { return m_desc.Format == D3DFMT_INDEX32 ? 4 : 2; }
    // The largest of `count` indices from `first`; false when they reach past the buffer.
    bool largestIndex(UINT first, UINT count, std::uint32_t* largest) const;

private:
    GpuIndexBuffer(GlDevice* device, const D3DINDEXBUFFER_DESC& desc, GLuint buffer, std::vector<std::uint8_t> bytes);

    RefPtr<IDirect3DDevice9> m_device;
    D3DINDEXBUFFER_DESC m_desc;
    BufferStorage m_storage;
};

}  // namespace kxgpu
