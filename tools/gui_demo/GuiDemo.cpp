// gui_demo: a small program on the framework and GUI layers, for looking at the controls in a
// real window. It opens an 800 x 600 window with one dialog holding one control of each kind,
// draws a line of overlay text, and prints every GUI event to standard output, one per line:
//   event <kind> id=<control ID> value=<value>
// It accepts the framework's display options ("-quitafterframe:N", "-startx:0", ...); Escape or
// closing the window ends it. check_gui_demo.sh drives it under Xvfb with xdotool.
#include "framework/DXUT.h"
#include "gui/DXUTgui.h"

#include <cstdio>

namespace {

// The numbers appear as id= in the printed events, running from 1 for kStatic to 7 for kSlider, so
// reordering the names changes the output.
enum ControlId { kStatic = 1, kButton, kCheckBox, kRadioA, kRadioB, kComboBox, kSlider };

// Both the dialog and the device callbacks use this manager. Being declared before g_dialog, it is
// constructed first and destroyed last.
CDXUTDialogResourceManager g_resources;
CDXUTDialog g_dialog;
// Owned here: onCreateDevice fills it, onDestroyDevice releases it, and it is null outside that
// span.
ID3DXFont* g_pFont = nullptr;
bool g_reportedReady = false;

const char* kindOf(UINT event)
{
    switch (event) {
    case EVENT_BUTTON_CLICKED:
        return "button";
    case EVENT_CHECKBOX_CHANGED:
        return "checkbox";
    case EVENT_RADIOBUTTON_CHANGED:
        return "radio";
    case EVENT_COMBOBOX_SELECTION_CHANGED:
        return "combo";
    case EVENT_SLIDER_VALUE_CHANGED:
        return "slider";
    default:
        return "unknown";
    }
}

// The meaning depends on the control: 0 or 1 for a check box or radio button, the zero-based item
// index for the combo box ("Two" gives 1), the position for the slider. A button has no state and
// gives 0.
int valueOf(CDXUTControl* control)
{
    switch (control->GetType()) {
    case DXUT_CONTROL_CHECKBOX:
    case DXUT_CONTROL_RADIOBUTTON:
        // A DXUT radio button derives from the check box class, so one cast serves both.
        return static_cast<CDXUTCheckBox*>(control)->GetChecked() ? 1 : 0;
    case DXUT_CONTROL_COMBOBOX:
        return static_cast<CDXUTComboBox*>(control)->GetSelectedIndex();
    case DXUT_CONTROL_SLIDER:
        return static_cast<CDXUTSlider*>(control)->GetValue();
    default:
        return 0;
    }
}

void onGuiEvent(UINT event, int controlId, CDXUTControl* control, void*)
{
    std::printf("event %s id=%d value=%d\n", kindOf(event), controlId, valueOf(control));
    // Standard output is block-buffered when piped, so without the flush a waiting script would
    // see events late.
    std::fflush(stdout);
    if (controlId == kSlider) {
        wchar_t label[64];
        std::swprintf(label, 64, L"Slider: %d", valueOf(control));
        g_dialog.GetStatic(kStatic)->SetText(label);
    }
}

void buildDialog()
{
    g_dialog.Init(&g_resources);
    g_dialog.SetCallback(onGuiEvent);
    // Control positions are relative to this corner: the button at (0, 40) lands at (50, 100) in
    // the window.
    g_dialog.SetLocation(50, 60);
    g_dialog.SetSize(500, 400);
    // The label is rewritten only by a slider event, so this text must agree with the slider's
    // starting value below.
    g_dialog.AddStatic(kStatic, L"Slider: 50", 0, 0, 150, 24);
    g_dialog.AddButton(kButton, L"Button", 0, 40, 120, 30, 'B');
    g_dialog.AddCheckBox(kCheckBox, L"Check box", 0, 90, 150, 24, false);
    // Both radio buttons are in group 1, so checking one clears the other.
    g_dialog.AddRadioButton(kRadioA, 1, L"Radio A", 0, 130, 100, 24, true);
    g_dialog.AddRadioButton(kRadioB, 1, L"Radio B", 120, 130, 100, 24, false);
    CDXUTComboBox* combo = nullptr;
    g_dialog.AddComboBox(kComboBox, 0, 170, 200, 24, 'P', false, &combo);
    if (combo) {
        combo->SetDropHeight(60);
        combo->AddItem(L"One", nullptr);
        combo->AddItem(L"Two", nullptr);
        combo->AddItem(L"Three", nullptr);
        combo->AddItem(L"Four", nullptr);
    }
    g_dialog.AddSlider(kSlider, 0, 280, 300, 24, 0, 100, 50);
}

HRESULT onCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void*)
{
    if (const HRESULT hr = g_resources.OnD3D9CreateDevice(device); FAILED(hr))
        return hr;
    // The height of 15 matches the line height given to the text helper in onFrameRender.
    return D3DXCreateFontW(device, 15, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"Arial", &g_pFont);
}

