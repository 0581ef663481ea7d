// The D3DX font: text drawn in back-buffer pixels with a face, height and weight. Here the
// glyphs come from the GUI's font atlas (Dear ImGui over Liberation Sans, which stands in for
// Arial), so the overlay text and the dialogs share one renderer. The implementation lives in
// the GUI layer (platform/gui/Font.cpp), which owns that atlas.
#pragma once

#include "gpu/D3DX.h"

// Weights, character sets and the rest of a font request. Only height and weight choose the
// glyphs; the other fields are accepted for the original's call shape.
constexpr UINT FW_NORMAL = 400;
constexpr UINT FW_BOLD = 700;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0;

// DrawTextW format flags.
constexpr DWORD DT_TOP = 0x000;
constexpr DWORD DT_LEFT = 0x000;
constexpr DWORD DT_CENTER = 0x001;
constexpr DWORD DT_RIGHT = 0x002;
constexpr DWORD DT_VCENTER = 0x004;
constexpr DWORD DT_BOTTOM = 0x008;
constexpr DWORD DT_SINGLELINE = 0x020;
constexpr DWORD DT_NOCLIP = 0x100;
constexpr DWORD DT_CALCRECT = 0x400;

struct ID3DXFont : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Draws count characters of text (-1: up to the terminator) in rect, aligned by format, in
    // colour (0xAARRGGBB); clipped to rect unless DT_NOCLIP. With DT_CALCRECT it only widens
    // rect's right and bottom to the text's extent. Returns the text's height in pixels, 0 when
    // nothing could be drawn. sprite may be nullptr; the text is drawn at once either way.
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR colour) = 0;
    // While lost the font draws nothing.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

using LPD3DXFONT = ID3DXFont*;

// Faces: "Arial" and anything else map to Liberation Sans; a weight of 600 or more takes its
// bold cut. height is the glyph size in pixels (a negative height counts the same).
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font);
