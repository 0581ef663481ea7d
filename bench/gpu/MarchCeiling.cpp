// The march ceiling (see MarchCeiling.h): a volume with smooth structure, a full-target quad and
// an effect of one pass that sums samples along each pixel's ray, built in memory.
#include "MarchCeiling.h"

#include "gpu/EffectContainer.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kxbench {

namespace {

// Measures sampling speed by drawing a full-target quad whose fragment shader sums volume samples
// along one ray per pixel. create() builds what does not depend on the resolution: volume, effect
// and quad. renderFrame() makes or reuses a target of the wanted side, splits each ray among
// additive passes and times the drawing up to glFinish. measureMarchCeiling() runs both and turns
// the median time into a rate.
constexpr UINT kVolumeSide = 256;

// Every ray crosses the volume from its front face (z = 0) to its back face, leaning a little
// so that neighbouring rays meet different rows, as the engine's perspective rays do.
const char* const kParameters = R"(
uniform sampler3D tVDS;
uniform float uStart;
uniform float uDelta;
uniform float uSamples;
)";

const char* const kVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inTexCoord;
out vec3 vEntry;
void main() {
    vEntry = inTexCoord;
    gl_Position = vec4(inPosition, 1.0);
}
)";

// A ray entering at x = 1 leans outward by 0.1 over the depth, so it leaves the cube through its
// side. The loop has no early exit, so such a ray still takes its full number of samples, and the
// count per frame stays exact.
const char* const kFragment = R"(
in vec3 vEntry;
out vec4 outColour;
void main() {
    vec3 direction = normalize(vec3(0.2 * (vEntry.xy - 0.5), 1.0));
    float sum = 0.0;
    int samples = int(uSamples);
    for (int k = 0; k < samples; ++k) sum += texture(tVDS, vEntry + (uStart + float(k) * uDelta) * direction).r;
    outColour = vec4(sum, sum, sum, 1.0);
}
)";

kxgpu::EffectContainer ceilingEffect() {
    kxgpu::EffectContainer effect;
    effect.shared.parameters = {kParameters, 1};
    // These names must match the uniforms in kParameters and the strings that renderFrame() sets.
    effect.parameters = {{"tVDS", kxgpu::ParameterType::Sampler3D},
                         {"uStart", kxgpu::ParameterType::Float},
                         {"uDelta", kxgpu::ParameterType::Float},
                         {"uSamples", kxgpu::ParameterType::Float}};
    // Linear filtering makes each fetch a trilinear sample, the unit the ceiling counts. Clamping
    // lets rays that leave the cube read its border voxels, which fillVolume() leaves at 0.
    effect.samplers = {{"tVDS", kxgpu::SamplerFilter::Linear, kxgpu::SamplerAddress::Clamp}};
    effect.stages = {{kxgpu::StageKind::Vertex, "ceilingVS", {kVertex, 1}},
                     {kxgpu::StageKind::Fragment, "ceilingFS", {kFragment, 1}}};
    effect.techniques = {{"ceiling", {{0, 1}}}};
    return effect;
}

// Soft spheres of different density, like tissue around bone.
void fillVolume(std::uint8_t* voxels, INT rowPitch, INT slicePitch) {
    for (UINT z = 0; z < kVolumeSide; ++z) {
        for (UINT y = 0; y < kVolumeSide; ++y) {
            for (UINT x = 0; x < kVolumeSide; ++x) {
                const float fx = x / 255.0f - 0.5f, fy = y / 255.0f - 0.5f, fz = z / 255.0f - 0.5f;
                const float radius = std::sqrt(fx * fx + fy * fy + fz * fz);
                // The squared cosine keeps the density between 60 and 180, within a byte; the
                // centre gets 180. Beyond radius 0.45 it is 0, so the cube's faces are empty.
                const float value = radius < 0.45f ? 60.0f + 120.0f * std::cos(radius * 20.0f) * std::cos(radius * 20.0f) : 0.0f;
                // Voxels are placed by the lock's pitches, since rows and slices may be padded.
                voxels[z * size_t(slicePitch) + y * size_t(rowPitch) + x] = static_cast<std::uint8_t>(value);
            }
        }
    }
}

