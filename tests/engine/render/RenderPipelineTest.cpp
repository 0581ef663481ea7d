// What one render does on the device, seen through the graphics layer's counters and states:
// passes and draws per stage for each accumulation mode and pass count, the film pass chosen by
// the film-curve flag, one scene per target, the states left behind, and a technique that
// cannot be selected.
#include "EngineFixture.h"

#include "gpu/FaultPlan.h"

namespace kxengine {
namespace {

// Checks how a render drives the device, not how the image looks, so a uniform box of 8 x 8 x 8
// voxels is enough. Each test loads its engine first and only then prepares counters, states or
// the technique, which keeps the loading out of what is measured. After render() the tests read
// back the counters, the engine's own fields or the device's states.
class PipelineTest : public EngineTest {
protected:
    EnginePtr loadedEngine(const kxref::Setup& setup) {
        const std::wstring stem = writeBodyPart("box", 8, 8, 8, [](int, int, int) { return std::uint8_t{128}; }, kUnitBox);
        return createLoadedEngine(stem, setup);
    }
};

// The first three fields are the input; the last three are the expected counts of passes 2, 3 and
// 6, in that order.
struct MarchCase {
    int mode;
    int passes;
    bool earlyTermination;
    unsigned sumPasses, terminationPasses, maximumPasses;
};

class MarchPassTest : public PipelineTest, public testing::WithParamInterface<MarchCase> {};

TEST_P(MarchPassTest, RunsTheMarchAndTerminationPassesOfItsMode) {
    const MarchCase& c = GetParam();
    kxref::Setup setup;
    setup.accumulationMode = c.mode;
    setup.passes = c.passes;
    EnginePtr engine = loadedEngine(setup);
    engine->m_earlyRayTermination = c.earlyTermination;

    kxgpu::startCounting();
    IDirect3DTexture9* film = engine->render();
    kxgpu::stopCounting();
    const kxgpu::RenderCounters& counters = kxgpu::renderCounters();

    EXPECT_EQ(film, engine->m_pDynamicTexture4);
    EXPECT_EQ(engine->m_pOutputTexture, engine->m_pDynamicTexture4);
    EXPECT_EQ(counters.passesBegun[0], 1u);
    EXPECT_EQ(counters.passesBegun[1], 1u);
    EXPECT_EQ(counters.passesBegun[2], c.sumPasses);
    EXPECT_EQ(counters.passesBegun[3], c.terminationPasses);
    EXPECT_EQ(counters.passesBegun[4], 1u);
    EXPECT_EQ(counters.passesBegun[5], 0u);
    EXPECT_EQ(counters.passesBegun[6], c.maximumPasses);
    EXPECT_EQ(counters.draws[D3DPT_TRIANGLESTRIP], 12u);  // two boxes of six strips
    // Each sum, maximum and termination pass draws one fan: 25 sum and 24 termination passes give
    // 49.
    EXPECT_EQ(counters.draws[D3DPT_TRIANGLEFAN], c.sumPasses + c.maximumPasses + c.terminationPasses);
    EXPECT_EQ(counters.draws[D3DPT_TRIANGLELIST], 1u);  // the film quad
    EXPECT_EQ(counters.clears, 4u);
    // One scene per target holds even for 25 march passes, so passes that share a target must also
    // share its scene.
    for (IDirect3DSurface9* target : {engine->m_pTextureSurface, engine->m_pTextureSurface2,
                                      engine->m_pTextureSurface3, engine->m_pTextureSurface4})
        EXPECT_EQ(kxgpu::scenesBegunOn(target), 1u);

    if (c.passes > 0 && (c.mode == 0 || c.mode == 2)) {
        const float segment = 1.7321f / static_cast<float>(c.passes);
        float start = 0.0f;
        // Added up pass by pass because EXPECT_EQ compares floats exactly, and 25 rounded
        // additions need not equal 25 times the segment (about 0.0693).
        for (int i = 0; i < c.passes; ++i) start += segment;
        EXPECT_EQ(engine->m_rayStart, start);
        EXPECT_EQ(engine->m_rayDelta, segment / (c.mode == 2 ? 8.0f : 12.0f));
    }
    EXPECT_EQ(engine->m_renderIntensity, engine->m_intensity);
}

// With early termination on, one termination pass fewer than march passes is expected, 24 for 25
// and none for 1; with it off, or with nothing marched, there are none.
INSTANTIATE_TEST_SUITE_P(Modes, MarchPassTest,
                         testing::Values(MarchCase{0, 25, true, 25, 24, 0}, MarchCase{2, 25, true, 0, 24, 25},
                                         MarchCase{0, 10, false, 10, 0, 0}, MarchCase{0, 1, true, 1, 0, 0},
                                         MarchCase{0, 0, true, 0, 0, 0}, MarchCase{2, 0, false, 0, 0, 0},
                                         // An unknown mode marches nothing; the film still maps the clear.
                                         MarchCase{1, 10, true, 0, 0, 0}));

TEST_F(PipelineTest, FilmCurveFlagChoosesTheFilmPass) {
    kxref::Setup setup;
    setup.applyFilmCurve = true;
    EnginePtr engine = loadedEngine(setup);
    kxgpu::startCounting();
    engine->render();
    EXPECT_EQ(kxgpu::renderCounters().passesBegun[5], 1u);
    EXPECT_EQ(kxgpu::renderCounters().passesBegun[4], 0u);
}

TEST_F(PipelineTest, RenderLeavesTheDeviceInItsKnownState) {
    EnginePtr engine = loadedEngine(kxref::Setup{});
    // Whatever the application had set before, a texture on every stage the render empties too.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    IDirect3DTexture9* before = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &before), S_OK);
    // The device takes its own reference for each stage, so the local one can be released right
    // after this while the texture stays bound.
    for (DWORD stage = 0; stage <= 4; ++stage) m_device->SetTexture(stage, before);
    before->Release();
    engine->render();

    // Blending and culling were set above to values that differ from these, so a render that left
    // either alone would fail here.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } expected[] = {{D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_ZWRITEENABLE, FALSE},
                    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_ALPHABLENDENABLE, FALSE},
                    {D3DRS_ALPHATESTENABLE, FALSE},       {D3DRS_SRCBLEND, D3DBLEND_ONE},
                    {D3DRS_DESTBLEND, D3DBLEND_ONE},      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                    {D3DRS_CULLMODE, D3DCULL_CCW}};
    for (const auto& e : expected) {
        DWORD value = 0;
        m_device->GetRenderState(e.state, &value);
        EXPECT_EQ(value, e.value) << "state " << e.state;
    }
    for (DWORD stage = 0; stage <= 4; ++stage) {
        IDirect3DBaseTexture9* bound = nullptr;
        m_device->GetTexture(stage, &bound);
        EXPECT_EQ(bound, nullptr) << "stage " << stage;
        // GetTexture adds a reference, which has to be given back even when the expectation above
        // has failed.
        if (bound) bound->Release();
    }
}

TEST_F(PipelineTest, TechniqueThatCannotBeSelectedReturnsThePreviousImage) {
    EnginePtr engine = loadedEngine(kxref::Setup{});
    const D3DXHANDLE valid = engine->m_hTechnique;
    // A D3DXHANDLE is a string pointer, so a name that matches no technique compiles and fails
    // only when it is selected. No film has been rendered yet, hence the null result.
    engine->m_hTechnique = "no such technique";
    EXPECT_EQ(engine->render(), nullptr);

    engine->m_hTechnique = valid;
    IDirect3DTexture9* film = engine->render();
    ASSERT_NE(film, nullptr);
    engine->m_hTechnique = "no such technique";
    kxgpu::startCounting();
    // After a good render the earlier film comes back instead of null. The zero counts below show
    // that render() gave up before it cleared a target or began its first pass.
    EXPECT_EQ(engine->render(), film);
    EXPECT_EQ(kxgpu::renderCounters().clears, 0u);
    EXPECT_EQ(kxgpu::renderCounters().passesBegun[0], 0u);
}

}  // namespace
}  // namespace kxengine
