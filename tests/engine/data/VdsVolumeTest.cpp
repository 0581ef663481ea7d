// Loading a body part's volume and uploading it through the window: the three upload mappings
// read back from the GPU volume, keeping or re-creating that volume, the .dds failures with the
// state they leave, failed locks, and copies between volumes of different dimensions.
#include "engine/cDRR_VDS.h"

#include "EngineDataSupport.h"
#include "gpu/FaultPlan.h"
#include "os/Os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace {

using kxdata::makeVolume;
using kxdata::readVolume;
using kxdata::voxelAt;
using kxdata::writeBodyPart;

// Odd sizes on every axis, so a mix-up of width, height, depth or pitch shows.
constexpr UINT kW = 5, kH = 3, kD = 2;

DdsVolume rampL8(UINT w = kW, UINT h = kH, UINT d = kD)
{
    // 0 and 255 included, the rest spread over the range.
    return makeVolume(D3DFMT_L8, w, h, d, [n = w * h * d](std::size_t i) { return unsigned(i * 255 / (n - 1)); });
}

DdsVolume rampL16()
{
    static const unsigned kValues[] = {0, 15, 16, 17, 100, 128, 255, 256, 4095, 4096, 30000, 65520, 65534, 65535};
    return makeVolume(D3DFMT_L16, kW, kH, kD,
                      [](std::size_t i) { return kValues[i % (sizeof kValues / sizeof kValues[0])]; });
}

class VdsVolume : public kxdata::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_vds = std::make_unique<cDRR_VDS>(m_device);
    }
    void TearDown() override
    {
        m_vds.reset();
        DeviceTest::TearDown();
    }

    // Every GPU voxel must be the table's entry at indexOf(source voxel).
    template <typename IndexOf>
    void expectUpload(const DdsVolume& source, IndexOf indexOf)
    {
        const std::vector<unsigned> gpu = readVolume(m_vds->m_pVolume);
        ASSERT_EQ(gpu.size(), std::size_t{source.width} * source.height * source.depth);
        for (std::size_t i = 0; i < gpu.size(); ++i)
            ASSERT_EQ(gpu[i], unsigned(m_vds->m_transferLUT[indexOf(voxelAt(source, i))]))
                << "voxel " << i << " of value " << voxelAt(source, i);
    }

    std::unique_ptr<cDRR_VDS> m_vds;
};

