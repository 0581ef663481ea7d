// Dialogs: control ownership and lookup, message handling (the focused control first, then
// the control under the mouse, then hot keys), event delivery and drawing.
#include "gui/Dialog.h"

#include "gui/DialogResourceManager.h"
#include "gui/GuiDraw.h"
#include "gui/GuiFonts.h"

#include <imgui.h>

#include <cstdio>

namespace {

// Shared by every dialog, as only one control can have the focus. Plain data, so it outlives
// any order of static destruction.
CDXUTControl* g_pControlFocus = nullptr;

bool isMouseMessage(UINT msg)
{
    // A window class with double clicks enabled gets WM_LBUTTONDBLCLK in place of the second
    // button-down, so it has to pass too. Other buttons are not listed, and MsgProc answers false
    // for them.
    return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK ||
           msg == WM_MOUSEWHEEL;
}

template <class Control>
Control* typedControl(CDXUTControl* control, DXUT_CONTROL_TYPE type)
{
    // The kind must match exactly, even where the control's class derives from Control. The
    // unchecked cast relies on each kind constant being given only to objects of the matching
    // class.
    return control && control->GetType() == type ? static_cast<Control*>(control) : nullptr;
}

}  // namespace

CDXUTDialog::CDXUTDialog() = default;

CDXUTDialog::~CDXUTDialog()
{
    // The focus pointer is shared by all dialogs and would dangle once this one's controls are
    // gone. They are still alive here, as members are destroyed after this body, so GetDialog can
    // be asked. OnFocusOut is not called.
    if (g_pControlFocus && g_pControlFocus->GetDialog() == this)
        g_pControlFocus = nullptr;
    if (m_pManager)
        m_pManager->UnregisterDialog(this);
}

void CDXUTDialog::Init(CDXUTDialogResourceManager* manager, bool registerDialog)
{
    // Kept even when registerDialog is false, since OnRender gets its device through the manager
    // and draws nothing without one.
    m_pManager = manager;
    if (manager && registerDialog)
        manager->RegisterDialog(this);
}

void CDXUTDialog::SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext)
{
    m_pCallbackEvent = callback;
    m_pCallbackEventUserContext = userContext;
}

// ---- Controls --------------------------------------------------------------------------------

template <class Control, class Configure>
HRESULT CDXUTDialog::addControl(int ID, int x, int y, int width, int height, Control** created,
                                const Configure& configure)
{
    // Set before the ID check, so a caller whose ID is refused gets nullptr and not a stale
    // pointer.
    if (created)
        *created = nullptr;
    // IDs are unique across all kinds of control in the dialog, because GetControl stops at the
    // first match and would never reach a second.
    if (GetControl(ID))
        return E_INVALIDARG;
    auto control = std::make_unique<Control>(this);
    control->SetID(ID);
    control->SetLocation(x, y);
    control->SetSize(width, height);
    // Runs before the control joins m_Controls, so a radio button added as checked clears the
    // earlier ones of its group without being in the list itself.
    configure(*control);
    if (created)
        *created = control.get();
    // The dialog owns the control from here on. The list holds pointers, so the address handed out
    // through created stays good when the vector grows.
    m_Controls.push_back(std::move(control));
    return S_OK;
}

HRESULT CDXUTDialog::AddStatic(int ID, LPCWSTR text, int x, int y, int width, int height, bool,
                               CDXUTStatic** created)
{
    return addControl(ID, x, y, width, height, created, [&](CDXUTStatic& c) { c.SetText(text); });
}

HRESULT CDXUTDialog::AddButton(int ID, LPCWSTR text, int x, int y, int width, int height, UINT hotkey, bool,
                               CDXUTButton** created)
{
    return addControl(ID, x, y, width, height, created, [&](CDXUTButton& c) {
        c.SetText(text);
        c.SetHotkey(hotkey);
    });
}

HRESULT CDXUTDialog::AddCheckBox(int ID, LPCWSTR text, int x, int y, int width, int height, bool checked,
                                 UINT hotkey, bool, CDXUTCheckBox** created)
{
    return addControl(ID, x, y, width, height, created, [&](CDXUTCheckBox& c) {
        c.SetText(text);
        c.SetHotkey(hotkey);
        c.SetChecked(checked);
    });
}

HRESULT CDXUTDialog::AddRadioButton(int ID, UINT buttonGroup, LPCWSTR text, int x, int y, int width, int height,
                                    bool checked, UINT hotkey, bool, CDXUTRadioButton** created)
{
    return addControl(ID, x, y, width, height, created, [&](CDXUTRadioButton& c) {
        c.SetText(text);
        c.SetHotkey(hotkey);
        // The group must be set before the check mark: checking clears the button's current group,
        // which until this call is the default 0, and would uncheck the wrong buttons.
        c.SetButtonGroup(buttonGroup);
        c.SetChecked(checked);
    });
}

