// The control panel: the layout from the back buffer's size, the defaults after start-up, the
// handlers' flags, labels and pushes into the engine, and messages routed to the dialogs.
#include "ShellFixture.h"

#include "shell/MainControls.h"
#include "shell/MainDevice.h"
#include "shell/MainHandlers.h"
#include "shell/MainPanel.h"
#include "shell/MainSettings.h"
#include "engine/cDRR_HDCurve.h"

#include <string>

namespace {

struct Rect {
    int x, y, width, height;
};

Rect rectOf(const CDXUTDialog& d)
{
    return {d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight()};
}

void expectRect(const CDXUTDialog& d, Rect expected, const char* name)
{
    const Rect r = rectOf(d);
    // One check over all four numbers, so a failure prints the whole rectangle found and not just
    // the side that differs.
    EXPECT_TRUE(r.x == expected.x && r.y == expected.y && r.width == expected.width && r.height == expected.height)
        << name << ": " << r.x << "," << r.y << "," << r.width << "," << r.height;
}

// A dialog without this label yields "<missing>", so the comparison fails with readable text
// instead of following a null pointer.
std::wstring labelOf(const CDXUTDialog& d, int id)
{
    const CDXUTStatic* label = d.GetStatic(id);
    return label ? label->GetText() : L"<missing>";
}

// Packs a position as a mouse message carries it, x in the low 16 bits and y above: point(735,
// 120) is 120 * 65536 + 735 = 7865055. The mask keeps the sign bits of a negative x out of y.
LPARAM point(int x, int y)
{
    return static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
}

}  // namespace

// With an 800 x 600 back buffer the panels take the right 300 pixels, from x = 800 - 300 = 500.
// The save bar fills the 500 pixels left of them, in the bottom 50 rows, from y = 600 - 50 = 550.
TEST_F(ShellTest, PanelIsLaidOutFromTheBackBuffer)
{
    expectRect(g_saveDialog, {0, 550, 500, 50}, "save bar");
    expectRect(g_partDialog, {500, 10, 300, 75}, "body part");
    expectRect(g_viewDialog, {500, 100, 300, 200}, "view");
    expectRect(g_beamDialog, {500, 300, 300, 75}, "beam");
    expectRect(g_collimationDialog, {500, 400, 300, 75}, "collimation");
    expectRect(g_exposureDialog, {500, 500, 300, 75}, "exposure");
    EXPECT_EQ(g_saveDialog.GetControl(IDC_SAVE)->GetX(), 100);
    EXPECT_EQ(g_saveDialog.GetControl(IDC_SAVE)->GetY(), 10);
    EXPECT_EQ(g_viewDialog.GetControl(IDC_PITCH)->GetY(), 150);
    EXPECT_EQ(g_viewDialog.GetControl(IDC_RESOLUTION)->GetX(), 100) << "kept where it was created";
    EXPECT_EQ(g_exposureDialog.GetControl(IDC_EXPOSURE_APPLY)->GetX(), 110);

    // Laying out again moves the existing dialogs. The bar shrinks to 400 - 300 = 100 pixels and
    // its button lands at -100, with no clamp at the edge; both button positions fit (bar width -
    // 300) / 2.
    LayOutPanel(400, 600);
    expectRect(g_saveDialog, {0, 550, 100, 50}, "narrow save bar");
    EXPECT_EQ(g_saveDialog.GetControl(IDC_SAVE)->GetX(), -100);
    expectRect(g_beamDialog, {100, 300, 300, 75}, "narrow beam");
}

