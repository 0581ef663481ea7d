// The five control-panel handlers and the beam-energy mapping (see MainHandlers.h). They
// dispatch on the control ID alone; the event code and user context play no part.
#include "shell/MainHandlers.h"

#include "shell/MainControls.h"
#include "shell/MainSettings.h"
#include "shell/MainText.h"
#include "shell/MainPanelMappings.h"
#include "engine/cDRR_HDCurve.h"
#include "framework/DXUT.h"
#include "os/Os.h"

#include <cstdint>

namespace {

// The cast is unchecked, so the caller must first have matched the control ID to a slider. The
// same holds for isChecked and check boxes.
int sliderValue(CDXUTControl* control)
{
    return static_cast<CDXUTSlider*>(control)->GetValue();
}

bool isChecked(CDXUTControl* control)
{
    return static_cast<CDXUTCheckBox*>(control)->GetChecked();
}

// The format must take exactly one int. A label that the dialog does not have is skipped.
void setLabel(CDXUTDialog& dialog, int labelID, const wchar_t* format, int value)
{
    wchar_t text[kTextSize];
    FormatBounded(text, kTextSize, format, value);
    if (CDXUTStatic* label = dialog.GetStatic(labelID))
        label->SetText(text);
}

void setSlider(CDXUTDialog& dialog, int sliderID, int value)
{
    if (CDXUTSlider* slider = dialog.GetSlider(sliderID))
        slider->SetValue(value);
}

// Without an engine the values simply wait in the globals, and createEngine hands them over later.
// The other pushes in these handlers work the same way.
void pushGeometry()
{
    if (g_pEngine)
        g_pEngine->setGeometry(g_fov, g_sid, g_oid);
}

void pushDetectorRotation()
{
    if (g_pEngine)
        g_pEngine->setDetectorRotation(g_detectorYaw, g_detectorPitch, g_detectorRoll);
}

// The view dialog's sliders: each sets one whole-number setting, rewrites its label and pushes
// the geometry or the detector rotation.
struct ViewSlider {
    int id;
    int labelID;
    const wchar_t* format;
    // The global that the slider controls. It is written before push runs, because push takes its
    // values from the globals.
    int* setting;
    void (*push)();
};

// A new view slider needs a row here, a control in buildViewDialog and a place in LayOutPanel. The
// formats are repeated in buildViewDialog, so change both or the label will alter its wording on
// the first move.
const ViewSlider kViewSliders[] = {
    {IDC_FOV, IDC_FOV_LABEL, L"FOV: %d", &g_fov, pushGeometry},
    {IDC_SID, IDC_SID_LABEL, L"SID: %d", &g_sid, pushGeometry},
    {IDC_OID, IDC_OID_LABEL, L"OID: %d", &g_oid, pushGeometry},
    {IDC_ROLL, IDC_ROLL_LABEL, L"Roll: %d", &g_detectorRoll, pushDetectorRotation},
    {IDC_PITCH, IDC_PITCH_LABEL, L"Pitc: %d", &g_detectorPitch, pushDetectorRotation},
};

// OnViewGUIEvent sends every ID it does not know here. One that is not in the table changes
// nothing and does not even mark the image.
void moveViewSlider(int controlID, CDXUTControl* control)
{
    for (const ViewSlider& slider : kViewSliders) {
        if (slider.id != controlID)
            continue;
        g_imageDirty = true;
        *slider.setting = sliderValue(control);
        setLabel(g_viewDialog, slider.labelID, slider.format, *slider.setting);
        slider.push();
        return;
    }
}

void selectBodyPart(CDXUTControl* control)
{
    g_imageDirty = true;
    g_reloadDataset = true;
    const DXUTComboBoxItem* item = static_cast<CDXUTComboBox*>(control)->GetSelectedItem();
    // With nothing selected the old path stays, but both flags are already up, so the next frame
    // loads the same volume again.
    if (!item)
        return;
    wchar_t path[kTextSize];
    // Choosing Knee gives the data folder, the separator and the stem knee; no file extension is
    // added here.
    FormatBounded(path, kTextSize, L"%ls%lc%ls", g_dataFolder, kPathSeparator,
                  static_cast<const wchar_t*>(item->pData));
    g_datasetPath = path;
}

void selectResolution(CDXUTControl* control)
{
    g_imageDirty = true;
    const DXUTComboBoxItem* item = static_cast<CDXUTComboBox*>(control)->GetSelectedItem();
    if (!item)
        return;
    // The item's data is the number itself, stored as a pointer by codeData, and must not be
    // dereferenced.
    const auto code = reinterpret_cast<std::intptr_t>(item->pData);
    // Only 9 and 10 pass through; any other code becomes 8, so targetSideForCode sees just these
    // three values.
    g_resolutionCode = (code == 9 || code == 10) ? static_cast<int>(code) : 8;
    // The side must be up to date before the next frame, where updateImageTransform divides by it.
    g_textureSize = cDRR_Engine::targetSideForCode(g_resolutionCode);
    g_resolutionChanged = true;
    // Choosing the current resolution again leaves the render targets alone. createRenderTargets
    // takes no argument, so the engine's code is set before the call.
    if (g_pEngine && g_pEngine->m_resolutionCode != g_resolutionCode) {
        g_pEngine->m_resolutionCode = g_resolutionCode;
        g_pEngine->createRenderTargets();
    }
}

// Any label ID other than the X label gets the Y text. The number is padded to three digits, so 5
// shows as 005.
void showCollimation(int labelID, int thousandths)
{
    setLabel(g_collimationDialog, labelID, labelID == IDC_COLL_X_LABEL ? L"X: %03d" : L"Y: %03d", thousandths);
}

// Moves one collimation axis; in round ("Iris") mode the other axis follows.
void moveCollimation(int value, float& axis, int labelID, float& other, int otherSliderID, int otherLabelID)
{
    // axis and other refer to g_collX and g_collY in either order, so one function serves both
    // sliders. OnCollimationGUIEvent passes the result to the engine afterwards.
    axis = CollimationFromThousandths(value);
    g_imageDirty = true;
    showCollimation(labelID, value);
    if (g_collimationShape != 0)
        return;
    other = axis;
    // The following slider's position is worked out from the stored axis, as
    // buildCollimationDialog does for the starting position.
    const int thousandths = CollimationThousandths(other);
    setSlider(g_collimationDialog, otherSliderID, thousandths);
    showCollimation(otherLabelID, thousandths);
}

void chooseIris()
{
    g_imageDirty = true;
    // X wins: the old Y is overwritten, so going back to Leaf does not restore it. X itself is
    // unchanged, which is why only the Y label is rewritten below.
    g_collY = g_collX;
    g_collimationShape = 0;
    const int thousandths = CollimationThousandths(g_collX);
    setSlider(g_collimationDialog, IDC_COLL_X, thousandths);
    setSlider(g_collimationDialog, IDC_COLL_Y, thousandths);
    showCollimation(IDC_COLL_Y_LABEL, thousandths);
}

}  // namespace

