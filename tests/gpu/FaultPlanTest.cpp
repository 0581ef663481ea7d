// The test seams: each fault kind makes the chosen call of its kind fail with the chosen result,
// and the counters see the draws, passes, scenes and clears of a render.
#include "GpuFixture.h"

#include <functional>

namespace gputest {
namespace {

using kxgpu::FaultKind;

// Arms a fault for one kind of graphics call, makes that call and compares its result; a last test
// counts the work of a few small scenes. The fixture keeps an effect file, a render-target texture
// and a loaded effect ready, and a table pairs fault kinds with a call that sets them off, so one
// loop can drive them alike. Faults and counters are reached through free functions rather than
// the fixture, and GpuTest::TearDown clears them between tests. A fault must be armed after the
// fixture's own setup, which makes calls of the same kinds.
class FaultPlan : public GpuTest {
protected:
    void SetUp() override {
        // The base comes first: it makes the device and the folder that the lines below use.
        GpuTest::SetUp();
        m_effectPath = writeEffect(kTestEffectSource);
        ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    m_texture.out()),
                  S_OK);
        ASSERT_EQ(D3DXCreateEffectFromFileW(m_device, FromUtf8(m_effectPath.string()).c_str(), nullptr, nullptr, 0,
                                            nullptr, m_effect.out(), nullptr),
                  S_OK);
    }
    void TearDown() override {
        // The objects have to go before the base's TearDown, which expects its own reference to
        // the device to be the last one.
        m_texture.reset();
        m_effect.reset();
        GpuTest::TearDown();
    }

    // Kept as a path as well as a loaded effect, because the "effect load" case opens the file
    // anew on each call.
    std::filesystem::path m_effectPath;
    Held<IDirect3DTexture9> m_texture;
    Held<ID3DXEffect> m_effect;
};

// One way to provoke a fault kind. All calls share one signature so that the tests can loop over
// them; a lambda leaves the arguments it does not need unnamed.
struct FaultCase {
    const char* name;
    FaultKind kind;
    std::function<HRESULT(IDirect3DDevice9*, IDirect3DTexture9*, ID3DXEffect*, const std::wstring&)> call;
};

// Each call releases what it made, so it can be made again and again.
template <class T, class Create>
HRESULT created(Create create) {
    // Starts as null, so a creation that fails without storing an object leaves nothing to
    // release. T must be named by the caller, as it cannot be deduced from the lambda.
    T* object = nullptr;
    const HRESULT result = create(&object);
    if (object) object->Release();
    return result;
}

// The order matters: KindsAreCountedApartAndClearingDisarms picks entries by index, 0 for texture,
// 1 for volume and 5 for lock. Add new cases at the end or adjust those indices.
const FaultCase kFaultCases[] = {
    {"texture", FaultKind::TextureCreation,
     [](IDirect3DDevice9* d, IDirect3DTexture9*, ID3DXEffect*, const std::wstring&) {
         return created<IDirect3DTexture9>([&](IDirect3DTexture9** t) { return D3DXCreateTexture(d, 4, 4, 1, 0, D3DFMT_R32F, D3DPOOL_DEFAULT, t); });
     }},
    {"volume", FaultKind::VolumeCreation,
     [](IDirect3DDevice9* d, IDirect3DTexture9*, ID3DXEffect*, const std::wstring&) {
         return created<IDirect3DVolumeTexture9>([&](IDirect3DVolumeTexture9** v) { return D3DXCreateVolumeTexture(d, 4, 4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, v); });
     }},
    {"render to surface", FaultKind::RenderToSurfaceCreation,
     [](IDirect3DDevice9* d, IDirect3DTexture9*, ID3DXEffect*, const std::wstring&) {
         return created<ID3DXRenderToSurface>([&](ID3DXRenderToSurface** r) { return D3DXCreateRenderToSurface(d, 2, 2, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, r); });
     }},
    {"surface level", FaultKind::SurfaceLevel,
     [](IDirect3DDevice9*, IDirect3DTexture9* t, ID3DXEffect*, const std::wstring&) {
         return created<IDirect3DSurface9>([&](IDirect3DSurface9** s) { return t->GetSurfaceLevel(0, s); });
     }},
    {"description", FaultKind::Description,
     [](IDirect3DDevice9*, IDirect3DTexture9* t, ID3DXEffect*, const std::wstring&) {
         D3DSURFACE_DESC desc{};
         return t->GetLevelDesc(0, &desc);
     }},
    {"lock", FaultKind::Lock,
     [](IDirect3DDevice9*, IDirect3DTexture9* t, ID3DXEffect*, const std::wstring&) {
         D3DLOCKED_RECT locked{};
         const HRESULT result = t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
         // Unlocks only after a lock that worked, so the next call finds the texture unlocked and
         // the injected failure is not followed by a stray unlock.
         if (SUCCEEDED(result)) t->UnlockRect(0);
         return result;
     }},
    {"effect load", FaultKind::EffectLoad,
     [](IDirect3DDevice9* d, IDirect3DTexture9*, ID3DXEffect*, const std::wstring& path) {
         return created<ID3DXEffect>([&](ID3DXEffect** e) { return D3DXCreateEffectFromFileW(d, path.c_str(), nullptr, nullptr, 0, nullptr, e, nullptr); });
     }},
    {"technique search", FaultKind::TechniqueSearch,
     [](IDirect3DDevice9*, IDirect3DTexture9*, ID3DXEffect* e, const std::wstring&) {
         D3DXHANDLE technique = nullptr;
         // A null start searches from the first technique. "broken" does not compile, so S_OK here
         // means the search went on to "main".
         return e->FindNextValidTechnique(nullptr, &technique);
     }},
    {"vertex buffer", FaultKind::VertexBufferCreation,
     [](IDirect3DDevice9* d, IDirect3DTexture9*, ID3DXEffect*, const std::wstring&) {
         // 96 bytes hold four vertices of six floats, 4 * 24, the size of one quad in this format.
         return created<IDirect3DVertexBuffer9>([&](IDirect3DVertexBuffer9** b) { return d->CreateVertexBuffer(96, 0, 0x10102, D3DPOOL_DEFAULT, b, nullptr); });
     }},
    {"index buffer", FaultKind::IndexBufferCreation,
     [](IDirect3DDevice9* d, IDirect3DTexture9*, ID3DXEffect*, const std::wstring&) {
         return created<IDirect3DIndexBuffer9>([&](IDirect3DIndexBuffer9** b) { return d->CreateIndexBuffer(24, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, b, nullptr); });
     }},
};

