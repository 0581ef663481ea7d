// The device and its resources: reference-counted interfaces with the original platform's names,
// methods and parameter orders, implemented over OpenGL 3.3 core (see Device.cpp and friends).
//
// Conventions kept at this surface, whatever the GL side does underneath:
//   - matrices are row vectors (v * M); a D3DX matrix reaches a shader unchanged;
//   - clip space is left-handed with depth 0..1; front faces are clockwise on screen;
//   - row 0 of every texture, render target and locked rectangle is the top of the image, and
//     the back buffer is shown upright;
//   - every object starts with one reference held by its creator; Release frees it at zero.
//     What a device made keeps the device object alive without counting among its references:
//     when the program releases the device's last reference, the device lets go of everything
//     still bound to it (textures, streams, indices), and the rest goes with the last resource.
//
// A device lives on a GL context that the caller made current: the framework's window context
// (CreateDeviceOnCurrentContext) or a headless one (HeadlessDevice.h). Every call must come from
// the thread on which that context is current.
#pragma once

#include "gpu/Result.h"
#include "gpu/Types.h"

struct IDirect3DDevice9;
struct IDirect3D9;

// ---- Reference counting ----------------------------------------------------------------------

struct IUnknown {
    virtual ULONG AddRef() = 0;
    // Drops one reference; returns the references left (0: the object is gone).
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// ---- Resources -------------------------------------------------------------------------------

struct IDirect3DResource9 : IUnknown {
    // Adds a reference to the device for the caller.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

// What SetTexture binds: a 2-D texture or a volume texture.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DSurface9 : IDirect3DResource9 {
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Only the whole surface (rect nullptr) can be locked.
    virtual HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // Adds a reference to the surface for the caller; the surface keeps its texture alive.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    // Only the whole level (rect nullptr) can be locked; the new contents reach the GPU at
    // UnlockRect unless the lock was D3DLOCK_READONLY.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

// A managed or default-pool volume keeps a CPU copy that UnlockBox uploads (not after a
// D3DLOCK_NO_DIRTY_UPDATE lock); a system-memory volume is only that CPU copy and cannot be bound.
struct IDirect3DVolumeTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) = 0;
    // Only the whole level (box nullptr) can be locked.
    virtual HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) = 0;
    virtual HRESULT UnlockBox(UINT level) = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
    // sizeToLock 0 with offset 0 locks the whole buffer.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

// ---- The device ------------------------------------------------------------------------------

// Render states start at the original platform's defaults: depth test on, depth writes on,
// depth function less-or-equal, culling D3DCULL_CCW, alpha blending and alpha test off, blend
// factors one / zero, blend operation add. Texture stages 0..7 exist; the program uses 0..4.
struct IDirect3DDevice9 : IUnknown {
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

    // Scenes on the back buffer. Render-to-surface objects open their own scenes (D3DX.h).
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;

    // The back buffer: the window's default framebuffer (headless: an offscreen buffer), format
    // D3DFMT_X8R8G8B8.
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) = 0;
    // The surface drawn to now: the back buffer, or a render-to-surface object's target inside
    // its scene. Only index 0 exists.
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    // A CPU surface (D3DPOOL_SYSTEMMEM) to read a render target into.
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;
    // Copies a render target (or the back buffer) into a CPU surface of the same size and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture,
                                        HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) = 0;
    // Format D3DFMT_INDEX16 (or D3DFMT_INDEX32).
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) = 0;

    // Clears the current target's whole viewport (rects are not supported: count must be 0).
    // colour is 0xAARRGGBB; z is 0..1.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    // Reads back the value last set (or the default).
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

    // texture nullptr unbinds the stage. The device holds a reference while bound.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    // Adds a reference for the caller; *texture is nullptr for an empty stage.
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;

    virtual HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                    UINT stride) = 0;
    // 0x10102 (position, 3-component texture set 0) and 0x112 (position, normal, 2-component
    // set 0) feed attribute locations 0 position, 1 normal, 2 texture coordinate.
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) = 0;

    // Draws with the shader program of the current effect pass (ID3DXEffect::BeginPass) or the
    // layer's own (sprite). Without one bound, the draw fails with D3DERR_INVALIDCALL.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex,
                                         UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount) = 0;
};

// The pointer names the program declares its handles with.
using LPDIRECT3D9 = IDirect3D9*;
using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DVOLUMETEXTURE9 = IDirect3DVolumeTexture9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;
using LPDIRECT3DINDEXBUFFER9 = IDirect3DIndexBuffer9*;

// ---- The adapter object ----------------------------------------------------------------------

// Capability and format questions for the framework's device-acceptance step. It answers for the
// GL context current on the calling thread (D3DERR_NOTAVAILABLE when there is none); one adapter
// (D3DADAPTER_DEFAULT), device type D3DDEVTYPE_HAL.
struct IDirect3D9 : IUnknown {
    virtual UINT GetAdapterCount() = 0;
    // usage D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING with resource type D3DRTYPE_TEXTURE: S_OK for
    // A8R8G8B8, X8R8G8B8 and A32B32G32R32F where the driver blends them, else D3DERR_NOTAVAILABLE.
    // Other usages: S_OK for the formats the layer can create with that usage.
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // Pixel shader version from the GLSL version (3.0 for GLSL 3.30 and above).
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
};

// nullptr if sdkVersion is not D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// ---- Devices on the framework's window context -----------------------------------------------
//
// The framework makes its window's GL context current and calls CreateDeviceOnCurrentContext
// with the back buffer's size; the back buffer is the default framebuffer (0), shown upright.
// Presenting is the framework's: after the frame's EndScene it swaps the window itself.
// On a reset (window resized, full-screen toggled) the framework first lets the program release
// what it made for the old size (its device-lost callback), then calls ResetDeviceBackBuffer with
// the new size, which - as a Direct3D reset does - sets every render state, texture stage, stream,
// index buffer and vertex format back to its default and the viewport to the whole new back buffer.
// Resources survive: nothing is lost on GL.
HRESULT CreateDeviceOnCurrentContext(UINT backBufferWidth, UINT backBufferHeight, IDirect3DDevice9** device);
HRESULT ResetDeviceBackBuffer(IDirect3DDevice9* device, UINT backBufferWidth, UINT backBufferHeight);
