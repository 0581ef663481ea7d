// Building and laying out the control panel (see MainPanel.h). The dialogs are created in the
// order save bar, body part, view, collimation, beam, exposure response; the beam dialog is
// nevertheless placed above the collimation dialog.
#include "shell/MainPanel.h"

#include "shell/MainControls.h"
#include "shell/MainHandlers.h"
#include "shell/MainSettings.h"
#include "shell/MainText.h"
#include "shell/MainPanelMappings.h"
#include "os/Os.h"

#include <cstdint>

namespace {

constexpr UINT kPartHotkey = 0x50;  // P
constexpr UINT kDropHeight = 40;

// What data holds depends on the list: a pointer to a file stem for body parts, a plain number for
// resolutions. selectBodyPart and selectResolution cast it back accordingly.
struct ComboItem {
    const wchar_t* text;
    void* data;
};

// Packs a small number into the item's pointer; selectResolution reverses the cast.
void* codeData(std::intptr_t code)
{
    return reinterpret_cast<void*>(code);
}

// The stems are the items' data; they live as long as the program.
const ComboItem kBodyParts[] = {
    {L"Skull", const_cast<wchar_t*>(L"skull")},
    {L"Cervical Spine", const_cast<wchar_t*>(L"cspine")},
    {L"Shoulder", const_cast<wchar_t*>(L"shoulder")},
    {L"Lumbar Spine", const_cast<wchar_t*>(L"lspine")},
    {L"Pelvis", const_cast<wchar_t*>(L"pelvis")},
    {L"Knee", const_cast<wchar_t*>(L"knee")},
    {L"Wrist", const_cast<wchar_t*>(L"wrist")},
};

void addCombo(CDXUTDialog& dialog, int id, int x, int y, int width, int height, UINT hotkey,
              const ComboItem* items, std::size_t count)
{
    CDXUTComboBox* combo = nullptr;
    dialog.AddComboBox(id, x, y, width, height, hotkey, false, &combo);
    // The pointer stays null when the list could not be added, and the dialog then goes without
    // it.
    if (!combo)
        return;
    combo->SetDropHeight(kDropHeight);
    for (std::size_t i = 0; i < count; ++i)
        combo->AddItem(items[i].text, items[i].data);
}

// Puts a 75-pixel label and a 200-pixel slider on one row. The height y is provisional, because
// LayOutPanel moves both. labelValue and value are the same number in each call here, so the text
// agrees with the slider from the start.
void addLabelledSlider(CDXUTDialog& dialog, int labelID, const wchar_t* format, int labelValue, int sliderID,
                       int y, int minimum, int maximum, int value)
{
    wchar_t text[kTextSize];
    FormatBounded(text, kTextSize, format, labelValue);
    dialog.AddStatic(labelID, text, 0, y, 75, 24);
    dialog.AddSlider(sliderID, 80, y, 200, 24, minimum, maximum, value);
}

void buildSaveBar()
{
    g_saveDialog.Init(&g_DialogResourceManager);
    g_saveDialog.SetCallback(OnPartGUIEvent);
    // The place is provisional, but the width of 300 counts: placeSaveBar reads it back to centre
    // the button.
    g_saveDialog.AddButton(IDC_SAVE, g_saveButtonText, 0, 25, 300, 35);
}

void buildPartDialog()
{
    g_partDialog.Init(&g_DialogResourceManager);
    // The same handler as the save bar's, which is why the two dialogs must not share a control
    // ID.
    g_partDialog.SetCallback(OnPartGUIEvent);
    g_partDialog.AddStatic(IDC_PART_LABEL, L"Select Part", 0, 10, 75, 24);
    addCombo(g_partDialog, IDC_PART, 80, 10, 200, 24, kPartHotkey, kBodyParts, std::size(kBodyParts));
}

void buildViewDialog()
{
    // The array may be local because its texts are literals and its data are plain numbers. A new
    // code also has to be admitted in selectResolution, which turns unknown ones into 8.
    const ComboItem resolutions[] = {{L"Lo Res", codeData(8)}, {L"Med Res", codeData(9)}, {L"Hi Res", codeData(10)}};
    g_viewDialog.Init(&g_DialogResourceManager);
    g_viewDialog.SetCallback(OnViewGUIEvent);
    g_viewDialog.AddButton(IDC_TOGGLEFULLSCREEN, L"Full screen", 0, 10, 80, 22);
    addCombo(g_viewDialog, IDC_RESOLUTION, 100, 10, 100, 24, 0, resolutions, std::size(resolutions));
    g_viewDialog.AddCheckBox(IDC_MAXIP, L"MaxIP", 225, 10, 80, 24, g_accumulationMode == 2);
    addLabelledSlider(g_viewDialog, IDC_FOV_LABEL, L"FOV: %d", g_fov, IDC_FOV, 100, 10, 100, g_fov);
    addLabelledSlider(g_viewDialog, IDC_SID_LABEL, L"SID: %d", g_sid, IDC_SID, 125, 40, 300, g_sid);
    addLabelledSlider(g_viewDialog, IDC_OID_LABEL, L"OID: %d", g_oid, IDC_OID, 150, 0, 50, g_oid);
    // Roll and pitch are created at the same height, 175; LayOutPanel separates them, at 125 and
    // 150.
    addLabelledSlider(g_viewDialog, IDC_ROLL_LABEL, L"Roll: %d", g_detectorRoll, IDC_ROLL, 175, -45, 45,
                      g_detectorRoll);
    addLabelledSlider(g_viewDialog, IDC_PITCH_LABEL, L"Pitc: %d", g_detectorPitch, IDC_PITCH, 175, -45, 45,
                      g_detectorPitch);
}

void buildCollimationDialog()
{
    // The sliders work in whole steps from 0 to 250, so the stored axes are converted once here
    // for both the label and the slider.
    const int x = CollimationThousandths(g_collX);
    const int y = CollimationThousandths(g_collY);
    g_collimationDialog.Init(&g_DialogResourceManager);
    g_collimationDialog.SetCallback(OnCollimationGUIEvent);
    g_collimationDialog.AddStatic(IDC_COLLIMATION_CAPTION, L" Collimation", 0, 0, 50, 26);
    // Both buttons are in group 2, so choosing one clears the other. The starting choice comes
    // from g_collimationShape, where 0 is Iris and 1 is Leaf.
    g_collimationDialog.AddRadioButton(IDC_IRIS, 2, L"Iris", 80, 0, 80, 24, g_collimationShape == 0);
    g_collimationDialog.AddRadioButton(IDC_LEAF, 2, L"Leaf", 200, 0, 80, 24, g_collimationShape == 1);
    addLabelledSlider(g_collimationDialog, IDC_COLL_X_LABEL, L"X: %03d", x, IDC_COLL_X, 50, 0, 250, x);
    addLabelledSlider(g_collimationDialog, IDC_COLL_Y_LABEL, L"Y: %03d", y, IDC_COLL_Y, 75, 0, 250, y);
}

void buildBeamDialog()
{
    constexpr int kDefaultEnergyPosition = 2;
    g_beamDialog.Init(&g_DialogResourceManager);
    g_beamDialog.SetCallback(OnBeamGUIEvent);
    // Sets the intensity window for the slider's starting position, 55 kV, so the first render
    // matches the slider before anyone has moved it.
    EnergyIndexToKv(kDefaultEnergyPosition);
    g_beamDialog.AddStatic(IDC_ENERGY_LABEL, kEnergyLabel, 0, 50, 75, 24);
    g_beamDialog.AddSlider(IDC_ENERGY, 80, 25, 200, 24, 0, 15, kDefaultEnergyPosition);
    // The slider starts at 5, so the user cannot bring the intensity down to zero.
    addLabelledSlider(g_beamDialog, IDC_INTENSITY_LABEL, L"Intensity: %d", g_intensity, IDC_INTENSITY, 50, 5,
                      120, g_intensity);
    addLabelledSlider(g_beamDialog, IDC_PASSES_LABEL, L"Passes: %d", g_passes, IDC_PASSES, 75, 0, 255, g_passes);
}

void buildExposureDialog()
{
    g_exposureDialog.Init(&g_DialogResourceManager);
    g_exposureDialog.SetCallback(OnExposureGUIEvent);
    g_exposureDialog.AddStatic(IDC_EXPOSURE_CAPTION, L"Exposure Response", 0, 0, 100, 26);
    g_exposureDialog.AddCheckBox(IDC_EXPOSURE_APPLY, L"apply", 120, 0, 75, 24, g_applyExposureResponse);
    addLabelledSlider(g_exposureDialog, IDC_EXPOSURE_START_LABEL, L"Start: %d", g_exposureStart,
                      IDC_EXPOSURE_START, 50, 0, 255, g_exposureStart);
    addLabelledSlider(g_exposureDialog, IDC_EXPOSURE_END_LABEL, L"End: %d", g_exposureEnd, IDC_EXPOSURE_END, 75,
                      0, 255, g_exposureEnd);
}

// A control's place, relative to the top left corner of its dialog.
struct Placement {
    int id;
    int x;
    int y;
};

void placeDialog(CDXUTDialog& dialog, int x, int y, int width, int height, const Placement* controls,
                 std::size_t count)
{
    dialog.SetLocation(x, y);
    dialog.SetSize(width, height);
    // An ID that the dialog does not have is skipped, and a control missing from the table keeps
    // the place it was created with.
    for (std::size_t i = 0; i < count; ++i)
        if (CDXUTControl* control = dialog.GetControl(controls[i].id))
            control->SetLocation(controls[i].x, controls[i].y);
}

// The bar takes the bottom 50 pixels to the left of the dialog column. With 1000 pixels there, the
// 300-pixel button starts at (1000 - 300) / 2 = 350.
void placeSaveBar(int width, int height)
{
    g_saveDialog.SetLocation(0, height - 50);
    g_saveDialog.SetSize(width - kPanelColumnWidth, 50);
    if (CDXUTControl* button = g_saveDialog.GetControl(IDC_SAVE))
        button->SetLocation((width - kPanelColumnWidth - button->GetWidth()) / 2, 10);
}

}  // namespace

