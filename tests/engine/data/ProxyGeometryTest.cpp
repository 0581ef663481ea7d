// The proxy geometry: the volume box's template, rebuild and absolute translate; the two
// collimator fans; the film quad's vertices and indices; the draw calls each makes; and objects
// whose buffers could not be made or filled, which must draw nothing.
#include "engine/cDRR_ProxyGeometry.h"

#include "EngineDataSupport.h"
#include "gpu/FaultPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using kxdata::readBuffer;

// Positions and texture coordinates of two vertices, compared field by field.
void expectVertex(const cDRR_VolumeVertex& actual, const cDRR_VolumeVertex& expected, int index)
{
    // Names the vertex in each failure below, since the callers compare whole buffers in a loop.
    // The comparisons allow a few units in the last place, because the expected values may be
    // computed in another order than the engine's.
    SCOPED_TRACE(testing::Message() << "vertex " << index);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.u, expected.u);
    EXPECT_FLOAT_EQ(actual.v, expected.v);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

// Fixture for all the geometry tests. It adds draw counting and a ready-made film quad to the
// device that the base class supplies.
class ProxyGeometry : public kxdata::DeviceTest {
protected:
    // Draw calls of one primitive type that draw() made inside an effect pass. The device counts
    // only draws that went through, so a draw past the buffer's vertices counts for nothing.
    // The vertex format that draw() set is kept in m_drawnFvf.
    template <typename Draw>
    unsigned drawsOf(D3DPRIMITIVETYPE type, Draw draw)
    {
        // The pass has to stay open until the draw is done and the vertex format has been read
        // back; it closes when the function returns.
        kxdata::EffectPass pass(m_device, 0);
        kxgpu::startCounting();
        draw();
        // Only draws of the requested type are read, so a draw of another primitive type shows up
        // as a count of 0 or too few.
        const unsigned count = kxgpu::renderCounters().draws[type];
        kxgpu::stopCounting();
        m_device->GetFVF(&m_drawnFvf);
        return count;
    }

    DWORD m_drawnFvf = 0;

    std::unique_ptr<cDRR_FilmQuad> engineFilmQuad()
    {
        // Four corners of five floats each (x, y, z, u, v) run clockwise from the top left,
        // followed by one normal of (0, 1, 0) for the whole quad. The centre vertex is not passed
        // in; the quad works it out itself.
        return std::make_unique<cDRR_FilmQuad>(m_device, -0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f,
                                               0.5f, -0.5f, 0.5f, 1.0f, 1.0f, -0.5f, -0.5f, 0.5f, 0.0f, 1.0f, 0.0f,
                                               1.0f, 0.0f);
    }
};

// ---- Volume box ------------------------------------------------------------------------------

TEST_F(ProxyGeometry, BoxStartsAsTheUnitCubeWithClockwiseFacesAndDownwardV)
{
    cDRR_VolumeBox box(m_device);
    // Six faces of four vertices each. Corners are repeated for each face, because every face is a
    // strip of its own.
    const std::vector<cDRR_VolumeVertex> vertices = readBuffer<cDRR_VolumeVertex>(box.m_pVertexBuffer, 24);
    ASSERT_EQ(vertices.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const cDRR_VolumeVertex& v = vertices[i];
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        EXPECT_EQ(std::fabs(v.x), 0.5f);
        EXPECT_EQ(std::fabs(v.y), 0.5f);
        EXPECT_EQ(std::fabs(v.z), 0.5f);
        // Texture coordinates run from 0 to 1 across the cube. v runs against y, so the top at y =
        // 0.5 has v = 0 and the bottom has v = 1. Halves are exact in binary, hence the exact
        // comparisons.
        EXPECT_EQ(v.u, v.x + 0.5f);
        EXPECT_EQ(v.v, 0.5f - v.y);
        EXPECT_EQ(v.w, v.z + 0.5f);
    }
    // One face per strip, in the order z-, z+, y+, y-, x+, x-, each wound clockwise seen from
    // outside: in a left-handed frame the first triangle's (b - a) x (c - a) points outwards.
    const D3DXVECTOR3 outwards[6] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        const D3DXVECTOR3& n = outwards[f];
        for (int k = 0; k < 4; ++k) {
            const cDRR_VolumeVertex& v = vertices[f * 4 + k];
            // The dot product with the outward normal is 0.5 only for a vertex lying in that
            // face's plane, so this fixes the order of the faces in the buffer.
            EXPECT_EQ(v.x * n.x + v.y * n.y + v.z * n.z, 0.5f) << "face " << f << " vertex " << k;
        }
        const cDRR_VolumeVertex& a = vertices[f * 4];
        const cDRR_VolumeVertex& b = vertices[f * 4 + 1];
        const cDRR_VolumeVertex& c = vertices[f * 4 + 2];
        // Edges from the first vertex to the next two. On the z- face, for example, edges (1, 0,
        // 0) and (0, -1, 0) have the cross product (0, 0, -1), which points outwards; swapping
        // them would flip the sign and the check below would fail.
        const float ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, ac[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const float cross[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                                ab[0] * ac[1] - ab[1] * ac[0]};
        EXPECT_GT(cross[0] * n.x + cross[1] * n.y + cross[2] * n.z, 0.0f) << "face " << f << " is counter-clockwise";
    }
}

