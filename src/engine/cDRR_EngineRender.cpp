// cDRR_Engine::render: the four stages of one radiograph, each a scene on its own render target,
// all through the effect's passes (shaders/ray_04.fx says what each pass computes):
//   1 entry points  box front faces, pass 0          -> entry target
//   2 directions    box back faces, pass 1           -> direction target
//   3 ray march     collimator fan, pass 2 or 6 per march pass, pass 3 between them
//                                                    -> accumulation target, added or maximised
//   4 film          film quad, pass 5 or 4           -> film target, the returned texture
// Results of the drawing calls are not examined: a failing call does not stop the render.
#include "engine/cDRR_Engine.h"

#include "engine/cDRR_HDCurve.h"
#include "engine/cDRR_LUT_ILS.h"
#include "engine/cDRR_ProxyGeometry.h"
#include "engine/cDRR_VDS.h"

#include <limits>

namespace {

constexpr D3DCOLOR kClearColour = 0xFF000000u;
constexpr DWORD kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
// Just over the square root of 3: the longest straight path through the unit texture cube.
constexpr float kMarchLength = 1.7321f;
const D3DXVECTOR4 kFilmColourCast(0.95f, 0.95f, 1.0f, 1.0f);

constexpr UINT kEntryPass = 0;
constexpr UINT kDirectionPass = 1;
constexpr UINT kSumPass = 2;
constexpr UINT kTerminationPass = 3;
constexpr UINT kFilmPass = 4;
constexpr UINT kFilmCurvePass = 5;
constexpr UINT kMaximumPass = 6;

// The detector's corners in its own plane (y = 0), in the order of uV1 to uV4.
const D3DXVECTOR3 kDetectorCorners[4] = {
    {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}};
const D3DXHANDLE kCornerParameters[4] = {"uV1", "uV2", "uV3", "uV4"};

D3DXMATRIX product(const D3DXMATRIX& first, const D3DXMATRIX& second, const D3DXMATRIX& third) {
    D3DXMATRIX firstTwo;
    D3DXMatrixMultiply(&firstTwo, &first, &second);
    D3DXMATRIX all;
    D3DXMatrixMultiply(&all, &firstTwo, &third);
    return all;
}

}  // namespace

IDirect3DTexture9* cDRR_Engine::render() {
    D3DXMatrixTransformation(&m_matVolume, nullptr, nullptr, nullptr, nullptr, &m_volumeOrientation, nullptr);
    m_matVolumeWVP = product(m_matVolume, m_matView, m_matProjection);
    D3DXMatrixTransformation(&m_matCollimator, nullptr, nullptr, &m_collimatorScale, nullptr, nullptr,
                             &m_collimatorTranslation);
    m_matCollimatorWVP = product(m_matCollimator, m_matView, m_matProjection);

    if (FAILED(m_pEffect->SetTechnique(m_hTechnique))) return m_pOutputTexture;
    UINT techniquePasses = 0;
    m_pEffect->Begin(&techniquePasses, 0);
    renderEntryPoints();
    renderDirections();
    renderRayMarch();
    renderFilm();
    m_pOutputTexture = m_pDynamicTexture4;
    m_pEffect->End();
    // End puts back the textures that the stages held at Begin; a render leaves them empty.
    emptyTextureStages();
    return m_pOutputTexture;
}

void cDRR_Engine::emptyTextureStages() {
    for (DWORD stage = 0; stage <= 4; ++stage) m_pDevice->SetTexture(stage, nullptr);
}

// The box is convex, so each covered pixel gets exactly one front face here and one back face in
// the next stage, whatever depth state the previous render left.
void cDRR_Engine::renderEntryPoints() {
    m_pRenderToSurface->BeginScene(m_pTextureSurface, nullptr);
    m_pDevice->Clear(0, nullptr, kClearFlags, kClearColour, 1.0f, 0);
    m_pEffect->SetMatrix("matWorldViewProj", &m_matVolumeWVP);
    m_pEffect->SetTexture("tVDS", nullptr);
    m_pEffect->SetTexture("tDIR", nullptr);
    m_pEffect->SetTexture("tEPT", nullptr);
    m_pEffect->SetTexture("tHD", nullptr);
    m_pEffect->SetFloat("uWindowSize", m_windowSize);
    m_pEffect->BeginPass(kEntryPass);
    m_pVolumeBox->draw();
    m_pEffect->EndPass();
    m_pRenderToSurface->EndScene(0);
}

// The source in the box's volume texture coordinates: the world's source turned back by the
// volume's rotation into the frame of the box's vertices. A source inside the box has no front
// face before it, so its rays have no entry point and start at the source itself.
D3DXVECTOR4 cDRR_Engine::sourceInVolume() const {
    const D3DXQUATERNION undo(-m_volumeOrientation.x, -m_volumeOrientation.y, -m_volumeOrientation.z,
                              m_volumeOrientation.w);
    D3DXMATRIX toBox;
    D3DXMatrixRotationQuaternion(&toBox, &undo);
    D3DXVECTOR3 inBox;
    D3DXVec3TransformCoord(&inBox, &m_eye, &toBox);
    const D3DXVECTOR3 source = m_pVolumeBox->textureCoordinate(inBox);
    return D3DXVECTOR4(source.x, source.y, source.z, 1.0f);
}