HRESULT CDXUTDialog::AddComboBox(int ID, int x, int y, int width, int height, UINT hotkey, bool,
                                 CDXUTComboBox** created)
{
    return addControl(ID, x, y, width, height, created, [&](CDXUTComboBox& c) { c.SetHotkey(hotkey); });
}

HRESULT CDXUTDialog::AddSlider(int ID, int x, int y, int width, int height, int minimum, int maximum, int value,
                               bool, CDXUTSlider** created)
{
    return addControl(ID, x, y, width, height, created, [&](CDXUTSlider& c) {
        // Range first, as SetValue clamps to the range in force. For a range of 0 to 1000 and a
        // value of 500, the opposite order would clamp 500 to the default maximum of 100.
        c.SetRange(minimum, maximum);
        c.SetValue(value);
    });
}

CDXUTControl* CDXUTDialog::GetControl(int ID) const
{
    for (const auto& control : m_Controls)
        if (control->GetID() == ID)
            return control.get();
    return nullptr;
}

CDXUTStatic* CDXUTDialog::GetStatic(int ID) const
{
    return typedControl<CDXUTStatic>(GetControl(ID), DXUT_CONTROL_STATIC);
}

CDXUTButton* CDXUTDialog::GetButton(int ID) const
{
    return typedControl<CDXUTButton>(GetControl(ID), DXUT_CONTROL_BUTTON);
}

CDXUTCheckBox* CDXUTDialog::GetCheckBox(int ID) const
{
    return typedControl<CDXUTCheckBox>(GetControl(ID), DXUT_CONTROL_CHECKBOX);
}

CDXUTRadioButton* CDXUTDialog::GetRadioButton(int ID) const
{
    return typedControl<CDXUTRadioButton>(GetControl(ID), DXUT_CONTROL_RADIOBUTTON);
}

CDXUTComboBox* CDXUTDialog::GetComboBox(int ID) const
{
    return typedControl<CDXUTComboBox>(GetControl(ID), DXUT_CONTROL_COMBOBOX);
}

CDXUTSlider* CDXUTDialog::GetSlider(int ID) const
{
    return typedControl<CDXUTSlider>(GetControl(ID), DXUT_CONTROL_SLIDER);
}

// ---- Placement -------------------------------------------------------------------------------

void CDXUTDialog::SetLocation(int x, int y)
{
    m_x = x;
    m_y = y;
}

void CDXUTDialog::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

// ---- Messages --------------------------------------------------------------------------------

bool CDXUTDialog::MsgProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A hidden dialog takes nothing, not even hot keys, and the false lets the caller offer the
    // message to the next dialog.
    if (!m_bVisible)
        return false;
    // Hot keys come as plain key-downs; with Alt held a key is a system key and not a hot key.
    if (msg == WM_KEYDOWN)
        return handleHotkey(static_cast<UINT>(wParam));
    if (isMouseMessage(msg))
        return handleMouse(msg, wParam, lParam);
    return false;
}

bool CDXUTDialog::handleHotkey(UINT virtualKey)
{
    // Zero is the hot key of a control that has none, so without this test a key code of 0 would
    // trigger the first such control.
    if (virtualKey == 0)
        return false;
    for (const auto& control : m_Controls) {
        // The first usable control in the order of adding wins. A disabled or hidden one is passed
        // over, so a later control sharing the key can still answer. Auto-repeated key-downs count
        // as well, as nothing filters them out.
        if (control->GetHotkey() == virtualKey && control->GetEnabled() && control->GetVisible()) {
            control->OnHotkey();
            return true;
        }
    }
    return false;
}

bool CDXUTDialog::handleMouse(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The macros keep the sign, which matters for a drag that leaves the client area to the left
    // or top. With the dialog at x 200, a mouse at 250 becomes 50 and one at -5 becomes -205.
    const POINT pt{GET_X_LPARAM(lParam) - m_x, GET_Y_LPARAM(lParam) - m_y};
    CDXUTControl* focus = g_pControlFocus;
    // The point is not tested here, which is what keeps a drag going outside the control's
    // rectangle. A message the focused control declines goes on to the hit test, so it may be
    // offered the same message again if it lies under the mouse.
    if (focus && focus->GetDialog() == this && focus->GetEnabled() && focus->HandleMouse(msg, pt, wParam, lParam))
        return true;
    CDXUTControl* hit = controlAtPoint(pt);
    if (hit) {
        if (hit->HandleMouse(msg, pt, wParam, lParam))
            return true;
    } else if (msg == WM_LBUTTONDOWN && g_pControlFocus && g_pControlFocus->GetDialog() == this) {
        // A press on an empty spot drops this dialog's focus but is not counted as handled, so
        // other dialogs still see it. The focus of another dialog is left alone. The global is
        // read afresh because HandleMouse above may have changed it.
        ClearFocus();
    }
    // Reached only when no control took the move, so the hover mark stays put while one does. A
    // null hit clears the mark, and the false result lets other dialogs update theirs.
    if (msg == WM_MOUSEMOVE)
        updateMouseOver(hit);
    return false;
}

