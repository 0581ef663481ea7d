// The three proxy geometries of the render pipeline: the volume box (unit-cube template, rebuild
// from the volume's description, absolute translate), the collimator's two fans and the film
// quad. Each object owns its buffers; a buffer that cannot be created or filled is released at
// once, so its object then draws nothing rather than whatever the buffer happened to hold.
#include "engine/cDRR_ProxyGeometry.h"

#include <cmath>
#include <cstring>

namespace {

// ---- Buffer helpers --------------------------------------------------------------------------

template <typename Buffer>
void releaseBuffer(Buffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// Writes bytes into the whole of buffer. A failed lock releases the buffer.
template <typename Buffer>
void fillBuffer(Buffer*& buffer, const void* bytes, UINT size)
{
    if (!buffer)
        return;
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, size, &data, 0)) || !data) {
        releaseBuffer(buffer);
        return;
    }
    std::memcpy(data, bytes, size);
    buffer->Unlock();
}

IDirect3DVertexBuffer9* newVertexBuffer(IDirect3DDevice9* device, UINT size, DWORD fvf, D3DPOOL pool)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (!device || FAILED(device->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, fvf, pool, &buffer, nullptr)))
        return nullptr;
    return buffer;
}

// ---- The box's unit cube ---------------------------------------------------------------------

constexpr cDRR_VolumeVertex cubeVertex(float x, float y, float z)
{
    return {x, y, z, x + 0.5f, 0.5f - y, z + 0.5f};
}

// Six faces of one two-triangle strip each, clockwise seen from outside; v runs downwards so
// the texture's first row lies at the top face.
constexpr std::array<cDRR_VolumeVertex, cDRR_VolumeBox::kVertices> kUnitCube = {
    cubeVertex(-0.5f, 0.5f, -0.5f),  cubeVertex(0.5f, 0.5f, -0.5f),
    cubeVertex(-0.5f, -0.5f, -0.5f), cubeVertex(0.5f, -0.5f, -0.5f),
    cubeVertex(-0.5f, 0.5f, 0.5f),   cubeVertex(-0.5f, -0.5f, 0.5f),
    cubeVertex(0.5f, 0.5f, 0.5f),    cubeVertex(0.5f, -0.5f, 0.5f),
    cubeVertex(-0.5f, 0.5f, 0.5f),   cubeVertex(0.5f, 0.5f, 0.5f),
    cubeVertex(-0.5f, 0.5f, -0.5f),  cubeVertex(0.5f, 0.5f, -0.5f),
    cubeVertex(-0.5f, -0.5f, 0.5f),  cubeVertex(-0.5f, -0.5f, -0.5f),
    cubeVertex(0.5f, -0.5f, 0.5f),   cubeVertex(0.5f, -0.5f, -0.5f),
    cubeVertex(0.5f, 0.5f, -0.5f),   cubeVertex(0.5f, 0.5f, 0.5f),
    cubeVertex(0.5f, -0.5f, -0.5f),  cubeVertex(0.5f, -0.5f, 0.5f),
    cubeVertex(-0.5f, 0.5f, -0.5f),  cubeVertex(-0.5f, -0.5f, -0.5f),
    cubeVertex(-0.5f, 0.5f, 0.5f),   cubeVertex(-0.5f, -0.5f, 0.5f),
};

constexpr UINT kVolumeVertexStride = sizeof(cDRR_VolumeVertex);
constexpr UINT kFilmVertexStride = sizeof(cDRR_FilmVertex);

// One axis of a rebuilt vertex: the template coordinate scaled to the box, and the texture
// coordinate (offset + size * t) / extent with both quotients rounded to single precision first.
void rebuildAxis(float templatePos, float templateTex, float extent, float size, float offset, float& pos,
                 float& tex)
{
    const float start = offset / extent;
    const float span = size / extent;
    pos = templatePos * size;
    tex = start + span * templateTex;
}