TEST_F(ProxyGeometry, RebuildScalesTheBoxAndMapsTextureCoordinatesFromOffsetOverExtent)
{
    cDRR_VolumeBox box(m_device);
    const D3DXVECTOR3 size(0.25f, 0.25f, 0.256f);
    // The arguments are the extent of the whole volume, the size of the part shown and the part's
    // offset in the volume. With the part equal to the volume and no offset, the texture
    // coordinates cover the full range from 0 to 1.
    box.rebuild(size, size, D3DXVECTOR3(0, 0, 0));
    for (const cDRR_VolumeVertex& v : box.m_vertices) {
        EXPECT_EQ(std::fabs(v.x), 0.125f);
        EXPECT_EQ(std::fabs(v.y), 0.125f);
        EXPECT_EQ(std::fabs(v.z), 0.128f);
        EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f);
        EXPECT_EQ(v.v, v.y > 0 ? 0.0f : 1.0f) << "texture row 0 at the top face";
        EXPECT_TRUE(v.w == 0.0f || v.w == 1.0f);
    }

    // A part smaller than the volume: u runs from 0.1 / 0.5 = 0.2 to (0.1 + 0.2) / 0.5 = 0.6, v
    // from 0.2 / 0.4 = 0.5 to 0.3 / 0.4 = 0.75, and w from 0 to 1.
    const D3DXVECTOR3 extent(0.5f, 0.4f, 0.3f), part(0.2f, 0.1f, 0.3f), offset(0.1f, 0.2f, 0.0f);
    box.rebuild(extent, part, offset);
    EXPECT_EQ(box.m_extent, extent);
    EXPECT_EQ(box.m_size, part);
    EXPECT_EQ(box.m_offset, offset);
    const std::vector<cDRR_VolumeVertex> written = readBuffer<cDRR_VolumeVertex>(box.m_pVertexBuffer, 24);
    ASSERT_EQ(written.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const cDRR_VolumeVertex& v = written[i];
        // Turns each position back into a fraction of the part, so x = -0.1 gives tu = 0 and x =
        // 0.1 gives tu = 1. The position is then compared with itself, so this call tests only the
        // texture coordinates; the checks after it fix the positions.
        const float tu = v.x / part.x + 0.5f, tv = 0.5f - v.y / part.y, tw = v.z / part.z + 0.5f;
        expectVertex(v,
                     {v.x, v.y, v.z, (offset.x + part.x * tu) / extent.x, (offset.y + part.y * tv) / extent.y,
                      (offset.z + part.z * tw) / extent.z},
                     i);
        EXPECT_FLOAT_EQ(std::fabs(v.x), 0.1f);
        EXPECT_FLOAT_EQ(std::fabs(v.y), 0.05f);
        EXPECT_FLOAT_EQ(std::fabs(v.z), 0.15f);
    }
}