CDXUTControl* CDXUTDialog::controlAtPoint(POINT pt) const
{
    // Where controls overlap, the one added first wins. Statics answer false to ContainsPoint, so
    // a label lying over a button does not block it.
    for (const auto& control : m_Controls)
        if (control->GetEnabled() && control->GetVisible() && control->ContainsPoint(pt))
            return control.get();
    return nullptr;
}

void CDXUTDialog::updateMouseOver(CDXUTControl* control)
{
    if (control == m_pControlMouseOver)
        return;
    if (m_pControlMouseOver)
        m_pControlMouseOver->SetMouseOver(false);
    // A plain pointer is enough: controls are only ever added to m_Controls, and so live as long
    // as the dialog.
    m_pControlMouseOver = control;
    if (control)
        control->SetMouseOver(true);
}

// ---- Events and focus ------------------------------------------------------------------------

void CDXUTDialog::SendEvent(UINT event, bool triggeredByUser, CDXUTControl* control)
{
    // Controls may report every change and pass on whether the user caused it; changes from code
    // end here, so a callback that sets values does not set off further events.
    if (!triggeredByUser || !m_pCallbackEvent || !control)
        return;
    m_pCallbackEvent(event, control->GetID(), control, m_pCallbackEventUserContext);
}

void CDXUTDialog::ClearRadioButtonGroup(UINT buttonGroup)
{
    for (const auto& control : m_Controls)
        if (control->GetType() == DXUT_CONTROL_RADIOBUTTON) {
            // The cast reaches the radio button's own SetChecked, which hides the check box's and
            // takes the second argument. Passing false there keeps it from clearing the group
            // again, which would recurse. The button being chosen is unchecked too if it is in the
            // list, so its own mark has to be set after this call.
            auto* radio = static_cast<CDXUTRadioButton*>(control.get());
            if (radio->GetButtonGroup() == buttonGroup)
                radio->SetChecked(false, false);
        }
}

void CDXUTDialog::RequestFocus(CDXUTControl* control)
{
    // Asking again for the focus already held does nothing, so OnFocusIn is not repeated. A
    // refused request leaves the present holder in place.
    if (g_pControlFocus == control || !control || !control->CanHaveFocus())
        return;
    // The old holder may belong to another dialog. The pointer changes only after both notices, so
    // GetFocus still gives the old holder during OnFocusOut and OnFocusIn.
    if (g_pControlFocus)
        g_pControlFocus->OnFocusOut();
    control->OnFocusIn();
    g_pControlFocus = control;
}

void CDXUTDialog::ClearFocus()
{
    // The pointer is still set while OnFocusOut runs, so an override must not call ClearFocus
    // unconditionally, or the two would call each other without end.
    if (g_pControlFocus)
        g_pControlFocus->OnFocusOut();
    g_pControlFocus = nullptr;
}

CDXUTControl* CDXUTDialog::GetFocus()
{
    return g_pControlFocus;
}

// ---- Drawing ---------------------------------------------------------------------------------

HRESULT CDXUTDialog::OnRender(float)
{
    // Having nothing to draw, or no device to draw on, counts as success.
    if (!m_bVisible || !m_pManager)
        return S_OK;
    IDirect3DDevice9* device = m_pManager->GetDrawingDevice();
    if (!device)
        return S_OK;
    kxgui::DrawNow(device, [this] { drawControls(); });
    return S_OK;
}

void CDXUTDialog::drawControls()
{
    // One transparent, input-less window over the whole back buffer: controls may lie outside
    // the dialog's own rectangle (a negative location on a narrow window) and must not be
    // clipped to it.
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // Both styles must be pushed before Begin, which reads them when it sets up the window. They
    // are popped together after End, so the count there must match the pushes here.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    char name[32];
    // The address gives each dialog a window of its own; with a shared name, Begin would append to
    // the same window. The text after ## serves as ID only and is not shown.
    std::snprintf(name, sizeof name, "##dialog%p", static_cast<void*>(this));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin(name, nullptr, flags)) {
        // Pushed before any control draws, since the static text centres itself by the current
        // font size.
        ImGui::PushFont(kxgui::AcquireFont(kxgui::kDialogFontPixels, false));
        const ImVec2 origin(static_cast<float>(m_x), static_cast<float>(m_y));
        for (const auto& control : m_Controls)
            if (control->GetVisible())
                control->Render(origin);
        // A second pass over the whole list, because a list opened by an early control would
        // otherwise be painted over by the controls added after it.
        for (const auto& control : m_Controls)
            if (control->GetVisible())
                control->RenderOverlay(origin);
        ImGui::PopFont();
    }
    // ImGui requires End for every Begin, even one that returned false, so it stays outside the
    // if.
    ImGui::End();
    ImGui::PopStyleVar(2);
}