// The texture coordinate along one axis at a distance from the face where the rebuilt vertices
// carry offset / extent (the low x and z faces; the top face for v): the same mapping continued.
float textureAlong(float distance, float extent, float offset)
{
    return (offset + distance) / extent;
}

}  // namespace

// ---- cDRR_VolumeBox --------------------------------------------------------------------------

cDRR_VolumeBox::cDRR_VolumeBox(IDirect3DDevice9* device)
    : m_pDevice(device),
      m_pVertexBuffer(newVertexBuffer(device, sizeof kUnitCube, kVolumeVertexFVF, D3DPOOL_DEFAULT)),
      m_extent(1.0f, 1.0f, 1.0f),
      m_size(1.0f, 1.0f, 1.0f),
      m_offset(0.0f, 0.0f, 0.0f),
      m_translation(0.0f, 0.0f, 0.0f),
      m_vertices(kUnitCube)
{
    writeVertices(m_vertices);
}

cDRR_VolumeBox::~cDRR_VolumeBox() { releaseBuffer(m_pVertexBuffer); }

void cDRR_VolumeBox::writeVertices(const std::array<cDRR_VolumeVertex, kVertices>& vertices)
{
    fillBuffer(m_pVertexBuffer, vertices.data(), sizeof vertices);
}

void cDRR_VolumeBox::rebuild(const D3DXVECTOR3& extent, const D3DXVECTOR3& size, const D3DXVECTOR3& offset)
{
    m_extent = extent;
    m_size = size;
    m_offset = offset;
    m_translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kVertices; ++i) {
        const cDRR_VolumeVertex& t = kUnitCube[i];
        cDRR_VolumeVertex& v = m_vertices[i];
        rebuildAxis(t.x, t.u, extent.x, size.x, offset.x, v.x, v.u);
        rebuildAxis(t.y, t.v, extent.y, size.y, offset.y, v.y, v.v);
        rebuildAxis(t.z, t.w, extent.z, size.z, offset.z, v.z, v.w);
    }
    writeVertices(m_vertices);
}

void cDRR_VolumeBox::translate(float dx, float dy, float dz)
{
    m_translation = D3DXVECTOR3(dx, dy, dz);
    std::array<cDRR_VolumeVertex, kVertices> moved = m_vertices;
    for (cDRR_VolumeVertex& v : moved) {
        v.x += dx;
        v.y += dy;
        v.z += dz;
    }
    writeVertices(moved);
}

// v runs down from the top face, as the template's 0.5 - y has it.
D3DXVECTOR3 cDRR_VolumeBox::textureCoordinate(const D3DXVECTOR3& point) const
{
    const D3DXVECTOR3 p = point - m_translation;
    return D3DXVECTOR3(textureAlong(p.x + m_size.x * 0.5f, m_extent.x, m_offset.x),
                       textureAlong(m_size.y * 0.5f - p.y, m_extent.y, m_offset.y),
                       textureAlong(p.z + m_size.z * 0.5f, m_extent.z, m_offset.z));
}

void cDRR_VolumeBox::draw()
{
    if (!m_pVertexBuffer)
        return;
    m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, kVolumeVertexStride);
    m_pDevice->SetFVF(kVolumeVertexFVF);
    for (UINT first = 0; first < kVertices; first += 4)
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
}

// ---- cDRR_Collimator -------------------------------------------------------------------------

std::array<cDRR_VolumeVertex, cDRR_Collimator::kSlots> cDRR_Collimator::fanSlots()
{
    std::array<cDRR_VolumeVertex, kSlots> slots{};
    // The step is pi/16 with pi at single precision, divided in double; each angle is rounded
    // to single precision before its sine and cosine.
    const double angleStep = static_cast<double>(3.1415927f) / 16.0;
    for (int i = 0; i < kRoundTriangles; ++i) {
        const float a = static_cast<float>(i * angleStep);
        slots[i + 1] = {std::sin(a), 0.0f, std::cos(a), 0.0f, 0.0f, 0.0f};
    }
    slots[kRoundTriangles + 1] = slots[1];

    const float square[][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 5; ++i)
        slots[kSquareFirst + 1 + i] = {square[i][0], 0.0f, square[i][1], 0.0f, 0.0f, 0.0f};
    return slots;
}

