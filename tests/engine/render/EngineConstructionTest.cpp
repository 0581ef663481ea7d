// The engine's construction, its render targets and its effect: the record as init leaves it,
// the resolution codes, every creation failure with its exception texts and the state it leaves,
// and destroy on whole and partly built engines.
#include "EngineFixture.h"

#include "engine/cDRR_HDCurve.h"
#include "engine/cDRR_LUT_ILS.h"
#include "engine/cDRR_ProxyGeometry.h"
#include "engine/cDRR_VDS.h"
#include "gpu/FaultPlan.h"

using kxgpu::FaultKind;
using kxgpu::ScopedFault;

namespace kxengine {
namespace {

using ConstructionTest = EngineTest;

// createEngine does nothing beyond calling the constructor, so these are the values a caller meets
// before any setter or loadVolume runs. A loaded test engine no longer shows several of them,
// because applySetup overwrites the intensity, the passes, the accumulation mode and the
// collimator.
TEST_F(ConstructionTest, InitLeavesTheRecordAtItsInitialValues) {
    EnginePtr engine = createEngine(8);
    EXPECT_EQ(engine->m_pDevice, m_device);
    EXPECT_FLOAT_EQ(engine->m_intensity, 250.0f);
    EXPECT_EQ(engine->m_passes, 10);
    EXPECT_EQ(engine->m_fov, 20);
    EXPECT_FALSE(engine->m_earlyRayTermination);
    EXPECT_FALSE(engine->m_applyFilmCurve);
    EXPECT_EQ(engine->m_accumulationMode, 1);
    EXPECT_EQ(engine->m_collimatorShape, 0);
    EXPECT_EQ(engine->m_collimatorScale, D3DXVECTOR3(0.1f, 0.1f, 0.0f));
    EXPECT_EQ(engine->m_collimatorTranslation, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(engine->m_volumeOrientation, D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(engine->m_pOutputTexture, nullptr);

    D3DXMATRIX ortho;
    // Width and height 1 with depth 0 to 1 scale x and y by 2 and leave z as it is, so a unit
    // square centred on the origin fills the target: x = 0.5 lands on the clip edge 1.
    D3DXMatrixOrthoLH(&ortho, 1.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(engine->m_matOrtho, ortho);

    // ASSERT stops the test at a null pointer, because the lines after this block read through
    // three of these objects.
    ASSERT_NE(engine->m_pFilmQuad, nullptr);
    ASSERT_NE(engine->m_pVolumeBox, nullptr);
    ASSERT_NE(engine->m_pCollimator, nullptr);
    ASSERT_NE(engine->m_pILS, nullptr);
    ASSERT_NE(engine->m_pVDS, nullptr);
    ASSERT_NE(engine->m_pHDCurve, nullptr);
    EXPECT_EQ(engine->m_pILS->m_dimension, 64);
    EXPECT_NE(engine->m_pILS->m_Texture, nullptr);
    EXPECT_NE(engine->m_pHDCurve->m_LvlFuncTexture, nullptr);
    // The volume object exists from the start, but its texture arrives with loadVolume.
    // readUploadedVolume reads through that texture, so it needs an engine that has loaded a body
    // part.
    EXPECT_EQ(engine->m_pVDS->m_pVolume, nullptr);
    EXPECT_EQ(engine->m_pVDS->m_low, 0);
    EXPECT_EQ(engine->m_pVDS->m_high, 4096);
    EXPECT_NE(engine->m_pEffect, nullptr);
    EXPECT_NE(engine->m_hTechnique, nullptr);
}

// A resolution code as given to the constructor, and the target side in pixels it must lead to.
struct ResolutionCase {
    int code;
    int side;
};

class ResolutionTest : public EngineTest, public testing::WithParamInterface<ResolutionCase> {};

// Goes through the whole constructor, so it checks the size in the engine's own fields, in the
// textures and in the render-to-surface helpers, which could disagree with one another.
TEST_P(ResolutionTest, CodeGivesTheSideOfAllFourTargets) {
    EnginePtr engine = createEngine(GetParam().code);
    // Direct3D descriptions hold unsigned sizes; converting once keeps the comparisons below free
    // of mixed signedness.
    const UINT side = static_cast<UINT>(GetParam().side);
    EXPECT_EQ(engine->m_targetWidth, GetParam().side);
    EXPECT_EQ(engine->m_targetHeight, GetParam().side);
    EXPECT_FLOAT_EQ(engine->m_windowSize, static_cast<float>(GetParam().side));
    struct Target {
        IDirect3DTexture9* texture;
        ID3DXRenderToSurface* renderToSurface;
        D3DFORMAT format;
    };
    // The accumulation target holds floats, so that many faint passes sum exactly.
    const Target targets[] = {{engine->m_pDynamicTexture, engine->m_pRenderToSurface, D3DFMT_A32B32G32R32F},
                              {engine->m_pDynamicTexture2, engine->m_pRenderToSurface2, D3DFMT_A32B32G32R32F},
                              {engine->m_pDynamicTexture3, engine->m_pRenderToSurface3, D3DFMT_A32B32G32R32F},
                              {engine->m_pDynamicTexture4, engine->m_pRenderToSurface4, D3DFMT_A8R8G8B8}};
    for (const Target& target : targets) {
        ASSERT_NE(target.texture, nullptr);
        // One level means no mip chain; a full chain for a side of 256 would have 9 levels.
        // Reading back level 0 therefore reads the whole texture.
        EXPECT_EQ(target.texture->GetLevelCount(), 1u);
        D3DSURFACE_DESC desc{};
        target.texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, side);
        EXPECT_EQ(desc.Height, side);
        EXPECT_EQ(desc.Format, target.format);
        // The helper carries a size and format of its own, apart from the texture's. They have to
        // match for the helper to render into that texture's surface.
        D3DXRTS_DESC rts{};
        target.renderToSurface->GetDesc(&rts);
        EXPECT_EQ(rts.Width, side);
        EXPECT_EQ(rts.Format, target.format);
        EXPECT_TRUE(rts.DepthStencil);
        EXPECT_EQ(rts.DepthStencilFormat, D3DFMT_D16);
    }
}

// Codes 11 and -3 lie outside the known ones and must still build a working engine, with the
// fallback side of 256.
INSTANTIATE_TEST_SUITE_P(Codes, ResolutionTest,
                         testing::Values(ResolutionCase{8, 256}, ResolutionCase{9, 512}, ResolutionCase{10, 1024},
                                         ResolutionCase{11, 256}, ResolutionCase{-3, 256}));

// The mapping is a static function, so no device or engine is needed. Code 8 stands among the
// unknown codes because it gives the same 256 as the fallback.
TEST(ResolutionCodes, AnyOtherCodeGives256) {
    for (int code : {0, 7, 8, 11, -1, 1000}) EXPECT_EQ(cDRR_Engine::targetSideForCode(code), 256) << code;
    EXPECT_EQ(cDRR_Engine::targetSideForCode(9), 512);
    EXPECT_EQ(cDRR_Engine::targetSideForCode(10), 1024);
}

// One armed fault: which call of its kind fails, and what the exception must carry. For the
// render targets the nth call is the nth target's (1 = entry, 4 = film).
struct ArmedFailure {
    FaultKind kind;
    // Counts from 1 among calls of the same kind made while the fault is armed; calls of other
    // kinds do not advance it.
    unsigned nth;
    // Compared with the line number the exception carries, so it has to follow the engine's throw
    // site and not this table.
    int line;
    int code;
    const wchar_t* message;
    // Compared character by character. Where a row has a single space, that space is the expected
    // text, and an empty string would fail.
    const wchar_t* detail;
};

class TargetFailureTest : public EngineTest, public testing::WithParamInterface<ArmedFailure> {};

// Starts from a complete engine and calls createRenderTargets again with one step failing. All
// four targets existed before, so a null member afterwards also shows that the old objects were
// let go before the new ones were made.
TEST_P(TargetFailureTest, ThrowsTheStepsTextsAndKeepsWhatWasMade) {
    const ArmedFailure& failure = GetParam();
    EnginePtr engine = createEngine(8);
    // The engine was built at 256, so asking for 512 lets the size checks below tell a new value
    // from one left by the constructor.
    engine->m_resolutionCode = 9;
    const HRESULT armed = D3DERR_NOTAVAILABLE;
    {
        // The inner block ends the fault's lifetime before the member checks and destroy run.
        ScopedFault fault(failure.kind, failure.nth, armed);
        try {
            engine->createRenderTargets();
            FAIL() << "no exception";
        } catch (const cDRR_Exception& e) {
            expectEngineError(e, failure.line, failure.code, armed, failure.message, failure.detail);
        }
    }
    // The size is expected to be new even when the very first texture fails, so it must be set
    // before any object is created.
    EXPECT_EQ(engine->m_targetWidth, 512);
    EXPECT_EQ(engine->m_targetHeight, 512);
    EXPECT_FLOAT_EQ(engine->m_windowSize, 512.0f);

    // Steps in order: texture, surface, description, render-to-surface. The failing target keeps
    // the objects of the steps before its failing one; the description creates no object.
    const int failingTarget = static_cast<int>(failure.nth) - 1;
    // Counts the failing target's surviving objects. Description and render-to-surface failures
    // both give 2, as the texture and its surface exist by then.
    const int objectsMade = failure.kind == FaultKind::TextureCreation ? 0
                            : failure.kind == FaultKind::SurfaceLevel  ? 1
                                                                       : 2;
    // Columns follow the order of creation, which lets the loop compare a column index with
    // objectsMade. Reordering them would break the expectation.
    const void* members[4][3] = {
        {engine->m_pDynamicTexture, engine->m_pTextureSurface, engine->m_pRenderToSurface},
        {engine->m_pDynamicTexture2, engine->m_pTextureSurface2, engine->m_pRenderToSurface2},
        {engine->m_pDynamicTexture3, engine->m_pTextureSurface3, engine->m_pRenderToSurface3},
        {engine->m_pDynamicTexture4, engine->m_pTextureSurface4, engine->m_pRenderToSurface4}};
    for (int target = 0; target < 4; ++target) {
        for (int member = 0; member < 3; ++member) {
            // For example, SurfaceLevel with nth 2 gives failingTarget 1 and objectsMade 1: target
            // 0 has all three objects, target 1 has its texture alone, and targets 2 and 3 have
            // none.
            const bool expected = target < failingTarget || (target == failingTarget && member < objectsMade);
            EXPECT_EQ(members[target][member] != nullptr, expected) << "target " << target << " member " << member;
        }
    }

    // destroy takes a partly built family as well.
    engine->destroy();
    // Samples the first object of the family and the last; the full list is checked in
    // DestroyEmptiesEverythingAndMayRunAgain. The EnginePtr then runs destroy a second time when
    // it goes out of scope.
    EXPECT_EQ(engine->m_pDynamicTexture, nullptr);
    EXPECT_EQ(engine->m_pRenderToSurface4, nullptr);
}

// Four steps for each of four targets, in creation order. The codes rise by 10 from row to row,
// except that 10130 is absent between the third target and the fourth.
INSTANTIATE_TEST_SUITE_P(
    Steps, TargetFailureTest,
    testing::Values(
        ArmedFailure{FaultKind::TextureCreation, 1, 489, 10010, L"D3DXCreateTexture", L"m_pDynamicTexture"},
        ArmedFailure{FaultKind::SurfaceLevel, 1, 497, 10020, L"m_pDynamicTexture->GetSurfaceLevel", L"m_pTextureSurface"},
        ArmedFailure{FaultKind::Description, 1, 503, 10030, L"IDirect3DTexture9::GetDesc();", L"m_pTextureSurface"},
        ArmedFailure{FaultKind::RenderToSurfaceCreation, 1, 517, 10040, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface"},
        ArmedFailure{FaultKind::TextureCreation, 2, 546, 10050, L"D3DXCreateTexture", L" "},
        ArmedFailure{FaultKind::SurfaceLevel, 2, 554, 10060, L"m_pDynamicTexture2->GetSurfaceLevel( 0, &m_pTextureSurface2 )", L" "},
        ArmedFailure{FaultKind::Description, 2, 560, 10070, L"m_pTextureSurface2->GetDesc( &desc )", L" "},
        ArmedFailure{FaultKind::RenderToSurfaceCreation, 2, 574, 10080, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface2"},
        ArmedFailure{FaultKind::TextureCreation, 3, 605, 10090, L"D3DXCreateTexture", L"m_pDynamicTexture3"},
        ArmedFailure{FaultKind::SurfaceLevel, 3, 613, 10100, L"m_pDynamicTexture3->GetSurfaceLevel( 0, &m_pTextureSurface3 )", L" "},
        ArmedFailure{FaultKind::Description, 3, 619, 10110, L"m_pTextureSurface3->GetDesc( &desc )", L" "},
        ArmedFailure{FaultKind::RenderToSurfaceCreation, 3, 633, 10120, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface3"},
        ArmedFailure{FaultKind::TextureCreation, 4, 659, 10140, L"D3DXCreateTexture", L"m_pDynamicTexture4"},
        ArmedFailure{FaultKind::SurfaceLevel, 4, 666, 10150, L"m_pDynamicTexture4->GetSurfaceLevel( 0, &m_pTextureSurface4 )", L" "},
        ArmedFailure{FaultKind::Description, 4, 671, 10160, L"m_pTextureSurface4->GetDesc( &desc )", L" "},
        ArmedFailure{FaultKind::RenderToSurfaceCreation, 4, 684, 10170, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface4"}));

// Faults during construction leave through the constructor's catch-all, which releases what init
// had built; under the sanitizer build a leak or a double release would show here.

class ConstructionFailureTest : public EngineTest, public testing::WithParamInterface<ArmedFailure> {};

TEST_P(ConstructionFailureTest, ConstructorThrowsTheFailureOn) {
    const ArmedFailure& failure = GetParam();
    // Armed before the constructor starts, so nth counts the textures init makes for its
    // sub-objects too. In TargetFailureTest those already exist, and the count starts at the entry
    // target.
    ScopedFault fault(failure.kind, failure.nth, E_FAIL);
    try {
        // When the constructor throws, no EnginePtr comes into being and EngineDeleter never runs.
        // Whatever was built has to be released inside the constructor.
        createEngine(8);
        FAIL() << "no exception";
    } catch (const cDRR_Exception& e) {
        expectEngineError(e, failure.line, failure.code, E_FAIL, failure.message, failure.detail);
    }
}

// Before the targets, init creates two textures of its own: the ray-step table's and the film
// curve's. So the third texture is the entry target's, the first float render target.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConstructionFailureTest,
    testing::Values(
        ArmedFailure{FaultKind::EffectLoad, 1, 716, 10230, L"Failed to D3DXCreateEffectFromFile!", L"ray_04.fxo"},
        ArmedFailure{FaultKind::TechniqueSearch, 1, 722, 10240, L"Failed to FindNextValidTechnique!", L" "},
        ArmedFailure{FaultKind::TextureCreation, 3, 489, 10010, L"D3DXCreateTexture", L"m_pDynamicTexture"},
        ArmedFailure{FaultKind::RenderToSurfaceCreation, 2, 574, 10080, L"D3DXCreateRenderToSurface",
                            L"m_pRenderToSurface2"}));

// The sub-objects' own failures pass the constructor unchanged: the first texture is the
// ray-step table's, the second the film curve's.
TEST_F(ConstructionTest, SubObjectFailuresPassThroughTheConstructor) {
    // Code 10020 is also the engine's own code for a failed surface level, so the code alone does
    // not tell which class threw. The 1u and 2u make the pairs hold the unsigned type that nth
    // has.
    for (const auto& [nth, code] : {std::pair{1u, 10020}, std::pair{2u, 666}}) {
        ScopedFault fault(FaultKind::TextureCreation, nth, E_OUTOFMEMORY);
        try {
            createEngine(8);
            // ADD_FAILURE records the miss and carries on, so the second texture is still tried;
            // FAIL would leave the test here.
            ADD_FAILURE() << "no exception for texture " << nth;
        } catch (const cDRR_Exception& e) {
            EXPECT_EQ(e.m_code, code);
            EXPECT_EQ(e.m_result, E_OUTOFMEMORY);
        }
    }
}

// The armed fault works as a probe: it can throw only if a texture is really requested. A shortcut
// that kept the old targets for an unchanged code would throw nothing and fail the test.
TEST_F(ConstructionTest, RecreatingWithAnUnchangedCodeCreatesAnew) {
    EnginePtr engine = createEngine(8);
    ScopedFault fault(FaultKind::TextureCreation, 1, E_OUTOFMEMORY);
    EXPECT_THROW(engine->createRenderTargets(), cDRR_Exception);
}

TEST_F(ConstructionTest, DestroyEmptiesEverythingAndMayRunAgain) {
    EnginePtr engine = createEngine(8);
    engine->destroy();
    EXPECT_EQ(engine->m_pEffect, nullptr);
    EXPECT_EQ(engine->m_pFilmQuad, nullptr);
    EXPECT_EQ(engine->m_pVolumeBox, nullptr);
    EXPECT_EQ(engine->m_pCollimator, nullptr);
    EXPECT_EQ(engine->m_pILS, nullptr);
    EXPECT_EQ(engine->m_pVDS, nullptr);
    EXPECT_EQ(engine->m_pHDCurve, nullptr);
    // The twelve members have three different interface types; casting them to void* lets one list
    // hold them all.
    for (void* member : {static_cast<void*>(engine->m_pRenderToSurface), static_cast<void*>(engine->m_pDynamicTexture),
                         static_cast<void*>(engine->m_pTextureSurface), static_cast<void*>(engine->m_pRenderToSurface2),
                         static_cast<void*>(engine->m_pDynamicTexture2), static_cast<void*>(engine->m_pTextureSurface2),
                         static_cast<void*>(engine->m_pRenderToSurface3), static_cast<void*>(engine->m_pDynamicTexture3),
                         static_cast<void*>(engine->m_pTextureSurface3), static_cast<void*>(engine->m_pRenderToSurface4),
                         static_cast<void*>(engine->m_pDynamicTexture4), static_cast<void*>(engine->m_pTextureSurface4)})
        EXPECT_EQ(member, nullptr);
    // With every pointer already null there must be nothing left to release. The deleter makes a
    // third call when the test ends.
    engine->destroy();
}

struct EffectPathCase {
    const wchar_t* executable;
    const wchar_t* effect;
};

// Works on the text of the path alone, so neither the folders nor the effect file need to exist.
TEST(EffectPath, EffectLiesInTheExecutablesFolder) {
    const EffectPathCase cases[] = {
        {L"/opt/kestrelix/bin/kestrelix", L"/opt/kestrelix/bin/ray_04.fxo"},
        {L"/kestrelix", L"/ray_04.fxo"},
        {L"kestrelix", L"ray_04.fxo"},  // no separator: the working folder
        {L"", L"ray_04.fxo"},
        // A path cut inside its last folder's name names that shorter folder's parent.
        {L"/very/long/folder/na", L"/very/long/folder/ray_04.fxo"},
    };
    // Everything up to and including the last separator is kept and the effect's name is appended:
    // "/kestrelix" keeps "/" and gives "/ray_04.fxo".
    for (const EffectPathCase& c : cases) EXPECT_EQ(cDRR_Engine::effectPathBeside(c.executable), c.effect) << c.executable;
}

}  // namespace
}  // namespace kxengine