template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// The object owns each resource as soon as it is made, so every early return frees what exists so
// far through the destructor. The device is only borrowed: no reference is taken, and it must
// outlive the object.
std::unique_ptr<MarchCeiling> MarchCeiling::create(IDirect3DDevice9* device, std::string* error) {
    std::unique_ptr<MarchCeiling> ceiling(new MarchCeiling());
    ceiling->m_device = device;
    if (FAILED(D3DXCreateVolumeTexture(device, kVolumeSide, kVolumeSide, kVolumeSide, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED,
                                       &ceiling->m_volume))) {
        *error = "no 256^3 L8 volume";
        return nullptr;
    }
    D3DLOCKED_BOX box{};
    ceiling->m_volume->LockBox(0, &box, nullptr, 0);
    fillVolume(static_cast<std::uint8_t*>(box.pBits), box.RowPitch, box.SlicePitch);
    ceiling->m_volume->UnlockBox(0);

    // The effect is loaded from a file, so it passes through a temporary one. The process id keeps
    // parallel runs apart, and the file is removed before the result is checked, so a failed load
    // leaves nothing behind.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kx-march-ceiling-" + std::to_string(::getpid()) + ".fxo");
    std::ofstream(path, std::ios::binary) << kxgpu::serializeEffect(ceilingEffect());
    const HRESULT loaded = D3DXCreateEffectFromFileW(device, FromUtf8(path.string()).c_str(), nullptr, nullptr, 0, nullptr,
                                                     &ceiling->m_effect, nullptr);
    std::filesystem::remove(path);
    if (FAILED(loaded) || FAILED(ceiling->m_effect->SetTechnique("ceiling"))) {
        *error = "the ceiling effect does not load";
        return nullptr;
    }
    // Each vertex holds a position and the ray's entry point on the face z = 0, in triangle strip
    // order. Its six floats are the 24-byte stride given to SetStreamSource().
    const float quad[4][6] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 1, 0, 0}, {-1, -1, 0.5f, 0, 1, 0}, {1, -1, 0.5f, 1, 1, 0}};
    void* data = nullptr;
    if (FAILED(device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0x10102, D3DPOOL_MANAGED, &ceiling->m_quad,
                                          nullptr)) ||
        FAILED(ceiling->m_quad->Lock(0, 0, &data, 0))) {
        *error = "no vertex buffer";
        return nullptr;
    }
    std::memcpy(data, quad, sizeof quad);
    ceiling->m_quad->Unlock();
    return ceiling;
}

MarchCeiling::~MarchCeiling() {
    releaseTarget();
    // The effect lets go of the volume before the volume is released.
    if (m_effect) m_effect->SetTexture("tVDS", nullptr);
    release(m_quad);
    release(m_effect);
    release(m_volume);
}

// m_side is set only once all three objects exist. After a failure it is 0, so the next call
// clears the partial set and starts again.
bool MarchCeiling::makeTarget(UINT side) {
    if (m_side == side) return true;
    releaseTarget();
    if (FAILED(D3DXCreateTexture(m_device, side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT,
                                 &m_texture)) ||
        FAILED(m_texture->GetSurfaceLevel(0, &m_surface)) ||
        FAILED(D3DXCreateRenderToSurface(m_device, side, side, D3DFMT_A32B32G32R32F, TRUE, D3DFMT_D16, &m_renderToSurface)))
        return false;
    m_side = side;
    return true;
}

void MarchCeiling::releaseTarget() {
    release(m_renderToSurface);
    release(m_surface);
    release(m_texture);
    m_side = 0;
}

double MarchCeiling::renderFrame(UINT side, UINT passes, UINT samplesPerRay) {
    // Passes must divide the samples evenly: 300 samples in 25 passes give 12 each, while 7 passes
    // are refused. The target is made here, before the clock starts, so its creation is not timed.
    if (passes == 0 || samplesPerRay % passes != 0 || !makeTarget(side)) return -1.0;
    const float delta = 1.0f / float(samplesPerRay);
    const float samplesPerPass = float(samplesPerRay / passes);
    const auto start = std::chrono::steady_clock::now();

    m_renderToSurface->BeginScene(m_surface, nullptr);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // One plus one blending adds each pass to the sum already in the target, so the split rays end
    // with the same total as a single pass, up to rounding.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    m_device->SetStreamSource(0, m_quad, 0, 24);
    m_device->SetFVF(0x10102);
    m_effect->SetTexture("tVDS", m_volume);
    m_effect->SetFloat("uDelta", delta);
    m_effect->SetFloat("uSamples", samplesPerPass);
    UINT passCount = 0;
    m_effect->Begin(&passCount, 0);
    HRESULT drawn = S_OK;
    for (UINT pass = 0; pass < passes; ++pass) {
        // Each pass starts where the previous one stopped: with 12 of 300 samples per pass, pass 3
        // starts at 3 * 12 / 300 = 0.12. The value is set before BeginPass() so that the draw uses
        // it.
        m_effect->SetFloat("uStart", float(pass) * samplesPerPass * delta);
        m_effect->BeginPass(0);
        // A failed draw is only noted, so that EndPass(), End() and EndScene() still run and close
        // what was opened.
        if (FAILED(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2))) drawn = E_FAIL;
        m_effect->EndPass();
    }
    m_effect->End();
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_renderToSurface->EndScene(0);
    // Drawing calls may return before the GPU has finished; without this wait the time would cover
    // little more than issuing them.
    glFinish();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return SUCCEEDED(drawn) ? elapsed.count() : -1.0;
}

double measureMarchCeiling(IDirect3DDevice9* device, UINT side, UINT passes, UINT samplesPerRay, int frames) {
    std::string error;
    std::unique_ptr<MarchCeiling> ceiling = MarchCeiling::create(device, &error);
    // This untimed frame creates the target and takes the first-use costs, and it shows whether
    // drawing works at all.
    if (!ceiling || ceiling->renderFrame(side, passes, samplesPerRay) < 0) return 0.0;
    std::vector<double> seconds;
    for (int frame = 0; frame < frames; ++frame) seconds.push_back(ceiling->renderFrame(side, passes, samplesPerRay));
    std::sort(seconds.begin(), seconds.end());
    // With 15 frames this is index 7, the middle one. At side 512 and 300 samples, a frame has
    // 78,643,200 samples, so a median of 0.02 s gives about 3.9e9 per second.
    const double median = seconds[seconds.size() / 2];
    return median > 0 ? double(MarchCeiling::samplesPerFrame(side, samplesPerRay)) / median : 0.0;
}

}  // namespace kxbench