void OnPartGUIEvent(UINT, int controlID, CDXUTControl* control, void*)
{
    switch (controlID) {
    case IDC_SAVE:
        // Only a request; OnD3D9FrameRender does the saving once the scene has ended.
        g_saveRequested = true;
        static_cast<CDXUTButton*>(control)->SetText(g_saveButtonText);
        break;
    case IDC_PART:
        selectBodyPart(control);
        break;
    default:
        break;
    }
}

void OnViewGUIEvent(UINT, int controlID, CDXUTControl* control, void*)
{
    switch (controlID) {
    case IDC_TOGGLEFULLSCREEN:
        DXUTToggleFullScreen();
        break;
    case IDC_RESOLUTION:
        selectResolution(control);
        break;
    case IDC_MAXIP:
        g_imageDirty = true;
        // buildViewDialog tests for the same 2 when it sets the box's starting state, so the two
        // places must agree.
        g_accumulationMode = isChecked(control) ? 2 : 0;
        if (g_pEngine)
            g_pEngine->m_accumulationMode = g_accumulationMode;
        break;
    default:
        moveViewSlider(controlID, control);
        break;
    }
}

void OnBeamGUIEvent(UINT, int controlID, CDXUTControl* control, void*)
{
    g_imageDirty = true;
    switch (controlID) {
    case IDC_ENERGY:
        // The label keeps its one fixed text (see kEnergyLabel): only the window changes.
        g_energyChanged = true;
        // Called for its effect on the window globals; the returned kV is not needed. UpdateDRR
        // passes the window to the engine when it finds g_energyChanged set.
        EnergyIndexToKv(sliderValue(control));
        break;
    case IDC_INTENSITY:
        g_intensity = sliderValue(control);
        setLabel(g_beamDialog, IDC_INTENSITY_LABEL, L"Intensity: %d", g_intensity);
        // Must come before the push, because the engine is given g_exposure and not the slider's
        // g_intensity.
        UpdateExposure();
        if (g_pEngine)
            g_pEngine->m_intensity = g_exposure;
        break;
    case IDC_PASSES:
        g_passes = sliderValue(control);
        setLabel(g_beamDialog, IDC_PASSES_LABEL, L"Passes: %d", g_passes);
        if (g_pEngine)
            g_pEngine->m_passes = g_passes;
        break;
    default:
        break;
    }
}