TEST_F(ProxyGeometry, TranslateReplacesTheOffsetAndRebuildDropsIt)
{
    cDRR_VolumeBox box(m_device);
    const D3DXVECTOR3 size(0.25f, 0.25f, 0.256f);
    box.rebuild(size, size, D3DXVECTOR3(0, 0, 0));
    // A copy, kept to compare with after the box has been moved.
    const auto rebuilt = box.m_vertices;

    box.translate(0.005f, 0.0f, 0.0f);
    // The second call must start from the rebuilt vertices, not from the first move: x ends at r.x
    // + 0.01, not r.x + 0.015.
    box.translate(0.01f, -0.02f, 0.03f);
    std::vector<cDRR_VolumeVertex> moved = readBuffer<cDRR_VolumeVertex>(box.m_pVertexBuffer, 24);
    ASSERT_EQ(moved.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const cDRR_VolumeVertex& r = rebuilt[i];
        expectVertex(moved[i], {r.x + 0.01f, r.y - 0.02f, r.z + 0.03f, r.u, r.v, r.w}, i);
    }
    // These vertices are the base for every later translate. If a move were written into them,
    // successive offsets would add up.
    EXPECT_EQ(std::memcmp(box.m_vertices.data(), rebuilt.data(), sizeof rebuilt), 0)
        << "translate keeps the rebuilt vertices";

    const D3DXVECTOR3 half(0.125f, 0.125f, 0.128f);
    // Half the volume, starting a quarter of the way in: u runs from 0.0625 / 0.25 = 0.25 to
    // 0.1875 / 0.25 = 0.75. The box is centred on the origin again, with the earlier translation
    // gone.
    box.rebuild(size, half, D3DXVECTOR3(0.0625f, 0.0625f, 0.064f));
    moved = readBuffer<cDRR_VolumeVertex>(box.m_pVertexBuffer, 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(std::fabs(moved[i].x), 0.0625f) << "back at the origin";
        EXPECT_TRUE(moved[i].u == 0.25f || moved[i].u == 0.75f) << "new texture coordinates";
    }
}

// What the faces carry at their vertices, wherever the patient offset has put them, and the same
// mapping beyond the box (where a source can stand): one scene unit up is 1 / extent less v.
TEST_F(ProxyGeometry, TextureCoordinateOfAPointFollowsTheFacesAndThePatientOffset)
{
    cDRR_VolumeBox box(m_device);
    const D3DXVECTOR3 extent(0.5f, 0.4f, 0.3f), part(0.2f, 0.1f, 0.3f), offset(0.1f, 0.2f, 0.0f);
    box.rebuild(extent, part, offset);
    const auto expectFacesAgree = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const cDRR_VolumeVertex& v : readBuffer<cDRR_VolumeVertex>(box.m_pVertexBuffer, 24)) {
            // The vertices are read after any move, so the lookup has to take the patient offset
            // off again before it maps the point.
            const D3DXVECTOR3 t = box.textureCoordinate(D3DXVECTOR3(v.x, v.y, v.z));
            EXPECT_NEAR(t.x, v.u, 1e-6f);
            EXPECT_NEAR(t.y, v.v, 1e-6f);
            EXPECT_NEAR(t.z, v.w, 1e-6f);
            // Going up by 0.1 lowers v by 0.1 / 0.4 = 0.25. From a top vertex this leaves the box
            // and takes v from 0.5 to 0.25, so the result must not be clamped to the part.
            const D3DXVECTOR3 above = box.textureCoordinate(D3DXVECTOR3(v.x, v.y + 0.1f, v.z));
            EXPECT_NEAR(above.y, v.v - 0.1f / extent.y, 1e-6f);
        }
    };
    expectFacesAgree("rebuilt");
    box.translate(0.01f, -0.02f, 0.03f);
    expectFacesAgree("translated");
    box.rebuild(extent, part, offset);
    expectFacesAgree("rebuilt again, without the offset");
}