void FormatSaveButtonText()
{
    // The fields are padded so that names sort by time: month 3 becomes 03 and millisecond 7
    // becomes 007. The stamp comes from g_startTime, so until that changes g_saveCount alone tells
    // the names apart, and the text must be formatted again after each change of the count.
    const SYSTEMTIME& t = g_startTime;
    FormatBounded(g_saveButtonText, kTextSize, L"Save Image as %d%02d%02d%02d%02d%02d%03d_%02d.png", t.wYear,
                  t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, g_saveCount);
}

// The steps depend on each other: the start time is needed for the button text, and the text for
// the save bar. The dialogs take their starting values from the settings, so these must be in
// place beforehand.
void InitApp()
{
    g_volumeOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_cant = g_cranCaud = g_oblique = 0.0f;
    // This is UTC, so the time in the file name can differ from the local clock.
    GetSystemTime(&g_startTime);
    FormatSaveButtonText();
    UpdateExposure();
    buildSaveBar();
    buildPartDialog();
    buildViewDialog();
    buildCollimationDialog();
    buildBeamDialog();
    buildExposureDialog();
}

// Runs after every device reset. Only the column's left edge and the save bar depend on the window
// size; places inside the dialogs are fixed, so the tables can be static.
void LayOutPanel(int width, int height)
{
    const int column = width - kPanelColumnWidth;
    static const Placement part[] = {{IDC_PART_LABEL, 0, 10}, {IDC_PART, 80, 10}};
    // The full-screen button and the resolution list are not in this table and stay where
    // buildViewDialog put them.
    static const Placement view[] = {{IDC_MAXIP, 225, 10},      {IDC_FOV_LABEL, 0, 50},    {IDC_FOV, 80, 50},
                                     {IDC_SID_LABEL, 0, 75},    {IDC_SID, 80, 75},         {IDC_OID_LABEL, 0, 100},
                                     {IDC_OID, 80, 100},        {IDC_ROLL_LABEL, 0, 125},  {IDC_ROLL, 80, 125},
                                     {IDC_PITCH_LABEL, 0, 150}, {IDC_PITCH, 80, 150}};
    static const Placement beam[] = {{IDC_ENERGY_LABEL, 0, 0},    {IDC_ENERGY, 80, 0},     {IDC_INTENSITY_LABEL, 0, 25},
                                     {IDC_INTENSITY, 80, 25},     {IDC_PASSES_LABEL, 0, 50}, {IDC_PASSES, 80, 50}};
    static const Placement collimation[] = {{IDC_COLLIMATION_CAPTION, 0, 0}, {IDC_IRIS, 80, 0},
                                            {IDC_LEAF, 200, 0},              {IDC_COLL_X_LABEL, 0, 25},
                                            {IDC_COLL_X, 80, 25},            {IDC_COLL_Y_LABEL, 0, 50},
                                            {IDC_COLL_Y, 80, 50}};
    static const Placement exposure[] = {{IDC_EXPOSURE_CAPTION, 0, 0},     {IDC_EXPOSURE_APPLY, 110, 0},
                                         {IDC_EXPOSURE_START_LABEL, 0, 25}, {IDC_EXPOSURE_START, 80, 25},
                                         {IDC_EXPOSURE_END_LABEL, 0, 50},  {IDC_EXPOSURE_END, 80, 50}};
    placeSaveBar(width, height);
    // The dialogs are stacked at fixed heights: 10 to 85, 100 to 300, 300 to 375, 400 to 475 and
    // 500 to 575. The view dialog ends exactly where the beam dialog begins, so making it taller
    // means moving the ones below.
    placeDialog(g_partDialog, column, 10, kPanelColumnWidth, 75, part, std::size(part));
    placeDialog(g_viewDialog, column, 100, kPanelColumnWidth, 200, view, std::size(view));
    placeDialog(g_beamDialog, column, 300, kPanelColumnWidth, 75, beam, std::size(beam));
    placeDialog(g_collimationDialog, column, 400, kPanelColumnWidth, 75, collimation, std::size(collimation));
    placeDialog(g_exposureDialog, column, 500, kPanelColumnWidth, 75, exposure, std::size(exposure));
}

// The counterpart of OnD3D9LostDevice: it brings back the dialog resources, the font and the two
// sprites. The engine is left out, since UpdateDRR creates it on the next frame that has a
// dataset.
HRESULT OnD3D9ResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferSurfaceDesc, void*)
{
    HRESULT hr = g_DialogResourceManager.OnD3D9ResetDevice();
    if (FAILED(hr))
        return hr;
    // The font object outlives a loss and only needs to be told of the reset, whereas the sprites
    // were released and are created anew.
    if (g_pFont && FAILED(hr = g_pFont->OnResetDevice()))
        return hr;
    // The pointer is overwritten, so the old sprite must already have been released, as
    // OnD3D9LostDevice does. The same goes for the image sprite.
    if (FAILED(hr = D3DXCreateSprite(device, &g_pTextSprite)))
        return hr;
    if (FAILED(hr = D3DXCreateSprite(device, &g_pImageSprite)))
        return hr;
    // The size can change with each reset, for instance on switching to full screen, so the panel
    // is placed again every time.
    LayOutPanel(static_cast<int>(backBufferSurfaceDesc->Width), static_cast<int>(backBufferSurfaceDesc->Height));
    return S_OK;
}
