// Test seams of the graphics layer. A test arms the fault plan to make the n-th call of one kind
// fail with a result of its choosing, and turns on the render counters to see what a render did
// (draws by primitive type, effect passes begun by index, scenes begun per target, clears).
// Unarmed and uncounted, each seam is one branch on a plain global: no allocation, no lookup.
// The render states a render leaves behind are read back with IDirect3DDevice9::GetRenderState
// and GetTexture. Single-threaded, like the device.
#pragma once

#include "gpu/Result.h"
#include "gpu/Types.h"

struct IDirect3DSurface9;

namespace kxgpu {

// ---- Faults ----------------------------------------------------------------------------------

enum class FaultKind : unsigned {
    TextureCreation,          // D3DXCreateTexture, CreateTexture, CreateOffscreenPlainSurface
    VolumeCreation,           // D3DXCreateVolumeTexture, CreateVolumeTexture, ...FromFileExW
    RenderToSurfaceCreation,  // D3DXCreateRenderToSurface
    SurfaceLevel,             // IDirect3DTexture9::GetSurfaceLevel
    Description,              // GetDesc and GetLevelDesc of surfaces, textures and volumes
    Lock,                     // LockRect, LockBox, and Lock of vertex and index buffers
    EffectLoad,               // D3DXCreateEffectFromFileW
    TechniqueSearch,          // ID3DXEffect::FindNextValidTechnique
    VertexBufferCreation,     // CreateVertexBuffer
    IndexBufferCreation,      // CreateIndexBuffer
};
constexpr unsigned kFaultKindCount = 10;

// The nth call of `kind` from now (1 = the very next) returns `result` instead of doing its work;
// the arming is then spent. Arming a kind again replaces its earlier arming.
void armFault(FaultKind kind, unsigned nth, HRESULT result);
// Disarms every kind.
void clearFaults();

// RAII form for a test: arms in the constructor, clears every fault in the destructor.
class ScopedFault {
public:
    ScopedFault(FaultKind kind, unsigned nth, HRESULT result) { armFault(kind, nth, result); }
    ~ScopedFault() { clearFaults(); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

// ---- Counters --------------------------------------------------------------------------------

constexpr unsigned kCountedPrimitiveTypes = 7;  // indexed by D3DPRIMITIVETYPE (1..6)
constexpr unsigned kCountedPasses = 16;         // pass indices 0..15
constexpr unsigned kCountedTargets = 16;        // distinct render-to-surface targets

struct TargetScenes {
    const IDirect3DSurface9* target;  // nullptr for the back buffer's scenes
    unsigned scenes;
};

struct RenderCounters {
    unsigned draws[kCountedPrimitiveTypes];  // DrawPrimitive and DrawIndexedPrimitive calls
    unsigned passesBegun[kCountedPasses];    // successful ID3DXEffect::BeginPass calls
    unsigned clears;                          // successful Clear calls
    TargetScenes scenes[kCountedTargets];     // in order of first scene; unused entries are zero
};

// Zeroes the counters and starts counting.
void startCounting();
void stopCounting();
const RenderCounters& renderCounters();
// Scenes begun on target (nullptr: the back buffer) since startCounting.
unsigned scenesBegunOn(const IDirect3DSurface9* target);

// ---- Used by the layer itself ------------------------------------------------------------------

namespace seam {
extern bool g_faultsArmed;
extern bool g_counting;
HRESULT takeFault(FaultKind kind);
void countDraw(D3DPRIMITIVETYPE type);
void countPass(UINT pass);
void countClear();
void countScene(const IDirect3DSurface9* target);
}  // namespace seam

// S_OK, or the armed result when this call is the one chosen to fail.
inline HRESULT checkFault(FaultKind kind) { return seam::g_faultsArmed ? seam::takeFault(kind) : S_OK; }

inline void recordDraw(D3DPRIMITIVETYPE type) { if (seam::g_counting) seam::countDraw(type); }
inline void recordPass(UINT pass) { if (seam::g_counting) seam::countPass(pass); }
inline void recordClear() { if (seam::g_counting) seam::countClear(); }
inline void recordScene(const IDirect3DSurface9* target) { if (seam::g_counting) seam::countScene(target); }

}  // namespace kxgpu