TEST_F(ProxyGeometry, BoxDrawsSixStripsOfItsVolumeVertices)
{
    cDRR_VolumeBox box(m_device);
    // The box is drawn straight after construction: the vertices it starts with are already in the
    // buffer, and no rebuild is needed first.
    EXPECT_EQ(drawsOf(D3DPT_TRIANGLESTRIP, [&] { box.draw(); }), 6u);
    EXPECT_EQ(m_drawnFvf, 0x10102u);
}

// ---- Collimator ------------------------------------------------------------------------------

TEST_F(ProxyGeometry, CollimatorHoldsTheClosedDiscAndTheSquare)
{
    cDRR_Collimator collimator(m_device);
    // One buffer holds both fans. The disc has its centre in slot 0 and its rim in slots 1 to 33;
    // the square has its centre in slot 35 and its outline in slots 36 to 40.
    const std::vector<cDRR_VolumeVertex> slots = readBuffer<cDRR_VolumeVertex>(collimator.m_pVertexBuffer, 64);
    ASSERT_EQ(slots.size(), 64u);
    expectVertex(slots[0], {0, 0, 0, 0, 0, 0}, 0);
    expectVertex(slots[1], {0, 0, 1, 0, 0, 0}, 1);
    // A fan closes only if its first rim vertex comes round again. It must match slot 1, and the
    // sine of a float 2 pi would not be exactly 0.
    expectVertex(slots[33], slots[1], 33);
    for (int i = 0; i < 32; ++i) {
        // The angle is multiplied out in double and only then narrowed to float. The sines and
        // cosines are compared exactly, so another order of rounding here could make them differ.
        const float a = static_cast<float>(i * (static_cast<double>(3.1415927f) / 16.0));
        EXPECT_EQ(slots[i + 1].x, std::sin(a)) << "rim " << i;
        EXPECT_EQ(slots[i + 1].y, 0.0f);
        EXPECT_EQ(slots[i + 1].z, std::cos(a)) << "rim " << i;
        EXPECT_NEAR(std::hypot(slots[i + 1].x, slots[i + 1].z), 1.0f, 1e-6f);
    }
    // A quarter of the way round the rim points along +x: clockwise seen from the source (+y).
    EXPECT_NEAR(slots[9].x, 1.0f, 1e-6f);
    EXPECT_NEAR(slots[9].z, 0.0f, 1e-6f);

    expectVertex(slots[35], {0, 0, 0, 0, 0, 0}, 35);
    // Four corners with the first repeated give the fan its four triangles. They run the same way
    // round as the disc.
    const float square[5][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int i = 0; i < 5; ++i)
        expectVertex(slots[36 + i], {square[i][0], 0, square[i][1], 0, 0, 0}, 36 + i);
}

TEST_F(ProxyGeometry, CollimatorDrawsOneFanForTheShape)
{
    cDRR_Collimator collimator(m_device);
    // Each value, the negative one included, must give exactly one fan.
    for (int shape : {0, 1, -3}) {
        EXPECT_EQ(drawsOf(D3DPT_TRIANGLEFAN, [&] { collimator.draw(shape); }), 1u) << "shape " << shape;
        EXPECT_EQ(m_drawnFvf, 0x10102u);
    }
}

// ---- Film quad -------------------------------------------------------------------------------

TEST_F(ProxyGeometry, FilmQuadHasItsCentreFirstAndFourTrianglesAroundIt)
{
    const auto quad = engineFilmQuad();
    const std::vector<cDRR_FilmVertex> vertices = readBuffer<cDRR_FilmVertex>(quad->m_pVertexBuffer, 5);
    ASSERT_EQ(vertices.size(), 5u);
    // The centre is the average of the corners: position (0, 0, 0.5) and texture coordinate (0.5,
    // 0.5).
    const float expected[5][5] = {
        {0, 0, 0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1, 0},
        {0.5f, -0.5f, 0.5f, 1, 1}, {-0.5f, -0.5f, 0.5f, 0, 1}};
    for (int i = 0; i < 5; ++i) {
        const cDRR_FilmVertex& v = vertices[i];
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        EXPECT_EQ(v.z, expected[i][2]);
        EXPECT_EQ(v.u, expected[i][3]);
        EXPECT_EQ(v.v, expected[i][4]);
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 1.0f);
        EXPECT_EQ(v.nz, 0.0f);
    }
    // Each triangle joins the centre to two neighbouring corners, and the last one returns to
    // corner 1 to close the ring. All twelve indices go out in a single draw call.
    EXPECT_EQ(readBuffer<WORD>(quad->m_pIndexBuffer, 12), (std::vector<WORD>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));

    EXPECT_EQ(drawsOf(D3DPT_TRIANGLELIST, [&] { quad->draw(); }), 1u);
    EXPECT_EQ(m_drawnFvf, 0x112u);
}

