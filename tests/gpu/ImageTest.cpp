// Pictures leaving the layer: PNG files of textures and of the back buffer (top row first, no
// file left by a failed write), and the sprite that draws the radiograph into the back buffer.
#include "GpuFixture.h"

#include <png.h>

#include <cstring>

namespace gputest {
namespace {

// Saves small textures and the back buffer as PNG files, reads them back with libpng and compares
// single pixels. The fixture's quadrant texture has a different colour in each texel, so a
// flipped, mirrored or channel-swapped picture shows at once. The sprite tests draw that texture
// into the 8 x 8 back buffer first, then save it or read its bytes directly. The tests that count
// directory entries rely on the test's folder being empty at the start.
struct PngImage {
    UINT width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;  // rows top first
};

bool readPng(const std::filesystem::path& path, PngImage* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Until it is overwritten, format describes the file, so its alpha flag tells whether the
    // writer stored alpha.
    image->channels = (png.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
    // Asks for 8 bits per channel in R, G, B order. This must be set before PNG_IMAGE_SIZE, which
    // computes from it: 2 x 2 in RGBA gives 16 bytes.
    png.format = image->channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    image->width = png.width;
    image->height = png.height;
    image->pixels.resize(PNG_IMAGE_SIZE(png));
    // A stride of 0 means tightly packed rows, which pixelAt relies on. No background colour is
    // needed, because alpha is kept whenever the file has it.
    return png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr) != 0;
}

class Images : public GpuTest {
protected:
    // A 2 x 2 A8R8G8B8 texture: row 0 red, green; row 1 blue, half-transparent white.
    void makeQuadrantTexture(Held<IDirect3DTexture9>* texture, DWORD usage = 0) {
        ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture->out()), S_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->get()->LockRect(0, &locked, nullptr, 0), S_OK);
        // A D3DCOLOR is written 0xAARRGGBB, so the last texel is white with alpha 0x80 = 128.
        const D3DCOLOR texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
        // Rows are copied one at a time, two texels of 4 bytes each, because Pitch may be larger
        // than 8.
        for (int row = 0; row < 2; ++row)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + row * locked.Pitch, texels + row * 2, 8);
        texture->get()->UnlockRect(0);
    }

    std::vector<std::uint8_t> pixelAt(const PngImage& image, UINT x, UINT y) {
        // For pixel (1, 1) of a 2-pixel-wide RGBA image the offset is (1 * 2 + 1) * 4 = 12. The
        // coordinates must lie inside the image.
        const auto* start = image.pixels.data() + (size_t(y) * image.width + x) * image.channels;
        return {start, start + image.channels};
    }
};