TEST_F(ShellTest, PanelStartsWithTheDefaults)
{
    // Rows refer to the global dialogs by reference, so the labels are read from the live
    // controls.
    const struct {
        const CDXUTDialog& dialog;
        int id;
        const wchar_t* text;
    } labels[] = {
        {g_viewDialog, IDC_FOV_LABEL, L"FOV: 25"},         {g_viewDialog, IDC_SID_LABEL, L"SID: 100"},
        {g_viewDialog, IDC_OID_LABEL, L"OID: 0"},          {g_viewDialog, IDC_ROLL_LABEL, L"Roll: 0"},
        {g_viewDialog, IDC_PITCH_LABEL, L"Pitc: 0"},       {g_collimationDialog, IDC_COLL_X_LABEL, L"X: 070"},
        {g_collimationDialog, IDC_COLL_Y_LABEL, L"Y: 070"}, {g_beamDialog, IDC_ENERGY_LABEL, L"Beam Energy"},
        {g_beamDialog, IDC_INTENSITY_LABEL, L"Intensity: 50"},
        {g_beamDialog, IDC_PASSES_LABEL, L"Passes: 25"},   {g_exposureDialog, IDC_EXPOSURE_START_LABEL, L"Start: 5"},
        {g_exposureDialog, IDC_EXPOSURE_END_LABEL, L"End: 250"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(labelOf(l.dialog, l.id), l.text);
    EXPECT_TRUE(g_collimationDialog.GetRadioButton(IDC_LEAF)->GetChecked());
    EXPECT_FALSE(g_collimationDialog.GetRadioButton(IDC_IRIS)->GetChecked());
    EXPECT_FALSE(g_viewDialog.GetCheckBox(IDC_MAXIP)->GetChecked());
    EXPECT_TRUE(g_exposureDialog.GetCheckBox(IDC_EXPOSURE_APPLY)->GetChecked());
    EXPECT_EQ(g_partDialog.GetComboBox(IDC_PART)->GetSelectedItem()->strText, L"Skull");
    EXPECT_EQ(g_viewDialog.GetComboBox(IDC_RESOLUTION)->GetSelectedItem()->strText, L"Lo Res");
    // Position 2 is 55 kV, whose window of 1003 to 2288 is the one the first frame pushes.
    EXPECT_EQ(g_beamDialog.GetSlider(IDC_ENERGY)->GetValue(), 2);
    EXPECT_EQ(g_partDialog.GetComboBox(IDC_PART)->GetNumItems(), 7u);

    // The digits come from the start time and differ from run to run, so only the length, the 14
    // characters before them and the 7 after them are compared. The sample has the same shape: 17
    // digits, down to milliseconds.
    const std::wstring caption = g_saveDialog.GetButton(IDC_SAVE)->GetText();
    ASSERT_EQ(caption.size(), std::wstring(L"Save Image as 20130704090503007_01.png").size()) << caption.c_str();
    EXPECT_EQ(caption.substr(0, 14), L"Save Image as ");
    EXPECT_EQ(caption.substr(caption.size() - 7), L"_01.png");
    // No frame has run yet, so the work these three flags ask for is still pending; a frame clears
    // them.
    EXPECT_TRUE(g_reloadDataset && g_imageDirty && g_resolutionChanged) << "building the panel raises nothing";
    EXPECT_FALSE(g_energyChanged || g_saveRequested);
}

// Slider values are thousandths: 120 becomes 0.12 and 5 becomes 0.005, while the labels pad to
// three digits. The frame comes first because the handlers' pushes are read back from the engine.
TEST_F(ShellTest, CollimationFollowsInIrisAndStaysApartInLeaf)
{
    frame();
    moveSlider(g_collimationDialog, IDC_COLL_X, 120);
    moveSlider(g_collimationDialog, IDC_COLL_Y, 40);
    EXPECT_FLOAT_EQ(g_collX, 0.12f);
    EXPECT_FLOAT_EQ(g_collY, 0.04f) << "Leaf: Y apart from X";
    EXPECT_EQ(labelOf(g_collimationDialog, IDC_COLL_X_LABEL), L"X: 120");

    // The fixture has no helper for radio buttons, so the button is checked and its event handed
    // to the handler directly. Switching to Iris must copy X over Y at once, before X moves again:
    // 0.04 becomes 0.12.
    CDXUTRadioButton* iris = g_collimationDialog.GetRadioButton(IDC_IRIS);
    iris->SetChecked(true);
    OnCollimationGUIEvent(EVENT_RADIOBUTTON_CHANGED, IDC_IRIS, iris, nullptr);
    EXPECT_FLOAT_EQ(g_collY, 0.12f);
    EXPECT_EQ(g_collimationDialog.GetSlider(IDC_COLL_Y)->GetValue(), 120);
    EXPECT_EQ(labelOf(g_collimationDialog, IDC_COLL_Y_LABEL), L"Y: 120");
    EXPECT_EQ(g_pEngine->m_collimatorShape, 0);

    // From here a move of X has to carry Y's value, slider and label along, or the panel would
    // show an opening that the engine does not use.
    moveSlider(g_collimationDialog, IDC_COLL_X, 5);
    EXPECT_FLOAT_EQ(g_collX, 0.005f);
    EXPECT_FLOAT_EQ(g_collY, 0.005f);
    EXPECT_EQ(g_collimationDialog.GetSlider(IDC_COLL_Y)->GetValue(), 5);
    EXPECT_EQ(labelOf(g_collimationDialog, IDC_COLL_X_LABEL), L"X: 005");
    EXPECT_EQ(labelOf(g_collimationDialog, IDC_COLL_Y_LABEL), L"Y: 005");
    EXPECT_FLOAT_EQ(g_pEngine->m_collimatorScale.x, 0.005f);
    // The Y opening goes into the scale's z; the y component stays at 1.
    EXPECT_FLOAT_EQ(g_pEngine->m_collimatorScale.y, 1.0f);
    EXPECT_FLOAT_EQ(g_pEngine->m_collimatorScale.z, 0.005f);
}

TEST_F(ShellTest, ViewBeamAndExposureHandlersWriteLabelsAndPushIntoTheEngine)
{
    frame();
    // Cleared after the first frame, so the check below proves that the handlers raise it
    // themselves.
    g_imageDirty = false;
    moveSlider(g_viewDialog, IDC_FOV, 60);
    moveSlider(g_viewDialog, IDC_PITCH, -20);
    moveSlider(g_beamDialog, IDC_INTENSITY, 10);
    moveSlider(g_beamDialog, IDC_ENERGY, 15);
    // Start is set above End on purpose: the End label must still read 20, the value chosen, and
    // not be pulled up to 200.
    moveSlider(g_exposureDialog, IDC_EXPOSURE_START, 200);
    moveSlider(g_exposureDialog, IDC_EXPOSURE_END, 20);
    // The box starts checked, so one toggle turns the film curve off.
    toggleCheckBox(g_exposureDialog, IDC_EXPOSURE_APPLY);
    EXPECT_TRUE(g_imageDirty);
    EXPECT_EQ(labelOf(g_viewDialog, IDC_FOV_LABEL), L"FOV: 60");
    EXPECT_EQ(labelOf(g_viewDialog, IDC_PITCH_LABEL), L"Pitc: -20");
    EXPECT_EQ(labelOf(g_beamDialog, IDC_INTENSITY_LABEL), L"Intensity: 10");
    EXPECT_EQ(labelOf(g_beamDialog, IDC_ENERGY_LABEL), L"Beam Energy") << "its one fixed text at 120 kV too";
    EXPECT_TRUE(g_energyChanged);
    EXPECT_EQ(labelOf(g_exposureDialog, IDC_EXPOSURE_END_LABEL), L"End: 20");
    EXPECT_EQ(g_pEngine->m_fov, 60);
    EXPECT_EQ(g_pEngine->m_intensity, static_cast<float>(20 * 0.000006)) << "intensity 10";
    EXPECT_FALSE(g_pEngine->m_applyFilmCurve);

    // Unchecked at the start: the first toggle selects mode 2, the second returns to 0, each
    // reaching the engine without a frame in between.
    toggleCheckBox(g_viewDialog, IDC_MAXIP);
    EXPECT_EQ(g_pEngine->m_accumulationMode, 2);
    toggleCheckBox(g_viewDialog, IDC_MAXIP);
    EXPECT_EQ(g_pEngine->m_accumulationMode, 0);
}

TEST_F(ShellTest, ResolutionRecreatesTargetsOnlyWhenTheCodeChanges)
{
    frame();
    selectItem(g_viewDialog, IDC_RESOLUTION, 1);  // "Med Res"
    // Both sizes are read before the next frame, so the handler itself must resize the engine's
    // targets; the frame then only has to fit the image to the new size.
    EXPECT_EQ(g_textureSize, 512);
    EXPECT_EQ(g_pEngine->m_targetWidth, 512);
    // Kept for its address alone: if the second selection re-created the textures, the pointer
    // could change.
    IDirect3DTexture9* film = g_pEngine->m_pDynamicTexture4;
    frame();
    // The square on screen stays 500 pixels, so a 512-texel image is scaled by about 0.977 instead
    // of 1.95.
    EXPECT_FLOAT_EQ(g_imageTransform._11, 500.0f / 512.0f);

    // Choosing the same entry still raises the event and both flags, so an image is rendered again
    // even though the targets stay.
    selectItem(g_viewDialog, IDC_RESOLUTION, 1);
    EXPECT_TRUE(g_resolutionChanged && g_imageDirty);
    EXPECT_EQ(g_pEngine->m_pDynamicTexture4, film) << "the same code re-creates nothing";
}

TEST_F(ShellTest, MessagesGoToTheDialogsUntilOneTakesThem)
{
    frame();
    // The MaxIP check box: view dialog (500, 100) plus the box at (225, 10).
    bool handled = false;
    // The point is 10 pixels inside the box each way: 500 + 225 + 10 = 735 and 100 + 10 + 10 =
    // 120. A click needs both the press and the release.
    MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, point(735, 120), &handled, nullptr);
    MsgProc(nullptr, WM_LBUTTONUP, 0, point(735, 120), &handled, nullptr);
    EXPECT_TRUE(handled);
    EXPECT_EQ(g_accumulationMode, 2);
    EXPECT_EQ(g_pEngine->m_accumulationMode, 2);

    // The flag is still true from the click before, so MsgProc has to write false and not merely
    // leave it alone. The point lies left of the panels and above the save bar.
    MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, point(200, 200), &handled, nullptr);
    EXPECT_FALSE(handled) << "a click on the image is the framework's";
    MsgProc(nullptr, WM_LBUTTONUP, 0, point(200, 200), &handled, nullptr);

    // The body part's hot key selects the next part, as a click would.
    g_reloadDataset = false;
    // The flag was cleared just above, so only this key can have raised it. Skull is selected at
    // the start, and the next part is cspine.
    MsgProc(nullptr, WM_KEYDOWN, 'P', 0, &handled, nullptr);
    EXPECT_TRUE(g_reloadDataset);
    EXPECT_NE(g_datasetPath.find(L"/cspine"), std::wstring::npos);
}

