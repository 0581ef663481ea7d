// Render states, winding, depth, row order and vertex formats, seen in what a draw leaves in a
// render target or the back buffer.
#include "GpuFixture.h"

namespace gputest {
namespace {

class DeviceStates : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        loadTestEffect(&m_effect);
    }
    void TearDown() override {
        // The effect goes before the base class's tear-down, the reverse of the order in SetUp.
        m_effect.reset();
        GpuTest::TearDown();
    }

    // Draws full-target quads of these colours (all channels) in one scene on `target`.
    void drawColours(Target& target, std::initializer_list<float> colours, D3DCOLOR clear = 0) {
        // A failed ASSERT here leaves just this helper: the failure is recorded, but the calling
        // test carries on and reads a target that was not drawn.
        ASSERT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), S_OK);
        // Each call starts from a fresh clear, so a test can call this twice on one target without
        // the first sum or maximum leaking into the second.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        for (float colour : colours) {
            const D3DXVECTOR4 value(colour, colour, colour, colour);
            m_effect->SetVector("uColour", &value);
            m_effect->SetFloat("uScale", 1.0f);
            // Each colour gets a pass of its own because parameters take effect when a pass
            // begins; one changed inside an open pass would wait for CommitChanges.
            inPass(m_effect.get(), 0, [&] { drawQuad(-1, -1, 1, 1); });
        }
        EXPECT_EQ(target.renderToSurface->EndScene(0), S_OK);
    }

    void beginCleared(Target& target) {
        ASSERT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), S_OK);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }

    // With both factors at one, ADD gives source plus destination and MAX the larger of the two,
    // channel by channel. The depth test is off so that overlapping quads all reach the blender.
    void setBlend(D3DBLENDOP op) {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_BLENDOP, op);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    Held<ID3DXEffect> m_effect;
};

TEST_F(DeviceStates, FloatTargetsAddAndTakeTheMaximumWithoutClamping) {
    Target target;
    makeTarget(&target, 4, 4, D3DFMT_A32B32G32R32F);
    setBlend(D3DBLENDOP_ADD);
    drawColours(target, {0.25f, 1.5f, 0.75f});
    // The clear leaves 0, then 0.25 + 1.5 + 0.75 = 2.5. A target that clamped after each draw
    // would stop at 1. Index 0 is the red of the first pixel.
    EXPECT_FLOAT_EQ(readFloats(target.surface.get())[0], 2.5f);

    setBlend(D3DBLENDOP_MAX);
    drawColours(target, {0.3f, 1.7f, 0.5f});
    const std::vector<float> maximum = readFloats(target.surface.get());
    EXPECT_FLOAT_EQ(maximum[0], 1.7f);
    // The last float is the alpha of the last pixel. All channels carry the same colour, so it
    // must match the first pixel's red and shows that alpha blends by the same operation.
    EXPECT_FLOAT_EQ(maximum.back(), 1.7f);
}

TEST_F(DeviceStates, ByteTargetsAddWithClampingAndTakeTheMaximum) {
    Target target;
    makeTarget(&target, 4, 4, D3DFMT_A8R8G8B8);
    setBlend(D3DBLENDOP_ADD);
    drawColours(target, {0.25f, 0.25f});
    // Index 2 is red, as bytes lie B, G, R, A. Each 0.25 is stored as about 64, so two make 128;
    // the tolerance of 1 allows for rounding at either step.
    EXPECT_NEAR(readBytes(target.surface.get())[2], 128, 1);
    drawColours(target, {0.75f, 0.75f});
    // 0.75 + 0.75 = 1.5 is held at 1, which is 255; a sum that wrapped round would give a smaller
    // byte.
    EXPECT_EQ(readBytes(target.surface.get())[2], 255);

    setBlend(D3DBLENDOP_MAX);
    drawColours(target, {0.2f, 0.6f, 0.4f});
    // The largest colour is drawn second of three, so neither the first nor the last draw alone
    // gives the answer: 0.6 * 255 = 153.
    EXPECT_NEAR(readBytes(target.surface.get())[2], 153, 1);
}

