// The shared fixture of the graphics tests (see GpuFixture.h).
#include "GpuFixture.h"

#include "EffectSource.h"
#include "gpu/HeadlessDevice.h"

#include <cstring>
#include <fstream>
#include <random>

namespace gputest {

// Prepares a device and a scratch folder for each test and gives the tests short ways to draw and
// read back. Effect source is parsed into a container, written to the folder and loaded from there
// through D3DX. The quad and triangle helpers build vertices and hand them to drawVertices, which
// expects an active pass; readBytes then copies a surface into system memory. TearDown resets
// faults and counters and checks that the device has no holders left. In this source "broken"
// comes first, so a search for a valid technique has something to skip, and FxBuildTest replaces
// its undeclared name by text.
const char* const kTestEffectSource = R"(// Effect of the graphics tests.
@parameters
uniform mat4 matWorldViewProj;
uniform vec4 uColour;
uniform float uScale;
uniform sampler2D tInput;
uniform sampler3D tVolume;

@sampler tInput filter=point address=clamp
@sampler tVolume filter=point address=clamp

@vertex volumeVS
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inTexCoord;
out vec3 vTexCoord;
void main() {
    vTexCoord = inTexCoord;
    gl_Position = matWorldViewProj * vec4(inPosition, 1.0);
}

@vertex filmVS
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;
out vec3 vTexCoord;
void main() {
    vTexCoord = vec3(inTexCoord, inNormal.x);
    gl_Position = matWorldViewProj * vec4(inPosition, 1.0);
}

@fragment colourFS
out vec4 outColour;
void main() { outColour = uColour * uScale; }

@fragment texCoordFS
in vec3 vTexCoord;
out vec4 outColour;
void main() { outColour = vec4(vTexCoord, 1.0); }

@fragment sampleFS
in vec3 vTexCoord;
out vec4 outColour;
void main() { outColour = texture(tInput, vTexCoord.xy); }

@fragment volumeFS
in vec3 vTexCoord;
out vec4 outColour;
void main() { outColour = texture(tVolume, vTexCoord); }

@fragment brokenFS
out vec4 outColour;
void main() { outColour = notDeclaredAnywhere; }

@technique broken
pass 0 volumeVS brokenFS

@technique main
pass 0 volumeVS colourFS
pass 1 volumeVS texCoordFS
pass 2 filmVS texCoordFS
pass 3 volumeVS sampleFS
pass 4 volumeVS volumeFS
)";

D3DXMATRIX identity() {
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    return matrix;
}

void GpuTest::SetUp() {
    ASSERT_EQ(CreateHeadlessDevice(kBackBufferSide, kBackBufferSide, &m_device), S_OK);
    std::random_device random;
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    m_folder = std::filesystem::temp_directory_path() / ("kx-gpu-test-" + std::to_string(random()));
    std::filesystem::create_directories(m_folder);
}

void GpuTest::TearDown() {
    // An armed fault or a running count would otherwise carry over into the next test.
    kxgpu::clearFaults();
    kxgpu::stopCounting();
    // Still null if the device could not be created, since GoogleTest calls TearDown even after a
    // fatal failure in SetUp.
    if (m_device) {
        // Release returns the references that remain. Held locals of a test body are gone by now,
        // but members of a derived fixture are not, so those must be reset before this runs.
        EXPECT_EQ(m_device->Release(), 0u) << "the test left an object holding the device";
    }
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

// Texture, surface and render-to-surface object must agree in size and format. A target that is
// already filled can be passed again, as out() releases the old object first.
void GpuTest::makeTarget(Target* target, UINT width, UINT height, D3DFORMAT format) {
    ASSERT_EQ(D3DXCreateTexture(m_device, width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                target->texture.out()),
              S_OK);
    ASSERT_EQ(target->texture->GetSurfaceLevel(0, target->surface.out()), S_OK);
    ASSERT_EQ(D3DXCreateRenderToSurface(m_device, width, height, format, TRUE, D3DFMT_D16,
                                        target->renderToSurface.out()),
              S_OK);
}

std::filesystem::path GpuTest::writeEffect(const std::string& source, const std::string& name) {
    kxgpu::EffectContainer container;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. Parsing does not
    // compile the shaders, so the broken stage gets through to the file.
    EXPECT_TRUE(fxbuild::parseEffectSource(source, &container, &error)) << error;
    const std::filesystem::path path = m_folder / name;
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << kxgpu::serializeEffect(container);
    return path;
}

void GpuTest::loadTestEffect(Held<ID3DXEffect>* effect) {
    const std::filesystem::path path = writeEffect(kTestEffectSource);
    ASSERT_EQ(D3DXCreateEffectFromFileW(m_device, FromUtf8(path.string()).c_str(), nullptr, nullptr, 0, nullptr,
                                        effect->out(), nullptr),
              S_OK);
    // "main" has to be chosen by name, as "broken" stands before it.
    ASSERT_EQ(effect->get()->SetTechnique("main"), S_OK);
    // With the identity as transform, the positions given to the draw helpers are clip-space
    // coordinates.
    const D3DXMATRIX matrix = identity();
    ASSERT_EQ(effect->get()->SetMatrix("matWorldViewProj", &matrix), S_OK);
}

// A strip of n triangles reads n + 2 vertices, so bytes must cover (triangles + 2) * stride: a
// quad of 24-byte vertices needs 4 * 24 = 96.
void GpuTest::drawVertices(const void* vertices, UINT bytes, DWORD fvf, UINT stride, UINT triangles) {
    Held<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(m_device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT, buffer.out(), nullptr), S_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, vertices, bytes);
    buffer->Unlock();
    m_device->SetStreamSource(0, buffer.get(), 0, stride);
    m_device->SetFVF(fvf);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, triangles), S_OK);
    // Unbinds the buffer so that the device does not go on using it after the local reference is
    // released.
    m_device->SetStreamSource(0, nullptr, 0, 0);
}

