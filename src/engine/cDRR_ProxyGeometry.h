// Proxy geometry of the render pipeline: three small vertex buffers that carry no image data but
// decide which pixels each pass runs on and what texture coordinates they get.
//   cDRR_VolumeBox   the volume's bounding box (24 vertices, six strips); entry and exit stages
//   cDRR_Collimator  the beam field: a 32-segment disc or a square fan in the plane y = 0
//   cDRR_FilmQuad    the detector square (centre and four corners, four triangles); film pass
// The engine creates one of each in its init and releases their buffers in its destroy. A
// buffer that cannot be created or locked leaves its object drawing nothing; none of them throws.
#pragma once

#include "gpu/Direct3D.h"

#include <array>

// Box and fan vertex: position and one 3-component volume texture coordinate (FVF 0x10102).
struct cDRR_VolumeVertex {
    float x, y, z;
    float u, v, w;
};
constexpr DWORD kVolumeVertexFVF = D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// Film vertex: position, normal and one 2-component texture coordinate (FVF 0x112).
struct cDRR_FilmVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kFilmVertexFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class cDRR_VolumeBox {
public:
    static constexpr int kVertices = 24;

    // Creates the buffer and fills it with the unit cube, texture coordinates 0 to 1.
    explicit cDRR_VolumeBox(IDirect3DDevice9* device);
    ~cDRR_VolumeBox();
    cDRR_VolumeBox(const cDRR_VolumeBox&) = delete;
    cDRR_VolumeBox& operator=(const cDRR_VolumeBox&) = delete;

    // Shapes the box as the volume data set describes it: size scene units, centred on the
    // origin, sampling the volume from offset / extent to (offset + size) / extent.
    void rebuild(const D3DXVECTOR3& extent, const D3DXVECTOR3& size, const D3DXVECTOR3& offset);
    // Places the rebuilt box at (dx, dy, dz); each call replaces the previous offset.
    void translate(float dx, float dy, float dz);
    // The volume texture coordinate that the box's faces carry at a point of its own frame (the
    // frame of its vertices, patient offset included, before the volume's rotation). Points
    // outside the box get the coordinates that the faces' mapping continues to.
    D3DXVECTOR3 textureCoordinate(const D3DXVECTOR3& point) const;
    // Six triangle strips; call inside an effect pass.
    void draw();

    IDirect3DDevice9* m_pDevice;
    IDirect3DVertexBuffer9* m_pVertexBuffer;
    D3DXVECTOR3 m_extent;
    D3DXVECTOR3 m_size;
    D3DXVECTOR3 m_offset;
    D3DXVECTOR3 m_translation;  // the patient offset of the last translate; none after a rebuild
    std::array<cDRR_VolumeVertex, kVertices> m_vertices;

private:
    void writeVertices(const std::array<cDRR_VolumeVertex, kVertices>& vertices);
};

class cDRR_Collimator {
public:
    static constexpr int kSlots = 64;
    static constexpr int kRoundFirst = 0;
    static constexpr int kRoundTriangles = 32;
    static constexpr int kSquareFirst = 35;
    static constexpr int kSquareTriangles = 4;

    // Creates the 64-slot buffer and writes both fans into it.
    explicit cDRR_Collimator(IDirect3DDevice9* device);
    ~cDRR_Collimator();
    cDRR_Collimator(const cDRR_Collimator&) = delete;
    cDRR_Collimator& operator=(const cDRR_Collimator&) = delete;

    // One triangle fan: the disc for shape 0, the square for any other shape.
    void draw(int shape);

    // The slots as the buffer holds them (unwritten slots are zero).
    static std::array<cDRR_VolumeVertex, kSlots> fanSlots();

    IDirect3DDevice9* m_pDevice;
    IDirect3DVertexBuffer9* m_pVertexBuffer;
};

class cDRR_FilmQuad {
public:
    static constexpr int kVertices = 5;
    static constexpr int kIndices = 12;

    // Corners 1 to 4, each as position x, y, z and texture coordinate u, v, then the normal
    // that every vertex gets.
    cDRR_FilmQuad(IDirect3DDevice9* device,
                  float x1, float y1, float z1, float u1, float v1,
                  float x2, float y2, float z2, float u2, float v2,
                  float x3, float y3, float z3, float u3, float v3,
                  float x4, float y4, float z4, float u4, float v4,
                  float nx, float ny, float nz);
    ~cDRR_FilmQuad();
    cDRR_FilmQuad(const cDRR_FilmQuad&) = delete;
    cDRR_FilmQuad& operator=(const cDRR_FilmQuad&) = delete;

    // Four triangles around the centre; call inside an effect pass.
    void draw();

    IDirect3DDevice9* m_pDevice;
    IDirect3DVertexBuffer9* m_pVertexBuffer;
    IDirect3DIndexBuffer9* m_pIndexBuffer;

private:
    void createVertexBuffer(const std::array<cDRR_FilmVertex, kVertices>& vertices);
    void createIndexBuffer();
};
