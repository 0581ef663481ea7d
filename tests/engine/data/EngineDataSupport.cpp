// Fixtures of the engine-data suite (see EngineDataSupport.h).
#include "EngineDataSupport.h"

#include "gpu/FaultPlan.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <fstream>

namespace kxdata {

// A failed assertion here makes the framework skip the test body but still run TearDown, so
// m_device may be null there.
void DeviceTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CreateHeadlessDevice(64, 64, &m_device))) << "no headless device";
}

void DeviceTest::TearDown()
{
    // The fault plan is not held by the fixture, so a fault left over from one test would
    // otherwise reach the next test's device.
    kxgpu::clearFaults();
    if (m_device)
        m_device->Release();
    m_device = nullptr;
}

std::wstring DeviceTest::stem(const std::string& name) const
{
    return FromUtf8((m_dir.path() / name).string());
}

// The scene opens before anything can fail, and each early return leaves m_effect and m_begun
// telling the destructor how much there is to undo. Failures are non-fatal, so the test body
// carries on after them.
EffectPass::EffectPass(IDirect3DDevice9* device, UINT pass) : m_device(device)
{
    m_device->BeginScene();
    if (FAILED(D3DXCreateEffectFromFileW(device, L"ray_04.fxo", nullptr, nullptr, 0, nullptr, &m_effect, nullptr))) {
        ADD_FAILURE() << "ray_04.fxo did not load";
        m_effect = nullptr;
        return;
    }
    D3DXHANDLE technique = nullptr;
    UINT passes = 0;
    if (FAILED(m_effect->FindNextValidTechnique(nullptr, &technique)) || FAILED(m_effect->SetTechnique(technique)) ||
        FAILED(m_effect->Begin(&passes, 0))) {
        ADD_FAILURE() << "ray_04.fxo has no technique to begin";
        return;
    }
    m_begun = true;
    if (FAILED(m_effect->BeginPass(pass)))
        ADD_FAILURE() << "pass " << pass << " did not begin";
}

// Undoes the constructor in reverse order. EndScene is unconditional because BeginScene was called
// even when the effect did not load.
EffectPass::~EffectPass()
{
    if (m_begun) {
        m_effect->EndPass();
        m_effect->End();
    }
    if (m_effect)
        m_effect->Release();
    m_device->EndScene();
}

// The index counts voxels, not bytes. L16 is stored low byte first: bytes 0x34, 0x12 give 0x34 |
// 0x1200 = 0x1234.
unsigned voxelAt(const DdsVolume& volume, std::size_t i)
{
    if (volume.format == D3DFMT_L16)
        return volume.voxels[2 * i] | (unsigned{volume.voxels[2 * i + 1]} << 8);
    return volume.voxels[i];
}

void writeBodyPart(const std::wstring& stem, const DdsVolume& volume, const char* dat)
{
    std::string error;
    // A fatal assertion leaves only this function: the .dat file is then not written, but the
    // calling test continues.
    ASSERT_TRUE(SUCCEEDED(writeDdsVolume(ToUtf8(stem + L".dds"), volume, &error))) << error;
    if (dat)
        kxtest::writeFileBytes(ToUtf8(stem + L".dat"), dat);
}

std::vector<unsigned> readVolume(IDirect3DVolumeTexture9* volume)
{
    D3DVOLUME_DESC desc{};
    volume->GetLevelDesc(0, &desc);
    D3DLOCKED_BOX locked{};
    if (FAILED(volume->LockBox(0, &locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "volume lock failed";
        return {};
    }
    const bool wide = desc.Format == D3DFMT_L16;
    std::vector<unsigned> out;
    out.reserve(std::size_t{desc.Width} * desc.Height * desc.Depth);
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    for (UINT z = 0; z < desc.Depth; ++z)
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows and slices may be padded, so offsets come from the pitches, not the width. With
            // width 3 in L8 and a RowPitch of 4, row 1 starts at byte 4 but lands at out[3].
            const std::uint8_t* row = bits + std::size_t{z} * locked.SlicePitch + std::size_t{y} * locked.RowPitch;
            for (UINT x = 0; x < desc.Width; ++x)
                out.push_back(wide ? (row[2 * x] | (unsigned{row[2 * x + 1]} << 8)) : row[x]);
        }
    volume->UnlockBox(0);
    return out;
}

// Copies four bytes per texel without checking the format, so the texture must be R32F. A failed
// lock gives an empty vector, so check the size before indexing.
std::vector<float> readFloatTexture(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "texture lock failed";
        return {};
    }
    std::vector<float> out(std::size_t{desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&out[std::size_t{y} * desc.Width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * sizeof(float));
    texture->UnlockRect(0);
    return out;
}

void expectThrowSite(const cDRR_Exception& e, const wchar_t* file, int line, int code, const wchar_t* message,
                     const wchar_t* detail)
{
    EXPECT_STREQ(e.m_file, file);
    EXPECT_EQ(e.m_line, line);
    EXPECT_EQ(e.m_code, code);
    EXPECT_STREQ(e.m_message, message);
    EXPECT_STREQ(e.m_detail, detail);
    // Only the length is compared, since the stamp's text changes with the build.
    EXPECT_EQ(std::wcslen(e.m_timestamp), 24u) << "build time stamp like \"Thu Feb 16 13:56:08 2012\"";
}

}  // namespace kxdata