HRESULT onResetDevice(IDirect3DDevice9*, const D3DSURFACE_DESC*, void*)
{
    if (const HRESULT hr = g_resources.OnD3D9ResetDevice(); FAILED(hr))
        return hr;
    // Uses the font unchecked, relying on onCreateDevice having succeeded first.
    return g_pFont->OnResetDevice();
}

// Direct3D 9 cannot reset a device while default-pool resources exist, so the manager and the font
// let go of theirs here and take them up again in onResetDevice.
void onLostDevice(void*)
{
    g_resources.OnD3D9LostDevice();
    if (g_pFont)
        g_pFont->OnLostDevice();
}

void onDestroyDevice(void*)
{
    g_resources.OnD3D9DestroyDevice();
    if (g_pFont) {
        g_pFont->Release();
        // Cleared so that a later lost or destroyed callback skips the font, and a new device can
        // create another.
        g_pFont = nullptr;
    }
}

void onFrameRender(IDirect3DDevice9* device, double, float elapsed, void*)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
        g_dialog.OnRender(elapsed);
        CDXUTTextHelper text(g_pFont, nullptr, 15);
        text.Begin();
        // Two lines of 15 pixels end at y = 30, above the dialog, which starts at y = 60.
        text.SetInsertionPos(10, 0);
        text.SetForegroundColor(D3DCOLOR_ARGB(255, 255, 255, 0));
        text.DrawTextLine(DXUTGetFrameStats(true));
        text.DrawTextLine(DXUTGetDeviceStats());
        text.End();
        device->EndScene();
    }
    // Printed once, at the end of the first frame callback, even if BeginScene failed.
    if (!g_reportedReady) {
        g_reportedReady = true;
        std::printf("ready\n");
        std::fflush(stdout);
    }
}

LRESULT onMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing, void*)
{
    *noFurtherProcessing = g_dialog.MsgProc(hWnd, msg, wParam, lParam);
    return 0;
}

}  // namespace

int main()
{
    // The callbacks and the dialog must be in place before DXUTCreateDevice, which itself calls
    // the created and reset callbacks.
    DXUTSetCallbackD3D9DeviceCreated(onCreateDevice);
    DXUTSetCallbackD3D9DeviceReset(onResetDevice);
    DXUTSetCallbackD3D9FrameRender(onFrameRender);
    DXUTSetCallbackD3D9DeviceLost(onLostDevice);
    DXUTSetCallbackD3D9DeviceDestroyed(onDestroyDevice);
    DXUTSetCallbackMsgProc(onMessage);
    buildDialog();
    DXUTInit(true, true);
    DXUTCreateWindow(L"gui_demo");
    DXUTCreateDevice(true, 800, 600);
    DXUTMainLoop();
    return DXUTGetExitCode();
}