// ---- Buffers that could not be made or filled -------------------------------------------------

struct BufferFault {
    const char* name;
    kxgpu::FaultKind kind;
};

// Runs the same checks once for each kind of buffer failure, with the device and the draw counting
// of ProxyGeometry.
class ProxyGeometryWithoutBuffers : public ProxyGeometry, public testing::WithParamInterface<BufferFault> {};

TEST_P(ProxyGeometryWithoutBuffers, ObjectsDrawNothingAndStayUsable)
{
    // Declared outside the fault scopes so that the objects outlive them. Each object gets a fault
    // of its own, and none is active when they are used below.
    std::unique_ptr<cDRR_VolumeBox> box;
    std::unique_ptr<cDRR_Collimator> collimator;
    std::unique_ptr<cDRR_FilmQuad> quad;
    {
        kxgpu::ScopedFault fault(GetParam().kind, 1, E_OUTOFMEMORY);
        box = std::make_unique<cDRR_VolumeBox>(m_device);
    }
    {
        kxgpu::ScopedFault fault(GetParam().kind, 1, E_OUTOFMEMORY);
        collimator = std::make_unique<cDRR_Collimator>(m_device);
    }
    {
        kxgpu::ScopedFault fault(GetParam().kind, 1, E_OUTOFMEMORY);
        quad = engineFilmQuad();
    }
    const D3DXVECTOR3 size(0.25f, 0.25f, 0.256f);
    // Both calls must cope with the missing vertex buffer.
    box->rebuild(size, size, D3DXVECTOR3(0, 0, 0));
    box->translate(0.01f, 0, 0);

    EXPECT_EQ(drawsOf(D3DPT_TRIANGLESTRIP, [&] { box->draw(); }), 0u);
    EXPECT_EQ(drawsOf(D3DPT_TRIANGLEFAN, [&] { collimator->draw(0); }), 0u);
    EXPECT_EQ(drawsOf(D3DPT_TRIANGLELIST, [&] { quad->draw(); }), 0u);
    // This holds for the lock failure too: a buffer that was created but could not be filled is
    // not kept.
    EXPECT_EQ(box->m_pVertexBuffer, nullptr);
    EXPECT_EQ(collimator->m_pVertexBuffer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProxyGeometryWithoutBuffers,
    testing::Values(BufferFault{"VertexBufferCreation", kxgpu::FaultKind::VertexBufferCreation},
                    BufferFault{"VertexBufferLock", kxgpu::FaultKind::Lock}),
    [](const testing::TestParamInfo<BufferFault>& info) { return std::string(info.param.name); });

TEST_F(ProxyGeometry, FilmQuadWithoutItsIndexBufferDrawsNothing)
{
    std::unique_ptr<cDRR_FilmQuad> quad;
    {
        kxgpu::ScopedFault fault(kxgpu::FaultKind::IndexBufferCreation, 1, E_OUTOFMEMORY);
        quad = engineFilmQuad();
    }
    // The fault hits only the index buffer. The quad must still refuse to draw, since its
    // triangles are listed there.
    EXPECT_EQ(quad->m_pIndexBuffer, nullptr);
    EXPECT_EQ(drawsOf(D3DPT_TRIANGLELIST, [&] { quad->draw(); }), 0u);
}

}  // namespace