// The ray march's set-up: depth cleared to 0, function greater, writes by one pass stop the next.
TEST_F(DeviceStates, DepthGreaterPassesAgainstZeroAndStopsBehindWrittenDepth) {
    Target target;
    makeTarget(&target, 4, 4, D3DFMT_A32B32G32R32F);
    const D3DXVECTOR4 one(1, 1, 1, 1);
    m_effect->SetVector("uColour", &one);
    m_effect->SetFloat("uScale", 1.0f);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    // The second quad is stopped on the left just because the first one's 0.5 was stored. Without
    // depth writes 0.25 would still beat the cleared 0 there, and pixel 0 would end as 0.5.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    ASSERT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), S_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    inPass(m_effect.get(), 0, [&] {
        drawQuad(-1, -1, 0, 1, 0.5f);  // left half: passes against 0, writes 0.5
    });
    m_effect->SetFloat("uScale", 0.5f);
    inPass(m_effect.get(), 0, [&] {
        drawQuad(-1, -1, 1, 1, 0.25f);  // behind the left half, in front of the cleared right half
    });
    target.renderToSurface->EndScene(0);
    const std::vector<float> pixels = readFloats(target.surface.get());
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);       // row 0, column 0: the first quad only
    // Four floats to a pixel, so column 3 of row 0 starts at 3 * 4 = 12. Pass 0 multiplies uColour
    // by uScale, which makes this quad 1 * 0.5.
    EXPECT_FLOAT_EQ(pixels[3 * 4], 0.5f);   // row 0, column 3: the second quad
}

// Depth is 0..1 as in Direct3D: z 0.4 is in front of a depth of 0.5 and z 0.6 behind it.
TEST_F(DeviceStates, DepthRunsFromZeroToOne) {
    Target target;
    makeTarget(&target, 4, 4, D3DFMT_A32B32G32R32F);
    const D3DXVECTOR4 one(1, 1, 1, 1);
    m_effect->SetVector("uColour", &one);
    m_effect->SetFloat("uScale", 1.0f);
    ASSERT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), S_OK);
    // The test relies on the starting depth function, less or equal. If z were taken as running
    // from -1 to 1, 0.4 would land at 0.4 * 0.5 + 0.5 = 0.7, behind the cleared 0.5, and the left
    // half would stay empty.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    inPass(m_effect.get(), 0, [&] {
        drawQuad(-1, -1, 0, 1, 0.4f);
        drawQuad(0, -1, 1, 1, 0.6f);
    });
    target.renderToSurface->EndScene(0);
    const std::vector<float> pixels = readFloats(target.surface.get());
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);
    EXPECT_FLOAT_EQ(pixels[3 * 4], 0.0f);
}

// Clockwise on screen: bottom left, top left, bottom right (clip y up).
// Each covers the whole target.
constexpr std::array<float, 6> kClockwise{-1, -1, -1, 3, 3, -1};
// The same corners with the last two swapped, which reverses the winding. The long side runs from
// (-1, 3) to (3, -1) and so passes through (1, 1), which keeps the whole clip square inside the
// triangle.
constexpr std::array<float, 6> kCounterClockwise{-1, -1, 3, -1, -1, 3};

// A cull mode and which of the two windings must still be drawn under it.
struct CullCase {
    DWORD cullMode;
    bool clockwiseDrawn;
    bool counterClockwiseDrawn;
};

class Culling : public DeviceStates, public ::testing::WithParamInterface<CullCase> {
protected:
    // Whether the triangle covers the top-left pixel of the target or the back buffer.
    bool drawn(const std::array<float, 6>& triangle, bool onBackBuffer) {
        const D3DXVECTOR4 one(1, 1, 1, 1);
        m_effect->SetVector("uColour", &one);
        m_effect->SetFloat("uScale", 1.0f);
        m_device->SetRenderState(D3DRS_CULLMODE, GetParam().cullMode);
        // Both holders are declared outside the branch because the surface has to live until the
        // read at the end; just the one in use is filled.
        Target target;
        Held<IDirect3DSurface9> backBuffer;
        if (onBackBuffer) {
            m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out());
            m_device->BeginScene();
        } else {
            makeTarget(&target, 8, 8, D3DFMT_A8R8G8B8);
            target.renderToSurface->BeginScene(target.surface.get(), nullptr);
        }
        // Cleared to 0, so a culled triangle leaves 0 in the byte read below and a drawn one, with
        // all channels at 1, leaves 255.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        inPass(m_effect.get(), 0, [&] { drawTriangle(triangle); });
        // The scene must be closed on the object that opened it, the device or the target's
        // helper, and before the pixels are read.
        onBackBuffer ? m_device->EndScene() : target.renderToSurface->EndScene(0);
        return readBytes(onBackBuffer ? backBuffer.get() : target.surface.get())[0] == 255;
    }
};

// Drawing into a surface whose rows are stored upside down mirrors the triangle, and a mirrored
// clockwise triangle is counter-clockwise. Culling could therefore be right on one kind of surface
// and reversed on the other, so each mode is tried on both.
TEST_P(Culling, RemovesTheWindingItNamesOnTargetsAndTheBackBuffer) {
    for (bool onBackBuffer : {false, true}) {
        SCOPED_TRACE(onBackBuffer ? "back buffer" : "render target");
        EXPECT_EQ(drawn(kClockwise, onBackBuffer), GetParam().clockwiseDrawn);
        EXPECT_EQ(drawn(kCounterClockwise, onBackBuffer), GetParam().counterClockwiseDrawn);
    }
}

