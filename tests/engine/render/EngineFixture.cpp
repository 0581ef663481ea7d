// Fixtures of the engine suite (see EngineFixture.h).
#include "EngineFixture.h"

#include "engine/cDRR_HDCurve.h"
#include "engine/cDRR_LUT_ILS.h"
#include "engine/cDRR_VDS.h"
#include "gpu/FaultPlan.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <cstring>
#include <cwchar>

namespace kxengine {

// Tests that call destroy themselves still end here, so destroy has to accept an engine it has
// already emptied. unique_ptr does not call this for a null pointer.
void EngineDeleter::operator()(cDRR_Engine* engine) const {
    engine->destroy();
    delete engine;
}

// A fatal failure here makes GoogleTest skip the test body but still run TearDown, which is why
// TearDown checks m_device for null.
void EngineTest::SetUp() { ASSERT_TRUE(SUCCEEDED(CreateHeadlessDevice(64, 64, &m_device))) << "no headless device"; }

// Faults and counting are cleared so that they cannot reach the next test. Engines are locals of
// the test bodies and are gone by now, so the device is released after them.
void EngineTest::TearDown() {
    kxgpu::clearFaults();
    kxgpu::stopCounting();
    if (m_device) m_device->Release();
    m_device = nullptr;
}

EnginePtr EngineTest::createEngine(int resolutionCode) { return EnginePtr(new cDRR_Engine(m_device, resolutionCode)); }

std::wstring EngineTest::writeBodyPart(const std::string& name, int width, int height, int depth,
                                       const std::function<std::uint8_t(int, int, int)>& value,
                                       const std::string& dat) {
    DdsVolume volume{D3DFMT_L8, static_cast<UINT>(width), static_cast<UINT>(height), static_cast<UINT>(depth), {}};
    volume.voxels.reserve(static_cast<size_t>(width) * height * depth);
    // x runs fastest, then y, then z. In an 8 x 8 x 4 volume, voxel (1, 2, 3) lands at (3 * 8 + 2)
    // * 8 + 1 = 209.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) volume.voxels.push_back(value(x, y, z));
    const std::wstring stem = FromUtf8((m_dir.path() / name).string());
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the stem.
    EXPECT_TRUE(SUCCEEDED(writeDdsVolume(ToUtf8(stem + L".dds"), volume, &error))) << error;
    kxtest::writeFileBytes(ToUtf8(stem + L".dat"), dat);
    return stem;
}

EnginePtr EngineTest::createLoadedEngine(const std::wstring& stem, const kxref::Setup& setup) {
    // Turns the side back into a resolution code; any side other than 512 or 1024 gets code 8,
    // which renders at 256.
    const int code = setup.side == 512 ? 9 : setup.side == 1024 ? 10 : 8;
    EnginePtr engine = createEngine(code);
    // Loading must come before applySetup: loadVolume resets the orientation to identity and would
    // wipe out the patient's rotation.
    engine->loadVolume(stem);
    engine->m_earlyRayTermination = true;
    applySetup(*engine, setup);
    return engine;
}

void applySetup(cDRR_Engine& engine, const kxref::Setup& setup) {
    engine.setVolumeRotation(setup.volumeYaw, setup.volumePitch, setup.volumeRoll);
    engine.setDetectorRotation(0, setup.detectorPitch, setup.detectorRoll);
    engine.m_applyFilmCurve = setup.applyFilmCurve;
    // The curve's table is rebuilt even when the film curve is off, so a test can switch the flag
    // later and find the right table.
    engine.m_pHDCurve->buildLUT(setup.curveStart, setup.curveEnd);
    engine.m_collimatorShape = setup.collimatorShape;
    // The field lies in the world's x-z plane, across the y axis the source looks along, so collY
    // goes into the z component and y stays 1.
    engine.m_collimatorScale = D3DXVECTOR3(static_cast<float>(setup.collX), 1.0f, static_cast<float>(setup.collY));
    engine.m_accumulationMode = setup.accumulationMode;
    engine.setGeometry(setup.fov, setup.sid, setup.oid);
    engine.m_intensity = setup.intensity;
    engine.m_passes = setup.passes;
}

kxref::Volume readUploadedVolume(const cDRR_Engine& engine) {
    IDirect3DVolumeTexture9* texture = engine.m_pVDS->m_pVolume;
    D3DVOLUME_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    kxref::Volume volume{static_cast<int>(desc.Width), static_cast<int>(desc.Height), static_cast<int>(desc.Depth), {}};
    D3DLOCKED_BOX locked{};
    if (FAILED(texture->LockBox(0, &locked, nullptr, D3DLOCK_READONLY))) {
        // The volume returned here has its dimensions but no values; the recorded failure already
        // fails the test.
        ADD_FAILURE() << "volume lock failed";
        return volume;
    }
    volume.values.reserve(static_cast<size_t>(desc.Width) * desc.Height * desc.Depth);
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    // Rows and slices may be padded, so each byte is found through the two pitches and the padding
    // is dropped. Dividing by 255 turns byte 51 into 0.2 and 255 into 1.
    for (UINT z = 0; z < desc.Depth; ++z)
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                volume.values.push_back(bits[size_t{z} * locked.SlicePitch + size_t{y} * locked.RowPitch + x] / 255.0f);
    texture->UnlockBox(0);
    return volume;
}

std::vector<float> readStepTable(const cDRR_Engine& engine) {
    IDirect3DTexture9* texture = engine.m_pILS->m_Texture;
    const int side = engine.m_pILS->m_dimension;
    std::vector<float> table(static_cast<size_t>(side) * side);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "step table lock failed";
        return table;
    }
    // Copied row by row because the locked pitch may exceed the row's own bytes, which are 64 * 4
    // = 256 for a side of 64.
    for (int y = 0; y < side; ++y)
        std::memcpy(&table[static_cast<size_t>(y) * side], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                    static_cast<size_t>(side) * sizeof(float));
    texture->UnlockRect(0);
    return table;
}

