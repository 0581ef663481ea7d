// The per-frame update and drawing (see MainFrame.h). A new engine receives every setting
// before its first render, so the engine's own defaults never reach the screen; loading and
// re-windowing the volume happen here only, at most once per frame however many events came in.
#include "shell/MainFrame.h"

#include "shell/MainSettings.h"
#include "shell/MainSave.h"
#include "shell/MainText.h"
#include "engine/cDRR_HDCurve.h"
#include "engine/cDRR_ProxyGeometry.h"
#include "engine/cDRR_VDS.h"
#include "framework/DXUT.h"

#include <algorithm>

namespace {

// Runs when g_pEngine is null: on the first frame that has a dataset path, and again after a
// device loss, where OnD3D9LostDevice deleted the engine. The settings live in globals, so the new
// engine resumes where the old one stopped.
void createEngine(IDirect3DDevice9* device)
{
    g_pEngine = new cDRR_Engine(device, g_resolutionCode);
    g_pEngine->loadVolume(g_datasetPath);
    // The volume has just been loaded. If the flag stayed set, UpdateDRR would load it again in
    // this frame and zero the offset and the angles, losing the patient's position after a device
    // loss.
    g_reloadDataset = false;
    g_pEngine->m_pVolumeBox->translate(g_volumeOffset.x, g_volumeOffset.y, g_volumeOffset.z);
    g_pEngine->setVolumeRotation(g_cant, g_cranCaud, g_oblique);
    g_pEngine->setDetectorRotation(g_detectorYaw, g_detectorPitch, g_detectorRoll);
    g_pEngine->m_applyFilmCurve = g_applyExposureResponse;
    // Raising all three flags sends UpdateDRR through the image transform, the intensity window
    // and the render for the new engine.
    g_imageDirty = g_resolutionChanged = g_energyChanged = true;
    g_pEngine->m_earlyRayTermination = true;
    g_pEngine->m_pHDCurve->buildLUT(g_exposureStart, g_exposureEnd);
    g_pEngine->m_collimatorShape = g_collimationShape;
    g_pEngine->m_collimatorScale = D3DXVECTOR3(g_collX, 1.0f, g_collY);
    g_pEngine->m_accumulationMode = g_accumulationMode;
    g_pEngine->setGeometry(g_fov, g_sid, g_oid);
    g_pEngine->m_intensity = g_exposure;
    g_pEngine->m_passes = g_passes;
}

// The image fills a square at the client area's top left, beside the column of dialogs. A
// client narrower than the column gives a side of zero or less, and no image shows.
void updateImageTransform()
{
    RECT client{};
    GetClientRect(DXUTGetHWND(), &client);
    const int side = std::min(client.right - kPanelColumnWidth, client.bottom);
    // A side of 768 pixels with a 512-pixel texture gives a scale of 1.5.
    const float scale = static_cast<float>(side) / static_cast<float>(g_textureSize);
    const D3DXVECTOR2 scaling(scale, scale);
    D3DXMatrixTransformation2D(&g_imageTransform, nullptr, 0.0f, &scaling, nullptr, 0.0f, nullptr);
}

// Needs an engine. A newly chosen body part starts with no offset and no rotation, unlike one
// loaded by createEngine.
void reloadDataset()
{
    g_pEngine->loadVolume(g_datasetPath);
    g_volumeOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_cant = g_cranCaud = g_oblique = 0.0f;
}

void drawRadiograph()
{
    // Without a sprite or a rendered texture, the frame shows only the text and the dialogs.
    if (!g_pImageSprite || !g_pDrrTexture)
        return;
    g_pImageSprite->SetTransform(&g_imageTransform);
    g_pImageSprite->Begin(0);
    g_pImageSprite->Draw(g_pDrrTexture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    g_pImageSprite->End();
}

void drawDialogs(float elapsedTime)
{
    for (CDXUTDialog* dialog : DialogsInDrawingOrder())
        dialog->OnRender(elapsedTime);
}

}  // namespace

void UpdateDRR(IDirect3DDevice9* device)
{
    // The flags are left as they are, so changes made before a body part is chosen still count
    // once there is one.
    if (g_datasetPath.empty())
        return;
    if (!g_pEngine)
        createEngine(device);
    if (g_resolutionChanged) {
        g_resolutionChanged = false;
        g_imageDirty = true;
        updateImageTransform();
    }
    // The reload does not mark the image as changed. It relies on selectBodyPart raising
    // g_imageDirty together with g_reloadDataset.
    if (g_reloadDataset) {
        g_reloadDataset = false;
        reloadDataset();
    }
    // A changed energy leads to a render by itself; otherwise g_imageDirty decides, and an
    // unchanged frame keeps the texture it has.
    if (g_energyChanged) {
        g_energyChanged = false;
        g_pEngine->m_pVDS->setTransfer(g_windowLow, g_windowHigh, g_windowExponential, g_window16Bit);
    } else if (!g_imageDirty) {
        return;
    }
    g_imageDirty = false;
    g_pDrrTexture = g_pEngine->render();
}

void RenderText()
{
    CDXUTTextHelper text(g_pFont, g_pTextSprite, 15);
    text.Begin();
    text.SetInsertionPos(10, 0);
    text.SetForegroundColor(D3DCOLOR_ARGB(255, 255, 255, 0));
    wchar_t line[kTextSize];
    FormatBounded(line, kTextSize, L"%d, %ls", static_cast<int>(DXUTGetFPS()), DXUTGetFrameStats(false));
    text.DrawTextLine(line);
    text.DrawTextLine(DXUTGetDeviceStats());
    FormatBounded(line, kTextSize, L"Cant: %d,  Cran/Caud: %d,  Oblique: %d", static_cast<int>(g_cant),
                  static_cast<int>(g_cranCaud), static_cast<int>(g_oblique));
    text.DrawTextLine(line);
    text.End();
}

void OnD3D9FrameRender(IDirect3DDevice9* device, double, float elapsedTime, void*)
{
    // Comes first because it supplies the texture that drawRadiograph shows in this same frame.
    UpdateDRR(device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
        // The radiograph is drawn opaque: blending is off and its sprite is begun without the
        // alpha flag. Text and dialogs follow, so they lie on top.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        drawRadiograph();
        RenderText();
        drawDialogs(elapsedTime);
        device->EndScene();
    }
    // The request is a flag, so several clicks between two frames give one save. It is honoured
    // even when BeginScene failed.
    if (g_saveRequested) {
        SaveImage();
        g_saveRequested = false;
    }
}