// A mode names the winding it removes: D3DCULL_CCW leaves the clockwise triangle and drops the
// other.
INSTANTIATE_TEST_SUITE_P(Modes, Culling,
                         ::testing::Values(CullCase{D3DCULL_CCW, true, false}, CullCase{D3DCULL_CW, false, true},
                                           CullCase{D3DCULL_NONE, true, true}));

// Clip +y is row 0 of a target, and row 0 of a texture is sampled at v = 0.
TEST_F(DeviceStates, ClipTopIsRowZeroAndRowZeroIsSampledAtVZero) {
    Target target;
    makeTarget(&target, 4, 4, D3DFMT_A32B32G32R32F);
    const D3DXVECTOR4 one(1, 1, 1, 1);
    m_effect->SetVector("uColour", &one);
    m_effect->SetFloat("uScale", 1.0f);
    ASSERT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), S_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Clip y from 0.5 to 1 is a quarter of the height, which is exactly one of the four rows.
    inPass(m_effect.get(), 0, [&] { drawQuad(-1, 0.5f, 1, 1); });  // the top quarter
    target.renderToSurface->EndScene(0);
    std::vector<float> pixels = readFloats(target.surface.get());
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);            // row 0
    // A row is 4 pixels of 4 floats, so row 1 starts at 16.
    EXPECT_FLOAT_EQ(pixels[4 * 4], 0.0f);        // row 1

    // Sample the target at v = 0 (its top row) into a second target.
    Target sampled;
    makeTarget(&sampled, 4, 4, D3DFMT_A32B32G32R32F);
    m_effect->SetTexture("tInput", target.texture.get());
    // The same u and v go to the whole quad, so all pixels of the second target sample the same
    // spot. Were v = 0 the bottom row, they would read the clear's 0 instead of 1.
    const float topRow[3] = {0.5f, 0.0f, 0.0f};
    beginCleared(sampled);
    inPass(m_effect.get(), 3, [&] { drawQuad(-1, -1, 1, 1, 0.5f, topRow); });
    sampled.renderToSurface->EndScene(0);
    // Clears the parameter so that the effect no longer names the first target's texture when that
    // target goes out of scope.
    m_effect->SetTexture("tInput", nullptr);
    pixels = readFloats(sampled.surface.get());
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);
    EXPECT_FLOAT_EQ(pixels.back(), 1.0f);
}

// On the back buffer clip +y is the top of the window, the first row read back.
TEST_F(DeviceStates, BackBufferIsUpright) {
    const D3DXVECTOR4 one(1, 1, 1, 1);
    m_effect->SetVector("uColour", &one);
    m_effect->SetFloat("uScale", 1.0f);
    Held<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out()), S_OK);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    inPass(m_effect.get(), 0, [&] { drawQuad(-1, 0.5f, 1, 1); });
    m_device->EndScene();
    const std::vector<std::uint8_t> pixels = readBytes(backBuffer.get());
    EXPECT_EQ(pixels[0], 255);
    // Four bytes to a pixel. Row 2 has to lie below the quad: with a side of 8 the top quarter is
    // rows 0 and 1, while with a side of 12 it would take in row 2 as well, so the row checked
    // depends on kBackBufferSide.
    EXPECT_EQ(pixels[2 * kBackBufferSide * 4], 0);  // row 2
}

TEST_F(DeviceStates, BothVertexFormatsReachTheShaderIntact) {
    Target target;
    makeTarget(&target, 2, 2, D3DFMT_A32B32G32R32F);
    const float texCoord[3] = {0.25f, 0.5f, 0.75f};
    beginCleared(target);
    inPass(m_effect.get(), 1, [&] { drawQuad(-1, -1, 1, 1, 0.5f, texCoord); });
    target.renderToSurface->EndScene(0);
    std::vector<float> pixels = readFloats(target.surface.get());
    // Pass 1 writes the texture coordinate out as the colour. The three values differ, so a
    // swapped or dropped component shows, and they are exact binary fractions, so they can be
    // compared without a tolerance.
    EXPECT_EQ(std::vector<float>(pixels.begin(), pixels.begin() + 3), std::vector<float>({0.25f, 0.5f, 0.75f}));

    beginCleared(target);
    inPass(m_effect.get(), 2, [&] { drawFilmQuad(0.125f, 0.375f, 0.625f); });
    target.renderToSurface->EndScene(0);
    pixels = readFloats(target.surface.get());
    // In the film quad's format the first argument comes back in blue and the other two in red and
    // green, hence the changed order.
    EXPECT_EQ(std::vector<float>(pixels.begin(), pixels.begin() + 3), std::vector<float>({0.375f, 0.625f, 0.125f}));
}