TEST_F(ShellTest, DevicesNeedBlendingOnTheBackBufferFormatAndPixelShaderTwo)
{
    // Real capabilities of the first adapter; each row below overwrites just the pixel shader
    // version, so the other fields stay as the driver reports them.
    D3DCAPS9 caps{};
    ASSERT_TRUE(SUCCEEDED(DXUTGetD3D9Object()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)));
    // The last two rows fail for one reason each: shader 1.4 is below 2.0 on a good format, and
    // R32F is refused although its shader version is high enough.
    const struct {
        DWORD pixelShader;
        D3DFORMAT backBuffer;
        bool accepted;
    } cases[] = {
        {D3DPS_VERSION(3, 0), D3DFMT_X8R8G8B8, true},
        {D3DPS_VERSION(2, 0), D3DFMT_A8R8G8B8, true},
        {D3DPS_VERSION(1, 4), D3DFMT_X8R8G8B8, false},
        {D3DPS_VERSION(3, 0), D3DFMT_R32F, false},
    };
    for (const auto& c : cases) {
        caps.PixelShaderVersion = c.pixelShader;
        EXPECT_EQ(IsD3D9DeviceAcceptable(&caps, D3DFMT_X8R8G8B8, c.backBuffer, true, nullptr), c.accepted)
            << std::hex << c.pixelShader << " format " << std::dec << c.backBuffer;
    }
}