namespace {

// A render target's level 0, copied into a CPU surface of its format and handed row by row.
template <typename Row>
void readTarget(IDirect3DDevice9* device, IDirect3DSurface9* target, Row row) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the target's own size and format, hence
    // the values from desc. A failing ASSERT leaves this function alone, and the caller goes on
    // with its zero-filled image.
    ASSERT_TRUE(SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                              &copy, nullptr)));
    ASSERT_TRUE(SUCCEEDED(device->GetRenderTargetData(target, copy)));
    D3DLOCKED_RECT locked{};
    ASSERT_TRUE(SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
    for (UINT y = 0; y < desc.Height; ++y) row(y, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    copy->UnlockRect();
    copy->Release();
}

}  // namespace

std::vector<float> readAccumulation(const cDRR_Engine& engine) {
    const int side = engine.m_targetWidth;
    std::vector<float> image(static_cast<size_t>(side) * side);
    readTarget(engine.m_pDevice, engine.m_pTextureSurface3, [&](UINT y, const std::uint8_t* bits) {
        // A pixel is four floats, 16 bytes, with red first: pixel 3 starts at byte 48, and copying
        // one float takes its red.
        for (int x = 0; x < side; ++x) std::memcpy(&image[static_cast<size_t>(y) * side + x], bits + 16 * x, sizeof(float));
    });
    return image;
}

FilmImage readFilm(const cDRR_Engine& engine) {
    FilmImage film{engine.m_targetWidth, std::vector<std::uint32_t>(static_cast<size_t>(engine.m_targetWidth) * engine.m_targetWidth)};
    readTarget(engine.m_pDevice, engine.m_pTextureSurface4, [&](UINT y, const std::uint8_t* bits) {
        // A8R8G8B8 pixels read as little-endian 32-bit values give 0xAARRGGBB directly, so a whole
        // row is copied at once.
        std::memcpy(&film.pixels[static_cast<size_t>(y) * film.side], bits, static_cast<size_t>(film.side) * 4);
    });
    return film;
}

void expectEngineError(const cDRR_Exception& e, int line, int code, HRESULT result, const wchar_t* message,
                       const wchar_t* detail) {
    EXPECT_STREQ(e.m_file, L"src\\cDRR_Engine");
    EXPECT_EQ(e.m_line, line);
    EXPECT_EQ(e.m_code, code);
    EXPECT_EQ(e.m_result, result);
    EXPECT_STREQ(e.m_message, message);
    EXPECT_STREQ(e.m_detail, detail);
    // The time differs from run to run, so it is checked only for being filled in.
    EXPECT_GT(std::wcslen(e.m_timestamp), 0u);
}

}  // namespace kxengine
