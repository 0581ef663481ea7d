// Saving a surface or a texture as PNG with libpng. The file is written under a temporary name
// beside the target and renamed only once complete, so a failed write leaves nothing behind
// and never damages an older file of that name.
#include "gpu/D3DX.h"
#include "gpu/Surfaces.h"
#include "gpu/Texture.h"

#include "os/Os.h"
#include "os/ReplaceFile.h"

#include <png.h>

#include <cstdio>

namespace kxgpu {

namespace {

// Locked-memory pixels (B, G, R, A) as PNG rows: R, G, B and, with alpha, A.
std::vector<png_byte> pngRows(const std::vector<std::uint8_t>& pixels, bool withAlpha) {
    const size_t channels = withAlpha ? 4 : 3;
    std::vector<png_byte> rows(pixels.size() / 4 * channels);
    for (size_t source = 0, target = 0; source + 3 < pixels.size(); source += 4, target += channels) {
        rows[target] = pixels[source + 2];
        rows[target + 1] = pixels[source + 1];
        rows[target + 2] = pixels[source];
        if (withAlpha) rows[target + 3] = pixels[source + 3];
    }
    return rows;
}

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool encodePng(std::FILE* file, UINT width, UINT height, bool withAlpha, png_bytep* rowPointers) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

HRESULT writePng(const std::string& path, UINT width, UINT height, bool withAlpha,
                 const std::vector<std::uint8_t>& pixels) {
    std::vector<png_byte> rows = pngRows(pixels, withAlpha);
    std::vector<png_bytep> rowPointers(height);
    const size_t rowBytes = size_t{width} * (withAlpha ? 4 : 3);
    for (UINT row = 0; row < height; ++row) rowPointers[row] = rows.data() + row * rowBytes;

    const auto encode = [&](std::FILE* file) { return encodePng(file, width, height, withAlpha, rowPointers.data()); };
    return ReplaceFile(path, encode, nullptr) ? S_OK : E_FAIL;
}

HRESULT saveReadable(LPCWSTR destFile, ReadableSurface& surface) {
    const D3DSURFACE_DESC& desc = surface.description();
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    std::vector<std::uint8_t> pixels;
    if (HRESULT result = surface.readPixels(&pixels); FAILED(result)) return result;
    return writePng(ToUtf8(destFile), desc.Width, desc.Height, desc.Format == D3DFMT_A8R8G8B8, pixels);
}

}  // namespace

}  // namespace kxgpu

HRESULT D3DXSaveSurfaceToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect) {
    kxgpu::ReadableSurface* surface = srcSurface ? kxgpu::asReadable(srcSurface) : nullptr;
    if (!destFile || destFormat != D3DXIFF_PNG || !surface || srcPalette || srcRect) return D3DERR_INVALIDCALL;
    return kxgpu::saveReadable(destFile, *surface);
}

HRESULT D3DXSaveTextureToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette) {
    kxgpu::Texture2D* texture = srcTexture ? kxgpu::Texture2D::from(srcTexture) : nullptr;
    if (!destFile || destFormat != D3DXIFF_PNG || !texture || srcPalette) return D3DERR_INVALIDCALL;
    return kxgpu::saveReadable(destFile, texture->surface());
}