TEST_F(VdsVolume, EightBitFileEntersTheTableAtSixteenTimesItsValue)
{
    const DdsVolume source = rampL8();
    writeBodyPart(stem("part"), source);
    m_vds->load(stem("part"));

    EXPECT_EQ(m_vds->m_fileDesc.Format, D3DFMT_L8);
    EXPECT_EQ(m_vds->m_volumeDesc.Format, D3DFMT_L8);
    EXPECT_EQ(m_vds->m_volumeDesc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(m_vds->m_fileDesc.Pool, D3DPOOL_SYSTEMMEM);
    expectUpload(source, [](unsigned v) { return v * 16; });
    // Under the construction window 255 reads entry 4080 (254), not the top entry (255).
    EXPECT_EQ(readVolume(m_vds->m_pVolume).back(), 254u);

    m_vds->setTransfer(1000, 3000, true, false);
    expectUpload(source, [](unsigned v) { return v * 16; });
}

TEST_F(VdsVolume, SixteenBitFileEntersTheTableAtItsValueShiftedByFour)
{
    const DdsVolume source = rampL16();
    writeBodyPart(stem("part"), source);
    m_vds->load(stem("part"));
    // A steep window tells neighbouring entries apart: 15 reads entry 0, 16 entry 1.
    m_vds->setTransfer(0, 16, false, false);

    EXPECT_EQ(m_vds->m_fileDesc.Format, D3DFMT_L16);
    EXPECT_EQ(m_vds->m_volumeDesc.Format, D3DFMT_L8);
    expectUpload(source, [](unsigned v) { return v >> 4; });
    const std::vector<unsigned> gpu = readVolume(m_vds->m_pVolume);
    EXPECT_EQ(gpu[1], 0u);    // 15
    EXPECT_EQ(gpu[2], 15u);   // 16 -> entry 1 = 1/16 of 255
    EXPECT_EQ(gpu[13], 255u); // 65535 -> entry 4095
}

TEST_F(VdsVolume, SixteenBitOutputRecreatesTheVolumeAndReadsEachSourceWidth)
{
    const DdsVolume wide = rampL16();
    writeBodyPart(stem("wide"), wide);
    m_vds->load(stem("wide"));
    m_vds->setTransfer(0, 4096, false, true);
    EXPECT_EQ(m_vds->m_format, D3DFMT_L16);
    EXPECT_EQ(m_vds->m_volumeDesc.Format, D3DFMT_L16);
    expectUpload(wide, [](unsigned v) { return std::min(v, 4095u); });

    // An 8-bit file in 16-bit output is read one byte per voxel, entering at v x 16.
    const DdsVolume narrow = rampL8();
    writeBodyPart(stem("narrow"), narrow);
    m_vds->load(stem("narrow"));
    EXPECT_EQ(m_vds->m_volumeDesc.Format, D3DFMT_L16);
    expectUpload(narrow, [](unsigned v) { return v * 16; });

    // And back to 8-bit output.
    m_vds->setTransfer(0, 4096, false, false);
    EXPECT_EQ(m_vds->m_volumeDesc.Format, D3DFMT_L8);
    expectUpload(narrow, [](unsigned v) { return v * 16; });
}

TEST_F(VdsVolume, KeepsTheGpuVolumeForEqualDimensionsAndRecreatesItOtherwise)
{
    writeBodyPart(stem("first"), rampL8());
    m_vds->load(stem("first"));
    // An extra reference keeps the old volume alive, so a re-created one cannot share its address.
    IDirect3DVolumeTexture9* first = m_vds->m_pVolume;
    first->AddRef();

    const DdsVolume same = makeVolume(D3DFMT_L16, kW, kH, kD, [](std::size_t i) { return unsigned(i * 2000); });
    writeBodyPart(stem("same"), same);
    m_vds->load(stem("same"));
    EXPECT_EQ(m_vds->m_pVolume, first) << "equal dimensions keep the GPU volume, whatever the file format";
    expectUpload(same, [](unsigned v) { return v >> 4; });

    const DdsVolume other = rampL8(4, 6, 3);
    writeBodyPart(stem("other"), other);
    m_vds->load(stem("other"));
    EXPECT_NE(m_vds->m_pVolume, first);
    EXPECT_EQ(m_vds->m_volumeDesc.Width, 4u);
    EXPECT_EQ(m_vds->m_volumeDesc.Height, 6u);
    EXPECT_EQ(m_vds->m_volumeDesc.Depth, 3u);
    expectUpload(other, [](unsigned v) { return v * 16; });
    first->Release();
}

TEST_F(VdsVolume, StemCharactersAboveLatin1NameFilesWithABlank)
{
    writeBodyPart(stem("hand left"), rampL8());
    m_vds->load(stem("hand\u0100left"));
    EXPECT_EQ(m_vds->m_name, stem("hand left"));
    EXPECT_NE(m_vds->m_pVolume, nullptr);
}

TEST_F(VdsVolume, WindowBeforeTheFirstLoadWaitsForIt)
{
    m_vds->setTransfer(1000, 3000, false, false);
    EXPECT_EQ(m_vds->m_pVolume, nullptr);
    const DdsVolume source = rampL8();
    writeBodyPart(stem("part"), source);
    m_vds->load(stem("part"));
    EXPECT_EQ(m_vds->m_transferLUT[2000], 127) << "the load uploads through the window last set";
    expectUpload(source, [](unsigned v) { return v * 16; });
}

// ---- .dds failures ---------------------------------------------------------------------------

struct BadDdsCase {
    const char* name;
    // Writes the broken stem + ".dds" next to a valid one, or nothing for a missing file.
    void (*write)(const std::filesystem::path& dds, const std::filesystem::path& valid);
};

class VdsBadFile : public VdsVolume, public testing::WithParamInterface<BadDdsCase> {};

TEST_P(VdsBadFile, ThrowsAndLeavesThePreviousGpuVolume)
{
    writeBodyPart(stem("good"), rampL8());
    m_vds->load(stem("good"));
    const std::vector<unsigned> before = readVolume(m_vds->m_pVolume);

    GetParam().write(m_dir / "bad.dds", m_dir / "good.dds");
    kxtest::writeFileBytes(m_dir / "bad.dat", "0.5 0.5 0.5 0.3 0.3 0.3 0.1 0.1 0.1");
    const auto e = kxdata::thrownBy([&] { m_vds->load(stem("bad")); });
    ASSERT_TRUE(e) << "no exception";
    kxdata::expectThrowSite(*e, L"src\\cDRR_VDS", 222, 666, L"Failed to D3DXCreateVolumeTextureFromFileEx for VDS",
                            L"cDRR_VDS::loadVDS_Raw(void)");
    EXPECT_TRUE(FAILED(e->m_result));
    // The name and the description are the new part's; the file volume is gone; the GPU volume
    // still shows the previous part.
    EXPECT_EQ(m_vds->m_name, stem("bad"));
    EXPECT_EQ(m_vds->m_size, D3DXVECTOR3(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(m_vds->m_pFileVolume, nullptr);
    ASSERT_NE(m_vds->m_pVolume, nullptr);
    EXPECT_EQ(readVolume(m_vds->m_pVolume), before);

    // A window change now has nothing to read and must leave the GPU volume alone.
    m_vds->setTransfer(1000, 3000, true, false);
    EXPECT_EQ(readVolume(m_vds->m_pVolume), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VdsBadFile,
    testing::Values(
        BadDdsCase{"Missing", [](const std::filesystem::path&, const std::filesystem::path&) {}},
        BadDdsCase{"Empty", [](const std::filesystem::path& dds,
                               const std::filesystem::path&) { kxtest::writeFileBytes(dds, ""); }},
        BadDdsCase{"Truncated",
                   [](const std::filesystem::path& dds, const std::filesystem::path& valid) {
                       std::string bytes = kxtest::readFileBytes(valid);
                       bytes.resize(bytes.size() - 7);
                       kxtest::writeFileBytes(dds, bytes);
                   }},
        BadDdsCase{"NotADds", [](const std::filesystem::path& dds,
                                 const std::filesystem::path&) { kxtest::writeFileBytes(dds, std::string(300, 'x')); }},
        BadDdsCase{"AFolder", [](const std::filesystem::path& dds,
                                 const std::filesystem::path&) { std::filesystem::create_directory(dds); }}),
    [](const testing::TestParamInfo<BadDdsCase>& info) { return std::string(info.param.name); });

TEST_F(VdsVolume, FailedGpuVolumeCreationThrowsAndLeavesNoGpuVolume)
{
    writeBodyPart(stem("part"), rampL8());
    // The first volume creation is the file's load, the second the GPU volume.
    kxgpu::ScopedFault fault(kxgpu::FaultKind::VolumeCreation, 2, E_OUTOFMEMORY);
    const auto e = kxdata::thrownBy([&] { m_vds->load(stem("part")); });
    ASSERT_TRUE(e) << "no exception";
    kxdata::expectThrowSite(*e, L"src\\cDRR_VDS", 155, 666, L"Failed to D3DXCreateVolumeTexture for VDS",
                            L"cDRR_VDS::createVDS_Texture(void)");
    EXPECT_EQ(e->m_result, E_OUTOFMEMORY);
    EXPECT_EQ(m_vds->m_pVolume, nullptr);
    EXPECT_NE(m_vds->m_pFileVolume, nullptr);
}

// A lock that fails (the file volume's is the first, the GPU volume's the second) skips the
// copy and leaves both volumes usable for the next upload.
TEST_F(VdsVolume, FailedLockSkipsTheCopy)
{
    const DdsVolume source = rampL8();
    writeBodyPart(stem("part"), source);
    m_vds->load(stem("part"));
    const std::vector<unsigned> before = readVolume(m_vds->m_pVolume);

    for (unsigned nth : {1u, 2u}) {
        {
            kxgpu::ScopedFault fault(kxgpu::FaultKind::Lock, nth, D3DERR_INVALIDCALL);
            m_vds->setTransfer(1000, 3000, false, false);
        }
        EXPECT_EQ(readVolume(m_vds->m_pVolume), before) << "lock " << nth;
    }
    m_vds->setTransfer(1000, 3000, false, false);
    expectUpload(source, [](unsigned v) { return v * 16; });
    EXPECT_NE(readVolume(m_vds->m_pVolume), before);
}

// A GPU volume of other dimensions than the file's (as a device limit could give) takes the
// common part of both; nothing is written or read outside either.
TEST_F(VdsVolume, CopiesOnlyWhereBothVolumesHaveVoxels)
{
    const DdsVolume source = rampL8(6, 4, 3);
    writeBodyPart(stem("part"), source);
    m_vds->load(stem("part"));

    for (const auto& [w, h, d] : {std::array<UINT, 3>{3, 2, 2}, std::array<UINT, 3>{8, 5, 4}}) {
        IDirect3DVolumeTexture9* other = nullptr;
        ASSERT_TRUE(SUCCEEDED(D3DXCreateVolumeTexture(m_device, w, h, d, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &other)));
        m_vds->m_pVolume->Release();
        m_vds->m_pVolume = other;
        other->GetLevelDesc(0, &m_vds->m_volumeDesc);
        m_vds->uploadFrom8();

        const std::vector<unsigned> gpu = readVolume(other);
        for (UINT z = 0; z < std::min(d, source.depth); ++z)
            for (UINT y = 0; y < std::min(h, source.height); ++y)
                for (UINT x = 0; x < std::min(w, source.width); ++x)
                    ASSERT_EQ(gpu[(z * h + y) * w + x],
                              unsigned(m_vds->m_transferLUT[16 * voxelAt(source, (z * source.height + y) * source.width + x)]))
                        << w << "x" << h << "x" << d << " at " << x << "," << y << "," << z;
    }
}

}  // namespace