void OnCollimationGUIEvent(UINT, int controlID, CDXUTControl* control, void*)
{
    switch (controlID) {
    case IDC_IRIS:
        chooseIris();
        break;
    case IDC_LEAF:
        // Leaf leaves both axes where they are and only lets them move apart from now on.
        g_imageDirty = true;
        g_collimationShape = 1;
        break;
    case IDC_COLL_X:
        moveCollimation(sliderValue(control), g_collX, IDC_COLL_X_LABEL, g_collY, IDC_COLL_Y, IDC_COLL_Y_LABEL);
        break;
    case IDC_COLL_Y:
        moveCollimation(sliderValue(control), g_collY, IDC_COLL_Y_LABEL, g_collX, IDC_COLL_X, IDC_COLL_X_LABEL);
        break;
    default:
        break;
    }
    // Both axes are sent after every event, since in round mode moving one slider changes the two
    // of them.
    if (g_pEngine) {
        g_pEngine->m_collimatorShape = g_collimationShape;
        g_pEngine->m_collimatorScale = D3DXVECTOR3(g_collX, 1.0f, g_collY);
    }
}

void OnExposureGUIEvent(UINT, int controlID, CDXUTControl* control, void*)
{
    g_imageDirty = true;
    switch (controlID) {
    case IDC_EXPOSURE_APPLY:
        g_applyExposureResponse = isChecked(control);
        break;
    case IDC_EXPOSURE_START:
        g_exposureStart = sliderValue(control);
        setLabel(g_exposureDialog, IDC_EXPOSURE_START_LABEL, L"Start: %d", g_exposureStart);
        break;
    case IDC_EXPOSURE_END:
        g_exposureEnd = sliderValue(control);
        setLabel(g_exposureDialog, IDC_EXPOSURE_END_LABEL, L"End: %d", g_exposureEnd);
        break;
    default:
        break;
    }
    // The curve table is rebuilt on every event of this dialog, even when only the apply box
    // changed.
    if (g_pEngine) {
        g_pEngine->m_applyFilmCurve = g_applyExposureResponse;
        g_pEngine->m_pHDCurve->buildLUT(g_exposureStart, g_exposureEnd);
    }
}

// Position 2, where the slider starts, gives 55 kV. The four window globals describe one energy
// and must be replaced together.
int EnergyIndexToKv(int position)
{
    const int kv = BeamEnergyKv(position);
    const BeamWindow window = BeamEnergyWindow(kv);
    g_windowLow = window.low;
    g_windowHigh = window.high;
    g_windowExponential = window.exponential;
    g_window16Bit = window.out16;
    return kv;
}

// Has to follow every change of g_intensity; InitApp calls it once for the starting value.
void UpdateExposure()
{
    g_exposure = ExposureFromIntensity(g_intensity);
}