TEST_F(FaultPlan, EveryKindFailsExactlyItsChosenCallWithItsResult) {
    const std::wstring path = FromUtf8(m_effectPath.string());
    // Four different codes, handed out in turn by i++ % 4, show that the armed result itself comes
    // back and not one fixed error. The fifth case, "description", wraps round to E_OUTOFMEMORY.
    const HRESULT results[] = {E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3DERR_NOTAVAILABLE, E_FAIL};
    size_t i = 0;
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        const HRESULT chosen = results[i++ % 4];
        // A count of 2 lets the first call through and fails the second. The third succeeds again,
        // so a fault fires once and needs no clearing before the next case arms its own.
        kxgpu::armFault(c.kind, 2, chosen);
        EXPECT_EQ(c.call(m_device, m_texture.get(), m_effect.get(), path), S_OK);
        EXPECT_EQ(c.call(m_device, m_texture.get(), m_effect.get(), path), chosen);
        EXPECT_EQ(c.call(m_device, m_texture.get(), m_effect.get(), path), S_OK);  // spent
    }
}

// Two faults are armed together. The volume creation must not use up the texture fault's count of
// 1, so the texture creation after it still fails. The lock fault has not fired when clearFaults
// runs, which makes the successful lock at the end proof of the disarming.
TEST_F(FaultPlan, KindsAreCountedApartAndClearingDisarms) {
    kxgpu::armFault(FaultKind::TextureCreation, 1, E_OUTOFMEMORY);
    kxgpu::armFault(FaultKind::Lock, 1, D3DERR_INVALIDCALL);
    const std::wstring path = FromUtf8(m_effectPath.string());
    EXPECT_EQ(kFaultCases[1].call(m_device, m_texture.get(), m_effect.get(), path), S_OK);  // a volume: not a texture
    EXPECT_EQ(kFaultCases[0].call(m_device, m_texture.get(), m_effect.get(), path), E_OUTOFMEMORY);
    kxgpu::clearFaults();
    EXPECT_EQ(kFaultCases[5].call(m_device, m_texture.get(), m_effect.get(), path), S_OK);
}

TEST_F(FaultPlan, CountersSeeDrawsPassesScenesAndClears) {
    Target first, second;
    // Both targets are made before counting starts, so that only the scenes below can reach the
    // counters.
    makeTarget(&first, 2, 2, D3DFMT_A8R8G8B8);
    makeTarget(&second, 2, 2, D3DFMT_A8R8G8B8);
    // Passes 1 and 2 exist in "main" alone; "broken" has just pass 0.
    m_effect->SetTechnique("main");
    kxgpu::startCounting();
    // Two rounds on the first target give 2 scenes, 2 clears, 2 begins of pass 1 and 2 strip
    // draws.
    for (int scene = 0; scene < 2; ++scene) {
        first.renderToSurface->BeginScene(first.surface.get(), nullptr);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        inPass(m_effect.get(), 1, [&] { drawQuad(-1, -1, 1, 1); });
        first.renderToSurface->EndScene(0);
    }
    second.renderToSurface->BeginScene(second.surface.get(), nullptr);
    // Pass 2 is begun twice within one scene, adding 2 passes and 2 strips but a single scene for
    // the second target. The strip total becomes 2 + 2 = 4.
    inPass(m_effect.get(), 2, [&] { drawFilmQuad(0, 0, 0); });
    inPass(m_effect.get(), 2, [&] { drawQuad(-1, -1, 1, 1); });
    second.renderToSurface->EndScene(0);
    // A scene begun on the device itself has no render-to-surface target; it is looked up below
    // under a null surface.
    m_device->BeginScene();
    m_device->EndScene();
    kxgpu::stopCounting();
    first.renderToSurface->BeginScene(first.surface.get(), nullptr);  // not counted
    inPass(m_effect.get(), 1, [&] { drawQuad(-1, -1, 1, 1); });
    first.renderToSurface->EndScene(0);

    // Read after the uncounted scene on purpose: had stopCounting not worked, the first target
    // would show 3 scenes, pass 1 three begins and the strips 5.
    const kxgpu::RenderCounters& counters = kxgpu::renderCounters();
    EXPECT_EQ(counters.draws[D3DPT_TRIANGLESTRIP], 4u);
    EXPECT_EQ(counters.draws[D3DPT_TRIANGLELIST], 0u);
    EXPECT_EQ(counters.passesBegun[1], 2u);
    EXPECT_EQ(counters.passesBegun[2], 2u);
    EXPECT_EQ(counters.clears, 2u);
    EXPECT_EQ(kxgpu::scenesBegunOn(first.surface.get()), 2u);
    EXPECT_EQ(kxgpu::scenesBegunOn(second.surface.get()), 1u);
    EXPECT_EQ(kxgpu::scenesBegunOn(nullptr), 1u);
}

}  // namespace
}  // namespace gputest