cDRR_Collimator::cDRR_Collimator(IDirect3DDevice9* device)
    : m_pDevice(device),
      m_pVertexBuffer(newVertexBuffer(device, kSlots * kVolumeVertexStride, kVolumeVertexFVF, D3DPOOL_DEFAULT))
{
    const std::array<cDRR_VolumeVertex, kSlots> slots = fanSlots();
    fillBuffer(m_pVertexBuffer, slots.data(), sizeof slots);
}

cDRR_Collimator::~cDRR_Collimator() { releaseBuffer(m_pVertexBuffer); }

void cDRR_Collimator::draw(int shape)
{
    if (!m_pVertexBuffer)
        return;
    m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, kVolumeVertexStride);
    m_pDevice->SetFVF(kVolumeVertexFVF);
    if (shape == 0)
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, kRoundFirst, kRoundTriangles);
    else
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, kSquareFirst, kSquareTriangles);
}

// ---- cDRR_FilmQuad ---------------------------------------------------------------------------

cDRR_FilmQuad::cDRR_FilmQuad(IDirect3DDevice9* device, float x1, float y1, float z1, float u1, float v1, float x2,
                             float y2, float z2, float u2, float v2, float x3, float y3, float z3, float u3, float v3,
                             float x4, float y4, float z4, float u4, float v4, float nx, float ny, float nz)
    : m_pDevice(device), m_pVertexBuffer(nullptr), m_pIndexBuffer(nullptr)
{
    const std::array<cDRR_FilmVertex, kVertices> vertices = {{
        {(x1 + x2 + x3 + x4) * 0.25f, (y1 + y2 + y3 + y4) * 0.25f, (z1 + z2 + z3 + z4) * 0.25f, nx, ny, nz,
         (u1 + u2 + u3 + u4) * 0.25f, (v1 + v2 + v3 + v4) * 0.25f},
        {x1, y1, z1, nx, ny, nz, u1, v1},
        {x2, y2, z2, nx, ny, nz, u2, v2},
        {x3, y3, z3, nx, ny, nz, u3, v3},
        {x4, y4, z4, nx, ny, nz, u4, v4},
    }};
    createVertexBuffer(vertices);
    createIndexBuffer();
}

cDRR_FilmQuad::~cDRR_FilmQuad()
{
    releaseBuffer(m_pVertexBuffer);
    releaseBuffer(m_pIndexBuffer);
}

void cDRR_FilmQuad::createVertexBuffer(const std::array<cDRR_FilmVertex, kVertices>& vertices)
{
    m_pVertexBuffer = newVertexBuffer(m_pDevice, sizeof vertices, kFilmVertexFVF, D3DPOOL_MANAGED);
    fillBuffer(m_pVertexBuffer, vertices.data(), sizeof vertices);
}

// Four triangles around the centre, clockwise seen from -z.
void cDRR_FilmQuad::createIndexBuffer()
{
    static constexpr WORD kIndices[kIndices] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    if (!m_pDevice || FAILED(m_pDevice->CreateIndexBuffer(sizeof kIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                          D3DPOOL_MANAGED, &m_pIndexBuffer, nullptr)))
        m_pIndexBuffer = nullptr;
    fillBuffer(m_pIndexBuffer, kIndices, sizeof kIndices);
}

void cDRR_FilmQuad::draw()
{
    if (!m_pVertexBuffer || !m_pIndexBuffer)
        return;
    m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, kFilmVertexStride);
    m_pDevice->SetFVF(kFilmVertexFVF);
    m_pDevice->SetIndices(m_pIndexBuffer);
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kVertices, 0, 4);
}