TEST_F(Images, TexturesAreSavedTopRowFirstWithAlpha) {
    Held<IDirect3DTexture9> texture;
    makeQuadrantTexture(&texture, D3DUSAGE_RENDERTARGET);
    const std::filesystem::path path = m_folder / "texture.png";
    ASSERT_EQ(D3DXSaveTextureToFileW(FromUtf8(path.string()).c_str(), D3DXIFF_PNG, texture.get(), nullptr), S_OK);
    PngImage image;
    ASSERT_TRUE(readPng(path, &image));
    ASSERT_EQ(image.channels, 4u);
    EXPECT_EQ(pixelAt(image, 0, 0), std::vector<std::uint8_t>({255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), std::vector<std::uint8_t>({0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(image, 0, 1), std::vector<std::uint8_t>({0, 0, 255, 255}));
    // The colour stays 255 beside alpha 128, so it is saved without being multiplied by alpha.
    EXPECT_EQ(pixelAt(image, 1, 1), std::vector<std::uint8_t>({255, 255, 255, 128}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1) << "a temporary file was left";
}

TEST_F(Images, FailedWritesLeaveNoFileAndReportFailure) {
    Held<IDirect3DTexture9> texture;
    makeQuadrantTexture(&texture);
    // The folder "absent" is not created, so there is nowhere to put the file.
    const std::filesystem::path missingFolder = m_folder / "absent" / "image.png";
    EXPECT_TRUE(FAILED(D3DXSaveTextureToFileW(FromUtf8(missingFolder.string()).c_str(), D3DXIFF_PNG, texture.get(), nullptr)));
    // The name is taken by a folder: the rename fails and the temporary file goes again.
    std::filesystem::create_directory(m_folder / "taken.png");
    EXPECT_TRUE(FAILED(D3DXSaveTextureToFileW(FromUtf8((m_folder / "taken.png").string()).c_str(), D3DXIFF_PNG,
                                              texture.get(), nullptr)));
    // The single entry is the folder "taken.png" itself; a leftover temporary file would make it
    // 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "taken.png"));
    // An unsupported file format and a null texture are refused as invalid calls, unlike the file
    // system failures above, where any failure code will do.
    EXPECT_EQ(D3DXSaveTextureToFileW(FromUtf8((m_folder / "x.bmp").string()).c_str(), D3DXIFF_BMP, texture.get(), nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXSaveTextureToFileW(FromUtf8((m_folder / "x.png").string()).c_str(), D3DXIFF_PNG, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

// The program's frame: the radiograph drawn by a sprite at a 2-D transform, then the back buffer
// read back into system memory and saved.
TEST_F(Images, SpriteDrawsIntoTheBackBufferWhichIsSavedUpright) {
    Held<IDirect3DTexture9> texture;
    makeQuadrantTexture(&texture);
    Held<ID3DXSprite> sprite;
    ASSERT_EQ(D3DXCreateSprite(m_device, sprite.out()), S_OK);
    D3DXMATRIX transform;
    // Moves the sprite 3 pixels right and 1 down, so its four texels land on x 3 to 4 and y 1 to
    // 2.
    D3DXMatrixTranslation(&transform, 3, 1, 0);
    // Against a depth buffer cleared to 1.0 a GREATER test would let nothing pass, so the sprite
    // must not depend on the caller's setting. The value also differs from the default, which
    // makes the check for its return below meaningful.
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    ASSERT_EQ(m_device->BeginScene(), S_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    ASSERT_EQ(sprite->SetTransform(&transform), S_OK);
    ASSERT_EQ(sprite->Begin(0), S_OK);
    EXPECT_EQ(sprite->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF), S_OK);
    // A refused draw must leave the batch usable: End still has to succeed.
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    ASSERT_EQ(sprite->End(), S_OK);
    ASSERT_EQ(m_device->EndScene(), S_OK);
    DWORD zFunc = 0;
    m_device->GetRenderState(D3DRS_ZFUNC, &zFunc);
    EXPECT_EQ(zFunc, DWORD{D3DCMP_GREATER}) << "the sprite restores what it changed";

    Held<IDirect3DSurface9> backBuffer, copy;
    ASSERT_EQ(m_device->GetRenderTarget(0, backBuffer.out()), S_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.out(),
                                                    nullptr),
              S_OK);
    ASSERT_EQ(m_device->GetRenderTargetData(backBuffer.get(), copy.get()), S_OK);
    const std::filesystem::path path = m_folder / "screen.png";
    ASSERT_EQ(D3DXSaveSurfaceToFileW(FromUtf8(path.string()).c_str(), D3DXIFF_PNG, copy.get(), nullptr, nullptr), S_OK);
    PngImage image;
    ASSERT_TRUE(readPng(path, &image));
    // The back buffer is saved without alpha, hence three channels here against four for the
    // texture.
    ASSERT_EQ(image.channels, 3u);
    ASSERT_EQ(image.width, kBackBufferSide);
    // The four texels appear unscaled and upright. Had the last one been blended, it would be
    // about 144 over the grey of 32, not 255.
    EXPECT_EQ(pixelAt(image, 3, 1), std::vector<std::uint8_t>({255, 0, 0}));
    EXPECT_EQ(pixelAt(image, 4, 1), std::vector<std::uint8_t>({0, 255, 0}));
    EXPECT_EQ(pixelAt(image, 3, 2), std::vector<std::uint8_t>({0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 4, 2), std::vector<std::uint8_t>({255, 255, 255}));  // no blending: alpha ignored
    EXPECT_EQ(pixelAt(image, 0, 0), std::vector<std::uint8_t>({32, 32, 32}));
    // One pixel right of the sprite still shows the clear colour 0x20 = 32, so the sprite is
    // exactly 2 pixels wide.
    EXPECT_EQ(pixelAt(image, 5, 1), std::vector<std::uint8_t>({32, 32, 32}));
}

TEST_F(Images, AlphaBlendedSpritesMixWithWhatIsThere) {
    Held<IDirect3DTexture9> texture;
    makeQuadrantTexture(&texture);
    Held<ID3DXSprite> sprite;
    ASSERT_EQ(D3DXCreateSprite(m_device, sprite.out()), S_OK);
    // Right and bottom are exclusive, so this selects just the half-transparent white texel. With
    // no transform set it is drawn at the top left pixel.
    const RECT lastTexel{1, 1, 2, 2};
    m_device->BeginScene();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    EXPECT_EQ(sprite->Draw(texture.get(), &lastTexel, nullptr, nullptr, 0xFFFFFFFF), S_OK);
    sprite->End();
    m_device->EndScene();
    Held<IDirect3DSurface9> backBuffer;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out());
    const std::vector<std::uint8_t> pixels = readBytes(backBuffer.get());
    // Alpha 128 of 255 over black gives 255 * 128 / 255 = 128, with 1 allowed for rounding. Pixels
    // take 4 bytes, so index 4 is the first channel of the second pixel.
    EXPECT_NEAR(pixels[0], 128, 1);  // half of white over black
    EXPECT_EQ(pixels[4], 0);         // the next pixel: untouched
}

}  // namespace
}  // namespace gputest