TEST_F(DeviceStates, RenderStatesReadBackAndRejectUnknownValues) {
    DWORD value = 0;
    // Read before this test sets a state, so these are the starting values that other tests here
    // lean on.
    EXPECT_EQ(m_device->GetRenderState(D3DRS_ZFUNC, &value), S_OK);
    EXPECT_EQ(value, DWORD{D3DCMP_LESSEQUAL});
    EXPECT_EQ(m_device->GetRenderState(D3DRS_CULLMODE, &value), S_OK);
    EXPECT_EQ(value, DWORD{D3DCULL_CCW});
    EXPECT_EQ(m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX), S_OK);
    EXPECT_EQ(m_device->GetRenderState(D3DRS_BLENDOP, &value), S_OK);
    EXPECT_EQ(value, DWORD{D3DBLENDOP_MAX});
    // A known state with a value that is no cull mode, then a state that does not exist: both are
    // refused.
    EXPECT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 9), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(999), 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceStates, DrawsOutsideAScenePassOrBufferAreRefused) {
    // No scene is open yet, nor a pass or a stream.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    m_device->BeginScene();
    inPass(m_effect.get(), 0, [&] {
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // no stream
        // A strip reaching past its buffer is refused, not read out of bounds.
        Held<IDirect3DVertexBuffer9> buffer;
        // Room for exactly four vertices of 24 bytes. Two triangles in a strip use four, so a
        // start at 0 reads vertices 0 to 3 and fits, while a start at 1 needs vertex 4, one past
        // the end.
        m_device->CreateVertexBuffer(4 * 24, 0, 0x10102, D3DPOOL_DEFAULT, buffer.out(), nullptr);
        m_device->SetStreamSource(0, buffer.get(), 0, 24);
        m_device->SetFVF(0x10102);
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
        // Unbinds the buffer before its holder releases it at the end of the block.
        m_device->SetStreamSource(0, nullptr, 0, 0);
    });
    m_device->EndScene();
}

}  // namespace
}  // namespace gputest

namespace gputest {
namespace {

TEST_F(DeviceStates, ClearsTakeArgbColoursAndTheirDepth) {
    Target bytes, floats;
    makeTarget(&bytes, 2, 2, D3DFMT_A8R8G8B8);
    makeTarget(&floats, 2, 2, D3DFMT_A32B32G32R32F);
    bytes.renderToSurface->BeginScene(bytes.surface.get(), nullptr);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                              D3DCOLOR_ARGB(0x80, 0xFF, 0x40, 0x20), 1.0f, 0),
              S_OK);
    // Depth has to lie in 0..1, so 1.5 is refused.
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    const D3DRECT rect{0, 0, 1, 1};
    // Clearing part of a target is refused too. The rectangle covers the very pixel read below and
    // the colour is 0, so a clear that went through despite its error code would show.
    EXPECT_EQ(m_device->Clear(1, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    bytes.renderToSurface->EndScene(0);
    const std::vector<std::uint8_t> cleared = readBytes(bytes.surface.get());
    EXPECT_EQ(std::vector<std::uint8_t>(cleared.begin(), cleared.begin() + 4),
              std::vector<std::uint8_t>({0x20, 0x40, 0xFF, 0x80}));  // B, G, R, A in memory

    floats.renderToSurface->BeginScene(floats.surface.get(), nullptr);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    floats.renderToSurface->EndScene(0);
    const std::vector<float> pixel = readFloats(floats.surface.get());
    // The colour's top byte is alpha: 0xFF000000 is opaque black, giving 0, 0, 0, 1 as floats.
    EXPECT_EQ(std::vector<float>(pixel.begin(), pixel.begin() + 4), std::vector<float>({0, 0, 0, 1}));
}

TEST_F(DeviceStates, AlphaTestRejectsFragmentsByTheirAlpha) {
    Target target;
    makeTarget(&target, 2, 2, D3DFMT_A32B32G32R32F);
    m_effect->SetFloat("uScale", 1.0f);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // The reference is on the byte scale: 0x80 is 128 / 255, about 0.502. Alpha 1 is greater and
    // kept; alpha 0.25 is not.
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    beginCleared(target);
    const D3DXVECTOR4 opaque(1, 1, 1, 1), faint(0.5f, 0.5f, 0.5f, 0.25f);
    m_effect->SetVector("uColour", &opaque);
    inPass(m_effect.get(), 0, [&] { drawQuad(-1, -1, 0, 1); });  // left: kept
    m_effect->SetVector("uColour", &faint);
    inPass(m_effect.get(), 0, [&] { drawQuad(0, -1, 1, 1); });   // right: rejected
    target.renderToSurface->EndScene(0);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    const std::vector<float> pixels = readFloats(target.surface.get());
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);
    // Column 1 of row 0. The faint quad's red is 0.5, so a fragment that slipped through would be
    // told apart from the cleared 0.
    EXPECT_FLOAT_EQ(pixels[4], 0.0f);
}

}  // namespace
}  // namespace gputest
