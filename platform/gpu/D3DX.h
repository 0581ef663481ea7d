// The D3DX helpers over the device: texture and volume creation, DDS volume loading,
// render-to-surface objects, effects (our own ".fxo" container, built by tools/fxbuild), the
// sprite, and saving a surface or texture as PNG. Names, methods and parameter orders are the
// original platform's. The math types and functions are in D3DXMath.h, the font in Font.h.
#pragma once

#include "gpu/Device.h"

// Defined in D3DXMath.h. The layer takes them as plain row-major floats: D3DXMATRIX is 16 floats
// (_11, _12, ... _44), D3DXVECTOR3 three and D3DXVECTOR4 four.
struct D3DXMATRIX;
struct D3DXVECTOR3;
struct D3DXVECTOR4;

// ---- Textures and volumes --------------------------------------------------------------------

// One level only (mipLevels 0, 1 or D3DX_DEFAULT). Formats A32B32G32R32F, A8R8G8B8, X8R8G8B8
// and R32F; usage 0, D3DUSAGE_RENDERTARGET (default pool) or D3DUSAGE_DYNAMIC.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// One level; formats L8 and L16.
HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DVolumeTexture9** volumeTexture);

// Loads an L8 or L16 DDS volume. Size arguments D3DX_DEFAULT (or the file's own size), one level,
// format D3DFMT_FROM_FILE (or the file's own), filters D3DX_FILTER_NONE; no conversion is done.
// A missing or malformed file gives the DDS reader's failure (DdsFile.h).
HRESULT D3DXCreateVolumeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                           D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                                           D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                           IDirect3DVolumeTexture9** volumeTexture);

// ---- Render to surface -----------------------------------------------------------------------

// Draws scenes into a render-target surface, with a depth buffer of its own (D3DFMT_D16).
// BeginScene binds the surface and sets the viewport (the whole surface when viewport is
// nullptr); EndScene returns drawing to the back buffer with its previous viewport.
struct ID3DXRenderToSurface : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDesc(D3DXRTS_DESC* desc) = 0;
    // surface must be a level of a D3DUSAGE_RENDERTARGET texture of this object's size and format.
    virtual HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT EndScene(DWORD mipFilter) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  ID3DXRenderToSurface** renderToSurface);

// ---- Effects ---------------------------------------------------------------------------------

// A block of bytes (an effect's error text, terminated).
struct ID3DXBuffer : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1u;

struct ID3DXInclude;     // not supported: pass nullptr
struct ID3DXEffectPool;  // not supported: pass nullptr

// Techniques and passes of a loaded effect. Handles are names (D3DXHANDLE = const char*).
// In a pass drawing into a render target, gl_FragCoord counts rows from the top as the target's
// rows do; on the back buffer it counts them from the bottom, as GL does.
// Parameter values are kept by the effect and reach the shaders at the next BeginPass or
// CommitChanges. Texture parameters hold a reference to their texture.
struct ID3DXEffect : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // The first technique after `technique` (from the first for nullptr) whose passes all compile
    // and link on this device; E_FAIL when there is none.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* nextTechnique) = 0;
    // D3DERR_INVALIDCALL for a technique the effect does not have, or one that does not link.
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    // Reports the technique's passes and saves what the passes change on the device (the texture
    // stages of the texture parameters, their samplers, the shaders), which End restores; with
    // flag D3DXFX_DONOTSAVESTATE nothing is saved. A pass sets no render states, so the states
    // the caller sets between Begin and End stay after End.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    // By parameter name; D3DERR_INVALIDCALL for a name the effect does not declare, or of
    // another type.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    // texture nullptr empties the parameter.
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Loads an effect container. A missing file gives D3DERR_NOTAVAILABLE; a truncated or foreign
// file D3DXERR_INVALIDDATA; memory that cannot be had E_OUTOFMEMORY. Every pass is compiled
// and linked here; a technique with a pass that fails is skipped by FindNextValidTechnique,
// which fails when no technique is left. When compilationErrors is given, it receives the GLSL
// logs of the passes that failed (nullptr when there are none).
HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool,
                                  ID3DXEffect** effect, ID3DXBuffer** compilationErrors);

// ---- Sprite ----------------------------------------------------------------------------------

// Draws textured rectangles in back-buffer pixels (x right, y down), through the transform set.
// Begin saves the render states it changes (unless D3DXSPRITE_DONOTSAVESTATE) and End restores
// them; with D3DXSPRITE_ALPHABLEND the sprites blend by their alpha, else they replace.
struct ID3DXSprite : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    // srcRect nullptr draws the whole texture; centre and position nullptr mean the origin.
    // colour (0xAARRGGBB) multiplies the texture.
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* centre,
                         const D3DXVECTOR3* position, D3DCOLOR colour) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

using LPD3DXRENDERTOSURFACE = ID3DXRenderToSurface*;
using LPD3DXEFFECT = ID3DXEffect*;
using LPD3DXSPRITE = ID3DXSprite*;
using LPD3DXBUFFER = ID3DXBuffer*;

// ---- Saving images ---------------------------------------------------------------------------

// Writes a PNG (D3DXIFF_PNG only), top row first: A8R8G8B8 as RGBA, X8R8G8B8 as RGB. The file
// appears under its name only when it is complete; a failure leaves no file behind (and keeps an
// older file of that name). srcRect and the palette must be nullptr.
HRESULT D3DXSaveSurfaceToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect);
// Level 0 of a 2-D texture, render targets included.
HRESULT D3DXSaveTextureToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette);