void cDRR_Engine::renderDirections() {
    const D3DXVECTOR4 source = sourceInVolume();
    m_pEffect->SetMatrix("matWorldViewProj", &m_matVolumeWVP);
    m_pEffect->SetTexture("tVDS", nullptr);
    m_pEffect->SetTexture("tDIR", nullptr);
    m_pEffect->SetTexture("tEPT", m_pDynamicTexture);
    m_pEffect->SetTexture("tHD", nullptr);
    m_pEffect->SetFloat("uWindowSize", m_windowSize);
    m_pEffect->SetVector("uEye", &source);
    // The box's faces are clockwise seen from outside: removing those leaves the back faces.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    m_pRenderToSurface2->BeginScene(m_pTextureSurface2, nullptr);
    m_pDevice->Clear(0, nullptr, kClearFlags, kClearColour, 1.0f, 0);
    m_pEffect->BeginPass(kDirectionPass);
    m_pVolumeBox->draw();
    m_pEffect->EndPass();
    m_pRenderToSurface2->EndScene(0);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// Depth cleared to 0 with the test "greater" lets every fan fragment through until a
// termination pass has written the fan's depth over a ray that has ended.
void cDRR_Engine::renderRayMarch() {
    m_pRenderToSurface3->BeginScene(m_pTextureSurface3, nullptr);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Only the sum (0) and the maximum (2) are marched; any other mode leaves the cleared
    // accumulation, which the film pass still maps.
    int samples = 0;
    UINT marchPass = kSumPass;
    if (m_accumulationMode == 0) {
        samples = 12;
        m_pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    } else if (m_accumulationMode == 2) {
        samples = 8;
        marchPass = kMaximumPass;
        m_pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
    }
    m_pDevice->Clear(0, nullptr, kClearFlags, kClearColour, 0.0f, 0);
    m_renderIntensity = m_intensity;
    if (samples > 0) marchPasses(marchPass, samples);

    m_pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_pRenderToSurface3->EndScene(0);
}

// m_passes passes of `samples` samples each cover the march length; the start of each pass is
// reached by repeated single-precision addition, as the step table's users expect.
void cDRR_Engine::marchPasses(UINT marchPass, int samples) {
    const float segment = m_passes > 0 ? kMarchLength / static_cast<float>(m_passes)
                                       : std::numeric_limits<float>::infinity();
    m_rayStart = 0.0f;
    m_rayDelta = segment / static_cast<float>(samples);

    m_pEffect->SetMatrix("matWorldViewProj", &m_matCollimatorWVP);
    m_pEffect->SetTexture("tVDS", m_pVDS->m_pVolume);
    m_pEffect->SetTexture("tDIR", m_pDynamicTexture2);
    m_pEffect->SetTexture("tEPT", m_pDynamicTexture);
    m_pEffect->SetTexture("tHD", nullptr);
    m_pEffect->SetTexture("tILS", m_pILS->m_Texture);
    m_pEffect->SetFloat("uWindowSize", m_windowSize);
    m_pEffect->SetFloat("uIntensity", m_renderIntensity);
    m_pEffect->SetFloat("uStart", m_rayStart);
    m_pEffect->SetFloat("uDelta", m_rayDelta);
    m_pEffect->SetVector("uV1", &m_boxSize);
    const D3DXVECTOR4 source = sourceInVolume();
    m_pEffect->SetVector("uEye", &source);

    for (int i = 0; i < m_passes; ++i) {
        m_pEffect->BeginPass(marchPass);
        m_pCollimator->draw(m_collimatorShape);
        m_pEffect->EndPass();
        m_rayStart = m_rayStart + segment;
        m_pEffect->SetFloat("uStart", m_rayStart);
        if (m_earlyRayTermination && i < m_passes - 1) {
            // Source factor zero keeps the termination pass's colour out of a sum.
            m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            m_pEffect->BeginPass(kTerminationPass);
            m_pCollimator->draw(m_collimatorShape);
            m_pEffect->EndPass();
            m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        }
    }
}

// The detector's corners, projected from the source, give the points of the accumulated image
// that the film's corners show. An untilted detector fills the view, so they are the image's own
// corners and the film copies it one to one.
void cDRR_Engine::setDetectorCorners() {
    D3DXMatrixTransformation(&m_matDetector, nullptr, nullptr, &m_detectorScale, nullptr, &m_detectorOrientation,
                             &m_lookAt);
    const D3DXMATRIX toScreen = product(m_matDetector, m_matView, m_matProjection);
    for (int k = 0; k < 4; ++k) {
        D3DXVECTOR3 projected;
        D3DXVec3TransformCoord(&projected, &kDetectorCorners[k], &toScreen);
        const D3DXVECTOR4 corner((projected.x + 1.0f) * 0.5f, 1.0f - (projected.y + 1.0f) * 0.5f, 0.0f, 0.0f);
        m_pEffect->SetVector(kCornerParameters[k], &corner);
    }
}

void cDRR_Engine::renderFilm() {
    setDetectorCorners();
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    emptyTextureStages();

    m_pEffect->SetMatrix("matWorldViewProj", &m_matOrtho);
    m_pEffect->SetTexture("tVDS", nullptr);
    m_pEffect->SetTexture("tDIR", nullptr);
    m_pEffect->SetTexture("tEPT", nullptr);
    m_pEffect->SetTexture("tHD", m_pHDCurve->m_LvlFuncTexture);
    m_pEffect->SetTexture("tRES", m_pDynamicTexture3);
    m_pEffect->SetFloat("uWindowSize", m_windowSize);
    m_pEffect->SetFloat("uIntensity", m_renderIntensity);
    m_pEffect->SetVector("uFilmColourCast", &kFilmColourCast);

    m_pRenderToSurface4->BeginScene(m_pTextureSurface4, nullptr);
    m_pDevice->Clear(0, nullptr, kClearFlags, kClearColour, 1.0f, 0);
    m_pEffect->BeginPass(m_applyFilmCurve ? kFilmCurvePass : kFilmPass);
    m_pFilmQuad->draw();
    m_pEffect->EndPass();
    m_pRenderToSurface4->EndScene(0);
}
