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

// What both kinds of buffer do alike: the device they belong to, their description, locks.
template <class Interface, class Description>
class BufferObject : public RefCounted<Interface> {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override { return giveReference(m_device.get(), device); }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override {
        return m_storage.lock(offsetToLock, sizeToLock, data, flags);
    }
    HRESULT Unlock() override { return m_storage.unlock(); }
    HRESULT GetDesc(Description* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = m_desc;
        return S_OK;
    }

    const BufferStorage& storage() const { return m_storage; }

protected:
    BufferObject(GlDevice* device, const Description& desc, GLuint buffer, std::vector<std::uint8_t> bytes)
        : m_device(device), m_desc(desc), m_storage(buffer, std::move(bytes)) {}

    DeviceHold m_device;
    Description m_desc;
    BufferStorage m_storage;
};

class GpuVertexBuffer final : public BufferObject<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> {
public:
    static HRESULT create(GlDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer9** out);
    static GpuVertexBuffer* from(IDirect3DVertexBuffer9* buffer) { return dynamic_cast<GpuVertexBuffer*>(buffer); }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }

private:
    using BufferObject::BufferObject;
};

class GpuIndexBuffer final : public BufferObject<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> {
public:
    static HRESULT create(GlDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer9** out);
    static GpuIndexBuffer* from(IDirect3DIndexBuffer9* buffer) { return dynamic_cast<GpuIndexBuffer*>(buffer); }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }

    UINT indexSize() const { return m_desc.Format == D3DFMT_INDEX32 ? 4 : 2; }
    // The largest of `count` indices from `first`; false when they reach past the buffer.
    bool largestIndex(UINT first, UINT count, std::uint32_t* largest) const;

private:
    using BufferObject::BufferObject;
};

}  // namespace kxgpu