void GpuTest::drawQuad(float x0, float y0, float x1, float y1, float z, const float* constant) {
    // Axis 0 gives u, 1 gives v and 2 gives 0; a given constant must have three floats and
    // replaces all of them at every corner.
    auto coord = [&](float u, float v, int axis) { return constant ? constant[axis] : (axis == 0 ? u : axis == 1 ? v : 0.0f); };
    // Strip order is top left, top right, bottom left, bottom right. The upper edge y1 gets v = 0,
    // so for (-1, -1, 1, 1) the corner (-1, 1) has coordinate (0, 0, 0) and (1, -1) has (1, 1, 0).
    const VolumeVertex quad[4] = {
        {x0, y1, z, coord(0, 0, 0), coord(0, 0, 1), coord(0, 0, 2)},
        {x1, y1, z, coord(1, 0, 0), coord(1, 0, 1), coord(1, 0, 2)},
        {x0, y0, z, coord(0, 1, 0), coord(0, 1, 1), coord(0, 1, 2)},
        {x1, y0, z, coord(1, 1, 0), coord(1, 1, 1), coord(1, 1, 2)},
    };
    drawVertices(quad, sizeof quad, 0x10102, sizeof(VolumeVertex), 2);
}

void GpuTest::drawTriangle(const std::array<float, 6>& points) {
    const VolumeVertex triangle[3] = {
        {points[0], points[1], 0.5f, 1, 1, 1}, {points[2], points[3], 0.5f, 1, 1, 1}, {points[4], points[5], 0.5f, 1, 1, 1}};
    drawVertices(triangle, sizeof triangle, 0x10102, sizeof(VolumeVertex), 1);
}

void GpuTest::drawFilmQuad(float normalX, float u, float v) {
    // All four corners carry the same normal and coordinate, so interpolation leaves them constant
    // and pass 2 gives (u, v, normalX) over the whole target.
    const FilmVertex quad[4] = {
        {-1, 1, 0.5f, normalX, 0, 0, u, v},
        {1, 1, 0.5f, normalX, 0, 0, u, v},
        {-1, -1, 0.5f, normalX, 0, 0, u, v},
        {1, -1, 0.5f, normalX, 0, 0, u, v},
    };
    drawVertices(quad, sizeof quad, 0x112, sizeof(FilmVertex), 2);
}

std::vector<std::uint8_t> GpuTest::readBytes(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), S_OK);
    Held<IDirect3DSurface9> copy;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
    EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.out(),
                                                    nullptr),
              S_OK);
    EXPECT_EQ(m_device->GetRenderTargetData(surface, copy.get()), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
    // Whole rows of Pitch bytes are copied, any padding included, so callers must step by the
    // pitch and not by width times pixel size.
    std::vector<std::uint8_t> result(bytes, bytes + size_t(locked.Pitch) * desc.Height);
    copy->UnlockRect();
    return result;
}

std::vector<float> GpuTest::readFloats(IDirect3DSurface9* surface) {
    const std::vector<std::uint8_t> bytes = readBytes(surface);
    // Meant for formats with 32-bit float channels: a pixel gives one element per channel. The
    // byte count must be a multiple of 4, since the copy below takes all of it.
    std::vector<float> result(bytes.size() / 4);
    std::memcpy(result.data(), bytes.data(), bytes.size());
    return result;
}

}  // namespace gputest
