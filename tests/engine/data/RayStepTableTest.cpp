// The ray-step table and its generator: CrtRand's range and run-to-run sameness, the jitter's
// ends, the table as it lands in the texture (and the next build drawing the next numbers), and
// the table's creation and lock failures.
#include "engine/cDRR_LUT_ILS.h"

#include "EngineDataSupport.h"
#include "gpu/FaultPlan.h"
#include "os/CrtRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Two generators made alike must agree draw for draw, which is what lets the texture test below
// predict a table by replaying a copy.
TEST(CrtRand, FreshGeneratorsGiveTheSameUniformSequence)
{
    CrtRand a, b;
    std::vector<int> first(4096), second(4096);
    std::generate(first.begin(), first.end(), [&] { return a.next(); });
    std::generate(second.begin(), second.end(), [&] { return b.next(); });
    EXPECT_EQ(first, second);

    const auto [low, high] = std::minmax_element(first.begin(), first.end());
    EXPECT_GE(*low, 0);
    EXPECT_LE(*high, CrtRand::kMax);
    // Spread over the whole range, not clustered: every eighth of it is hit about equally.
    std::vector<int> bins(8);
    // The range has 32768 values, so dividing by 4096 gives bins 0 to 7, and 4096 draws should put
    // about 512 in each.
    for (int r : first)
        ++bins[r / 4096];
    for (int count : bins)
        EXPECT_NEAR(count, 512, 100);
    // Rules out a generator that keeps returning one value.
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 4096);
}

TEST(RayStepJitter, DrawsOfZeroAndTheMaximumGiveTheEnds)
{
    const float step = 1.0f / 256.0f;
    // The factor is r / 327670 + 0.95. A draw of 0 gives 0.95, the maximum of 32767 adds 0.1 to
    // give 1.05, and 16383 lands just under 1.
    EXPECT_FLOAT_EQ(cDRR_LUT_ILS::jitteredStep(0, step), 0.95f * step);
    EXPECT_FLOAT_EQ(cDRR_LUT_ILS::jitteredStep(CrtRand::kMax, step), 1.05f * step);
    EXPECT_FLOAT_EQ(cDRR_LUT_ILS::jitteredStep(16383, step), (16383.0f / 327670.0f + 0.95f) * step);
}

class RayStepTable : public kxdata::DeviceTest {};

TEST_F(RayStepTable, FillsTheTextureWithTheNextDrawsOfTheProcessGenerator)
{
    // The size is the side of a square texture, so each build takes 64 * 64 = 4096 draws.
    cDRR_LUT_ILS table(m_device, 64);
    table.createTexture();
    ASSERT_NE(table.m_Texture, nullptr);
    D3DSURFACE_DESC desc{};
    table.m_Texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_EQ(desc.Format, D3DFMT_R32F);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    // Replaying from the process generator's present state predicts both builds.
    CrtRand replay = CrtRand::process();
    // The expected step is 1 / (256 * 1.0) for both builds, although the third argument changes
    // from 256 to 64. The first argument is also the largest of the three.
    const float step = 1.0f / 256.0f;
    for (int build = 0; build < 2; ++build) {
        table.buildLUT(256, 128, build == 0 ? 256 : 64, 1.0f);
        const std::vector<float> texels = kxdata::readFloatTexture(table.m_Texture);
        ASSERT_EQ(texels.size(), 4096u);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            // The replay must advance exactly once per texel, in the order the texels are read. It
            // is not reset between builds, so the second table has to continue where the first
            // stopped.
            ASSERT_EQ(texels[i], cDRR_LUT_ILS::jitteredStep(replay.next(), step)) << "build " << build << " texel " << i;
            ASSERT_GE(texels[i], 0.95f * step);
            ASSERT_LE(texels[i], 1.05f * step);
        }
    }
}

TEST_F(RayStepTable, ScaleShortensTheStep)
{
    cDRR_LUT_ILS table(m_device, 64);
    table.createTexture();
    // The step is 1 / (100 * 2) = 0.005, so texels lie between 0.00475 and 0.00525. Without the
    // scale the smallest would be 0.0095 and fail.
    table.buildLUT(100, 50, 25, 2.0f);
    for (float texel : kxdata::readFloatTexture(table.m_Texture)) {
        ASSERT_GE(texel, 0.95f / 200.0f);
        ASSERT_LE(texel, 1.05f / 200.0f);
    }
}

TEST_F(RayStepTable, FailedCreationThrows10020)
{
    cDRR_LUT_ILS table(m_device, 64);
    kxgpu::ScopedFault fault(kxgpu::FaultKind::TextureCreation, 1, E_OUTOFMEMORY);
    const auto e = kxdata::thrownBy([&] { table.createTexture(); });
    ASSERT_TRUE(e) << "no exception";
    kxdata::expectThrowSite(*e, L"src\\cDRR_LUT_ILS.cpp", 64, 10020, L"cDRR_LUT_ILS::createTexture",
                            L"D3DXCreateTexture");
    EXPECT_EQ(e->m_result, E_OUTOFMEMORY);
    // The failed creation must not leave a texture pointer behind.
    EXPECT_EQ(table.m_Texture, nullptr);
}

TEST_F(RayStepTable, FailedLockThrows10020)
{
    cDRR_LUT_ILS table(m_device, 64);
    table.createTexture();
    // Set only after createTexture has succeeded, so that the build's lock is the call that fails.
    kxgpu::ScopedFault fault(kxgpu::FaultKind::Lock, 1, D3DERR_INVALIDCALL);
    const auto e = kxdata::thrownBy([&] { table.buildLUT(256, 256, 128, 1.0f); });
    ASSERT_TRUE(e) << "no exception";
    kxdata::expectThrowSite(*e, L"src\\cDRR_LUT_ILS.cpp", 99, 10020, L"cDRR_LUT_ILS::buildLUT",
                            L"m_Texture->LockRect");
    EXPECT_EQ(e->m_result, D3DERR_INVALIDCALL);
}

}  // namespace
