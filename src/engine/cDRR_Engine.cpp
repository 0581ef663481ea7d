// cDRR_Engine: construction and release of the renderer, volume loading, the source and
// detector geometry, the four render targets and the loading of the effect "ray_04.fxo".
// The render stages themselves are in cDRR_EngineRender.cpp.
//
// Every owned handle starts empty and is emptied when released, so destroy works on an engine
// whose construction stopped anywhere and may run any number of times.
#include "engine/cDRR_Engine.h"

#include "engine/cDRR_Exception.h"
#include "engine/cDRR_HDCurve.h"
#include "engine/cDRR_LUT_ILS.h"
#include "engine/cDRR_ProxyGeometry.h"
#include "engine/cDRR_VDS.h"
#include "os/Os.h"

#include <cmath>
#include <string_view>

namespace {

// Goes with a line number into each exception thrown from this file. Those numbers are literals at
// the call or in the recipes below, so moving code does not change what is logged.
constexpr const wchar_t* kSourceFile = L"src\\cDRR_Engine";
constexpr const wchar_t* kEffectFileName = L"ray_04.fxo";
// Pi / 180 in single precision: 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kStepTableSide = 64;
constexpr DWORD kModulePathCapacity = 256;

[[noreturn]] void throwEngineError(int line, int code, HRESULT result, const wchar_t* message,
                                   const wchar_t* detail) {
    throw cDRR_Exception(kSourceFile, line, KX_BUILD_TIMESTAMP, code, result, message, detail);
}

// Takes the pointer by reference, so the caller's own field becomes null and a second call finds
// nothing to release.
template <typename T>
void releaseAndEmpty(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Deleting null does nothing, so no test is needed. T must be a complete type here, which is why
// the sub-objects' headers are included above.
template <typename T>
void deleteAndEmpty(T*& object) {
    delete object;
    object = nullptr;
}

float radians(float degrees) { return degrees * kDegreesToRadians; }

// What the error log records when one step of a target's creation fails.
struct StepFailure {
    // The literal reported as the source line, not the position of the failing call.
    int line;
    int code;
    const wchar_t* message;
    const wchar_t* detail;
};

// One render target: its format, whether it is square by construction (the film target passes
// the width for both sides) and the failure of each of its four creation steps.
struct TargetRecipe {
    D3DFORMAT format;
    bool widthForBothSides;
    StepFailure texture;
    StepFailure surfaceLevel;
    StepFailure description;
    StepFailure renderToSurface;
};

// The accumulation target holds 32-bit floats rather than 8 bits per channel: 25 or more march
// passes blended into 8 bits round every pass, so a faint pass vanishes and a bright sum drifts
// by several per cent. The film pass clamps what it reads to 0..1, as the 8-bit target would.
const TargetRecipe kEntryTarget = {
    D3DFMT_A32B32G32R32F, false,
    {489, 10010, L"D3DXCreateTexture", L"m_pDynamicTexture"},
    {497, 10020, L"m_pDynamicTexture->GetSurfaceLevel", L"m_pTextureSurface"},
    {503, 10030, L"IDirect3DTexture9::GetDesc();", L"m_pTextureSurface"},
    {517, 10040, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface"}};
const TargetRecipe kDirectionTarget = {
    D3DFMT_A32B32G32R32F, false,
    {546, 10050, L"D3DXCreateTexture", L" "},
    {554, 10060, L"m_pDynamicTexture2->GetSurfaceLevel( 0, &m_pTextureSurface2 )", L" "},
    {560, 10070, L"m_pTextureSurface2->GetDesc( &desc )", L" "},
    {574, 10080, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface2"}};
// The ray march blends into this target by sum or by maximum, and the film pass then reads it as
// "tRES".
const TargetRecipe kAccumulationTarget = {
    D3DFMT_A32B32G32R32F, false,
    {605, 10090, L"D3DXCreateTexture", L"m_pDynamicTexture3"},
    {613, 10100, L"m_pDynamicTexture3->GetSurfaceLevel( 0, &m_pTextureSurface3 )", L" "},
    {619, 10110, L"m_pTextureSurface3->GetDesc( &desc )", L" "},
    {633, 10120, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface3"}};
// Eight bits per channel are enough here, since the film is drawn once with blending off and
// nothing accumulates in it.
const TargetRecipe kFilmTarget = {
    D3DFMT_A8R8G8B8, true,
    {659, 10140, L"D3DXCreateTexture", L"m_pDynamicTexture4"},
    {666, 10150, L"m_pDynamicTexture4->GetSurfaceLevel( 0, &m_pTextureSurface4 )", L" "},
    {671, 10160, L"m_pTextureSurface4->GetDesc( &desc )", L" "},
    {684, 10170, L"D3DXCreateRenderToSurface", L"m_pRenderToSurface4"}};

// FAILED is true only for negative results, so success codes other than S_OK pass as well.
void throwOnFailure(HRESULT result, const StepFailure& failure) {
    if (FAILED(result)) throwEngineError(failure.line, failure.code, result, failure.message, failure.detail);
}

// GetSurfaceLevel adds a reference of its own, so the surface needs its own Release besides the
// texture's.
void releaseTarget(ID3DXRenderToSurface*& renderToSurface, IDirect3DTexture9*& texture,
                   IDirect3DSurface9*& surface) {
    releaseAndEmpty(renderToSurface);
    releaseAndEmpty(texture);
    releaseAndEmpty(surface);
}

// Texture, its level-0 surface, the surface's description, then a render-to-surface object of
// the size and format really created. Each step is tested at once; a failure keeps what the
// earlier steps made, for releaseRenderTargets to take.
void createTarget(IDirect3DDevice9* device, int width, int height, const TargetRecipe& recipe,
                  ID3DXRenderToSurface*& renderToSurface, IDirect3DTexture9*& texture,
                  IDirect3DSurface9*& surface) {
    // The creation calls below overwrite these pointers, so whatever they still hold has to be
    // released first or it would leak.
    releaseTarget(renderToSurface, texture, surface);
    const UINT side = static_cast<UINT>(width);
    const UINT secondSide = recipe.widthForBothSides ? side : static_cast<UINT>(height);
    // One mip level only. Direct3D 9 accepts render-target usage only in the default pool.
    throwOnFailure(D3DXCreateTexture(device, side, secondSide, 1, D3DUSAGE_RENDERTARGET, recipe.format,
                                     D3DPOOL_DEFAULT, &texture),
                   recipe.texture);
    throwOnFailure(texture->GetSurfaceLevel(0, &surface), recipe.surfaceLevel);
    D3DSURFACE_DESC desc{};
    // D3DX may adjust a requested size or format to what the device supports, so the next step
    // uses the description of the real surface.
    throwOnFailure(surface->GetDesc(&desc), recipe.description);
    // TRUE with D3DFMT_D16 asks for a 16-bit depth buffer. The ray march depends on it to shut out
    // rays that have ended.
    throwOnFailure(D3DXCreateRenderToSurface(device, desc.Width, desc.Height, desc.Format, TRUE, D3DFMT_D16,
                                             &renderToSurface),
                   recipe.renderToSurface);
}

}  // namespace

// ---- Construction and release ----------------------------------------------------------------

cDRR_Engine::cDRR_Engine(IDirect3DDevice9* device, int resolutionCode)
    : m_pDevice(device),
      m_pEffect(nullptr),
      m_hTechnique(nullptr),
      m_pRenderToSurface(nullptr),
      m_pDynamicTexture(nullptr),
      m_pTextureSurface(nullptr),
      m_pRenderToSurface2(nullptr),
      m_pDynamicTexture2(nullptr),
      m_pTextureSurface2(nullptr),
      m_pRenderToSurface3(nullptr),
      m_pDynamicTexture3(nullptr),
      m_pTextureSurface3(nullptr),
      m_pRenderToSurface4(nullptr),
      m_pDynamicTexture4(nullptr),
      m_pTextureSurface4(nullptr),
      m_pOutputTexture(nullptr),
      m_pVolumeBox(nullptr),
      m_pCollimator(nullptr),
      m_pVDS(nullptr),
      m_pHDCurve(nullptr),
      m_pILS(nullptr),
      m_pFilmQuad(nullptr),
      m_resolutionCode(resolutionCode) {
    // C++ runs no destructor for an object whose constructor throws, so the cleanup has to happen
    // here. It relies on the initialiser list having set every owned pointer to null before init
    // starts.
    try {
        init();
    } catch (...) {
        destroy();
        throw;
    }
}

// Each sub-object is stored in its member as soon as it exists, so a later throw lets destroy find
// it. The source and detector distances, the view and projection matrices, the detector rotation
// and the box size get no value here; setGeometry, setDetectorRotation and loadVolume supply them
// before a render can use them.
void cDRR_Engine::init() {
    m_intensity = 250.0f;
    m_passes = 10;
    m_fov = 20;
    m_earlyRayTermination = false;
    // The ray march handles only modes 0 and 2, so with this default the film maps a cleared
    // accumulation until another mode is set.
    m_accumulationMode = 1;
    // A view one unit wide and high matches the quad's corners at plus and minus 0.5, so the film
    // quad exactly covers its target. Its depth of 0.5 lies inside the 0 to 1 range.
    D3DXMatrixOrthoLH(&m_matOrtho, 1.0f, 1.0f, 0.0f, 1.0f);
    m_pFilmQuad = new cDRR_FilmQuad(m_pDevice,
                                    -0.5f, 0.5f, 0.5f, 0.0f, 0.0f,
                                    0.5f, 0.5f, 0.5f, 1.0f, 0.0f,
                                    0.5f, -0.5f, 0.5f, 1.0f, 1.0f,
                                    -0.5f, -0.5f, 0.5f, 0.0f, 1.0f,
                                    0.0f, 1.0f, 0.0f);
    m_volumeOrientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    m_collimatorScale = D3DXVECTOR3(0.1f, 0.1f, 0.0f);
    m_collimatorShape = 0;
    m_collimatorTranslation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_pVolumeBox = new cDRR_VolumeBox(m_pDevice);
    m_pCollimator = new cDRR_Collimator(m_pDevice);
    m_pILS = new cDRR_LUT_ILS(m_pDevice, kStepTableSide);
    m_pILS->createTexture();
    m_pVDS = new cDRR_VDS(m_pDevice);
    m_pHDCurve = new cDRR_HDCurve(m_pDevice);
    m_pHDCurve->createLevelFunctionTexture();
    createEffect();
    createRenderTargets();
    m_applyFilmCurve = false;
}

// The buffers and textures inside the sub-objects are released through their public fields before
// the objects holding them are deleted. The device is borrowed and is left alone.
void cDRR_Engine::destroy() {
    if (m_pFilmQuad) {
        releaseAndEmpty(m_pFilmQuad->m_pVertexBuffer);
        releaseAndEmpty(m_pFilmQuad->m_pIndexBuffer);
        deleteAndEmpty(m_pFilmQuad);
    }
    if (m_pHDCurve) {
        releaseAndEmpty(m_pHDCurve->m_LvlFuncTexture);
        deleteAndEmpty(m_pHDCurve);
    }
    if (m_pILS) {
        releaseAndEmpty(m_pILS->m_Texture);
        deleteAndEmpty(m_pILS);
    }
    deleteAndEmpty(m_pVDS);
    if (m_pVolumeBox) {
        releaseAndEmpty(m_pVolumeBox->m_pVertexBuffer);
        deleteAndEmpty(m_pVolumeBox);
    }
    if (m_pCollimator) {
        releaseAndEmpty(m_pCollimator->m_pVertexBuffer);
        deleteAndEmpty(m_pCollimator);
    }
    releaseAndEmpty(m_pEffect);
    // The handle belongs to the effect just released and means nothing without it.
    m_hTechnique = nullptr;
    releaseRenderTargets();
}

// ---- Volume and geometry ---------------------------------------------------------------------

void cDRR_Engine::loadVolume(std::wstring stem) {
    // Comes first because every step below reads what the load fills in.
    m_pVDS->load(stem);
    m_pVolumeBox->rebuild(m_pVDS->m_extent, m_pVDS->m_size, m_pVDS->m_offset);
    m_volumeOrientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    // The ray march passes this to the effect as "uV1". The film stage reuses that parameter for a
    // detector corner, so the march sets it again on each render.
    m_boxSize = D3DXVECTOR4(m_pVDS->m_size.x, m_pVDS->m_size.y, m_pVDS->m_size.z, 1.0f);
    m_pILS->buildLUT(static_cast<int>(m_pVDS->m_fileDesc.Width), static_cast<int>(m_pVDS->m_fileDesc.Height),
                     static_cast<int>(m_pVDS->m_fileDesc.Depth), 1.0f);
}

// Replaces the orientation rather than adding to it. D3DX applies roll first, then pitch, then
// yaw. The volume's matrix is built in render, so the change shows in the next image.
void cDRR_Engine::setVolumeRotation(float yaw, float pitch, float roll) {
    D3DXQuaternionRotationYawPitchRoll(&m_volumeOrientation, radians(yaw), radians(pitch), radians(roll));
}

// Only the film stage uses this orientation, to choose which points of the accumulated image the
// film's corners show; the rays themselves do not change.
void cDRR_Engine::setDetectorRotation(int yaw, int pitch, int roll) {
    D3DXQuaternionRotationYawPitchRoll(&m_detectorOrientation, radians(static_cast<float>(yaw)),
                                       radians(static_cast<float>(pitch)), radians(static_cast<float>(roll)));
}

// A hundred user units make one scene unit, so a fov of 20 gives a detector scale of 0.2. The
// fields are stored first because both updates read them. sid must be positive, as the projection
// divides by it.
void cDRR_Engine::setGeometry(int fov, int sid, int oid) {
    m_fov = fov;
    m_sid = sid;
    m_oid = oid;
    const float scale = static_cast<float>(fov) / 100.0f;
    m_detectorScale = D3DXVECTOR3(scale, scale, scale);
    updateProjection();
    updateView();
}

// The vertical angle spans a detector of side FOV seen from SID; the far plane lies at twice the
// source-to-image distance in scene units.
void cDRR_Engine::updateProjection() {
    // Both sides are converted before dividing, which avoids integer division. With fov 20 and sid
    // 100 the quotient is 0.1, the full angle about 0.199 radians (11.4 degrees) and the far plane
    // 2.0. At the detector's distance of 1.0 that angle spans 0.2, the detector's own scale.
    const float quotient = static_cast<float>(m_fov) / static_cast<float>(2 * m_sid);
    const float halfAngle = static_cast<float>(std::atan(static_cast<double>(quotient)));
    const float fovy = 2.0f * halfAngle;
    const float farPlane = static_cast<float>(m_sid) / 50.0f;
    // The aspect ratio of 1 fits the square targets.
    D3DXMatrixPerspectiveFovLH(&m_matProjection, fovy, 1.0f, 0.001f, farPlane);
}

// The volume turns about the origin, with the source above it and the detector below. With sid 100
// and oid 20 the eye is at y = 0.8 and the detector at y = -0.2, one scene unit apart. The view
// runs along the y axis, so the up vector must be another axis; a parallel one would leave the
// view matrix undefined.
void cDRR_Engine::updateView() {
    m_eye = D3DXVECTOR3(0.0f, static_cast<float>(m_sid - m_oid) / 100.0f, 0.0f);
    m_lookAt = D3DXVECTOR3(0.0f, static_cast<float>(-m_oid) / 100.0f, 0.0f);
    m_up = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    D3DXMatrixLookAtLH(&m_matView, &m_eye, &m_lookAt, &m_up);
}

// ---- Render targets --------------------------------------------------------------------------

int cDRR_Engine::targetSideForCode(int resolutionCode) {
    // Codes 9 and 10 are the powers of two of their sides. Any other code, 11 included, gives 256.
    switch (resolutionCode) {
        case 9: return 512;
        case 10: return 1024;
        default: return 256;
    }
}

// All four old targets go before the first new one is made, so two sets never take up memory
// together. The sizes must be set before the four creators, which read them. If one throws, the
// targets already made stay until the next release.
void cDRR_Engine::createRenderTargets() {
    releaseRenderTargets();
    const int side = targetSideForCode(m_resolutionCode);
    m_windowSize = static_cast<float>(side);
    m_targetWidth = side;
    m_targetHeight = side;
    createEntryTarget();
    createDirectionTarget();
    createAccumulationTarget();
    createFilmTarget();
}

void cDRR_Engine::releaseRenderTargets() {
    releaseTarget(m_pRenderToSurface, m_pDynamicTexture, m_pTextureSurface);
    releaseTarget(m_pRenderToSurface2, m_pDynamicTexture2, m_pTextureSurface2);
    releaseTarget(m_pRenderToSurface3, m_pDynamicTexture3, m_pTextureSurface3);
    releaseTarget(m_pRenderToSurface4, m_pDynamicTexture4, m_pTextureSurface4);
}

void cDRR_Engine::createEntryTarget() {
    createTarget(m_pDevice, m_targetWidth, m_targetHeight, kEntryTarget, m_pRenderToSurface, m_pDynamicTexture,
                 m_pTextureSurface);
}

void cDRR_Engine::createDirectionTarget() {
    createTarget(m_pDevice, m_targetWidth, m_targetHeight, kDirectionTarget, m_pRenderToSurface2,
                 m_pDynamicTexture2, m_pTextureSurface2);
}

void cDRR_Engine::createAccumulationTarget() {
    createTarget(m_pDevice, m_targetWidth, m_targetHeight, kAccumulationTarget, m_pRenderToSurface3,
                 m_pDynamicTexture3, m_pTextureSurface3);
}

void cDRR_Engine::createFilmTarget() {
    createTarget(m_pDevice, m_targetWidth, m_targetHeight, kFilmTarget, m_pRenderToSurface4, m_pDynamicTexture4,
                 m_pTextureSurface4);
}

// ---- Effect ----------------------------------------------------------------------------------

std::wstring cDRR_Engine::effectPathBeside(const wchar_t* executablePath) {
    // The view does not copy the text, so the path must be a valid, terminated string for the
    // whole call. With '/' as separator, "/opt/app/viewer" has its last one at index 8; nine
    // characters are kept and the result is "/opt/app/ray_04.fxo".
    const std::wstring_view path(executablePath);
    const size_t separator = path.rfind(kPathSeparator);
    const std::wstring_view folder = separator == std::wstring_view::npos ? std::wstring_view() : path.substr(0, separator + 1);
    return std::wstring(folder) + kEffectFileName;
}

void cDRR_Engine::createEffect() {
    // Zero-filled, so if the call below writes nothing the path is an empty string and the effect
    // is looked for under its bare name.
    wchar_t modulePath[kModulePathCapacity] = {};
    GetModuleFileNameW(nullptr, modulePath, kModulePathCapacity);
    const std::wstring effectPath = effectPathBeside(modulePath);
    const HRESULT loaded =
        D3DXCreateEffectFromFileW(m_pDevice, effectPath.c_str(), nullptr, nullptr, 0, nullptr, &m_pEffect, nullptr);
    if (FAILED(loaded)) {
        // Keeps destroy from releasing whatever a failed load may have left in the pointer.
        m_pEffect = nullptr;
        throwEngineError(716, 10230, loaded, L"Failed to D3DXCreateEffectFromFile!", kEffectFileName);
    }
    // A null start asks for the first technique that the device can run. If this fails, the loaded
    // effect stays in its member for destroy to release.
    const HRESULT found = m_pEffect->FindNextValidTechnique(nullptr, &m_hTechnique);
    if (FAILED(found)) throwEngineError(722, 10240, found, L"Failed to FindNextValidTechnique!", L" ");
}
