// The film curve: the known values of the S-curve, the hard step of start above end, ends
// outside the table, the texture it lands in, and its creation and lock failures.
#include "engine/cDRR_HDCurve.h"

#include "EngineDataSupport.h"
#include "gpu/FaultPlan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// One table entry and how near the computed value must come to it. A tolerance of 0 makes
// EXPECT_NEAR demand the exact value, as the Midway and WholeTable cases do.
struct Entry {
    int index;
    float value;
    float tolerance;
};

struct CurveCase {
    const char* name;
    int start, end;
    std::vector<Entry> entries;
    std::vector<std::pair<int, int>> zeros;  // inclusive index ranges that must be exactly 0
    std::vector<std::pair<int, int>> ones;   // ... exactly 1
};

class FilmCurveValues : public testing::TestWithParam<CurveCase> {};

TEST_P(FilmCurveValues, MatchTheKnownCurve)
{
    const CurveCase& c = GetParam();
    float curve[cDRR_HDCurve::kEntries];
    // A static call that needs no device or texture, so the numbers are checked here apart from
    // the way they are stored.
    cDRR_HDCurve::fillLevelFunction(c.start, c.end, curve);

    for (const Entry& e : c.entries)
        EXPECT_NEAR(curve[e.index], e.value, e.tolerance) << "entry " << e.index;
    for (const auto& [from, to] : c.zeros)
        for (int i = from; i <= to; ++i)
            EXPECT_EQ(curve[i], 0.0f) << "entry " << i;
    for (const auto& [from, to] : c.ones)
        for (int i = from; i <= to; ++i)
            EXPECT_EQ(curve[i], 1.0f) << "entry " << i;
    // Neighbours may be equal, because the curve is flat outside its ends, but no entry may be
    // lower than the one before. A NaN anywhere would fail this too, since it compares false with
    // both neighbours.
    for (int i = 1; i < cDRR_HDCurve::kEntries; ++i)
        ASSERT_LE(curve[i - 1], curve[i]) << "the curve falls at entry " << i;
}

// Sloped entries fit 0.5 + 0.5 * sin(pi * (t - 0.5)) with t = (i - start) / (end - start). For 5
// to 250, entry 6 has t = 1/245, about 0.0000411, and entry 127 has t = 122/245, about 0.4968.
// When start is not below end, the step follows end alone: 200 to 100 gives 0 through entry 100
// and 1 from 101. INT_MIN to INT_MAX spans 4294967295, which an int cannot hold, so the width
// needs a wider type.
INSTANTIATE_TEST_SUITE_P(
    Curves, FilmCurveValues,
    testing::Values(
        CurveCase{"Defaults", 5, 250,
                  {{6, 0.0000411f, 0.0000005f}, {127, 0.4968f, 0.00005f}, {128, 0.5032f, 0.00005f},
                   {249, 0.99996f, 0.000005f}},
                  {{0, 5}}, {{250, 255}}},
        CurveCase{"WholeTable", 0, 255, {{0, 0.0f, 0.0f}, {255, 1.0f, 0.0f}}, {}, {}},
        // Midway at t = 0.5 the sine is exactly 0, so the entry is exactly one half.
        CurveCase{"Midway", 0, 254, {{127, 0.5f, 0.0f}}, {{0, 0}}, {{254, 255}}},
        CurveCase{"StartAboveEndIsAHardStep", 200, 100, {}, {{0, 100}}, {{101, 255}}},
        CurveCase{"StartEqualsEnd", 0, 0, {}, {{0, 0}}, {{1, 255}}},
        CurveCase{"StartEqualsEndInside", 80, 80, {}, {{0, 80}}, {{81, 255}}},
        CurveCase{"EndsOutsideTheTable", -100, 400, {{150, 0.5f, 0.0f}}, {}, {}},
        CurveCase{"AllBelowStart", 300, 400, {}, {{0, 255}}, {}},
        CurveCase{"AllAboveEnd", -20, -10, {}, {}, {{0, 255}}},
        CurveCase{"ExtremeEnds", INT_MIN, INT_MAX, {{0, 0.5f, 0.0001f}}, {}, {}}),
    [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

class FilmCurveTexture : public kxdata::DeviceTest {};

TEST_F(FilmCurveTexture, HoldsTheCurveIn256FloatTexels)
{
    cDRR_HDCurve curve(m_device);
    curve.createLevelFunctionTexture();
    ASSERT_NE(curve.m_LvlFuncTexture, nullptr);
    D3DSURFACE_DESC desc{};
    curve.m_LvlFuncTexture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Format, D3DFMT_R32F);
    // Direct3D 9 lets a texture in the default pool be locked only if it is dynamic, and buildLUT
    // fills this one through a lock.
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    // Both curves go into the same texture, so the second build must overwrite every texel the
    // first one left. The floats are compared exactly, as R32F keeps them unrounded.
    for (const auto& [start, end] : {std::pair{5, 250}, std::pair{200, 100}}) {
        curve.buildLUT(start, end);
        float expected[cDRR_HDCurve::kEntries];
        cDRR_HDCurve::fillLevelFunction(start, end, expected);
        EXPECT_EQ(kxdata::readFloatTexture(curve.m_LvlFuncTexture), std::vector<float>(expected, expected + 256));
    }
}

TEST_F(FilmCurveTexture, FailedCreationThrows666)
{
    cDRR_HDCurve curve(m_device);
    kxgpu::ScopedFault fault(kxgpu::FaultKind::TextureCreation, 1, E_OUTOFMEMORY);
    const auto e = kxdata::thrownBy([&] { curve.createLevelFunctionTexture(); });
    ASSERT_TRUE(e) << "no exception";
    kxdata::expectThrowSite(*e, L"src\\cDRR_HDCurve", 67, 666, L"Failed to D3DXCreateTexture (m_LvlFuncTexture)",
                            L"cDRR_HDCurve::createLevelFunctionTexture(void)");
    EXPECT_EQ(e->m_result, E_OUTOFMEMORY);
    // A failed creation must leave the pointer null as well as throw.
    EXPECT_EQ(curve.m_LvlFuncTexture, nullptr);
}

TEST_F(FilmCurveTexture, FailedLockThrows666)
{
    cDRR_HDCurve curve(m_device);
    curve.createLevelFunctionTexture();
    // The fault is set after the texture exists, so the lock inside buildLUT is what fails.
    kxgpu::ScopedFault fault(kxgpu::FaultKind::Lock, 1, D3DERR_INVALIDCALL);
    const auto e = kxdata::thrownBy([&] { curve.buildLUT(5, 250); });
    ASSERT_TRUE(e) << "no exception";
    kxdata::expectThrowSite(*e, L"src\\cDRR_HDCurve", 111, 666, L"Failed to m_LvlFuncTexture->LockRect!",
                            L"cDRR_HDCurve::buildLUT(void)");
    EXPECT_EQ(e->m_result, D3DERR_INVALIDCALL);
}

}  // namespace
