// Buttons and their two descendants: the check box (a click toggles it) and the radio button
// (a click checks it and unchecks its group). A click is a press and a release over the
// control; the release ends the press wherever the mouse is.
#include "gui/Controls.h"

#include "gui/Dialog.h"
#include "gui/WidgetFrame.h"

#include <imgui.h>

// ---- CDXUTButton -----------------------------------------------------------------------------

CDXUTButton::CDXUTButton(CDXUTDialog* dialog) : CDXUTButton(dialog, DXUT_CONTROL_BUTTON) {}

// Descendants pass their own control type through here, so the base class is set up with the type
// of the actual control.
CDXUTButton::CDXUTButton(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type) : CDXUTStatic(dialog, type) {}

bool CDXUTButton::HandleMouse(UINT msg, POINT pt, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
    // Windows sends a double-click message in place of the second button-down, so without this
    // case the second of two quick presses would be lost.
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(pt))
            return false;
        m_bPressed = true;
        m_pDialog->RequestFocus(this);
        return true;
    case WM_LBUTTONUP:
        // The press is ended before the position is tested. A release outside the control
        // therefore still ends it and counts as handled, but makes no click.
        if (!endPress())
            return false;
        if (ContainsPoint(pt))
            onClick();
        return true;
    default:
        return false;
    }
}

void CDXUTButton::OnHotkey()
{
    // The hot key shares the mouse's click action, but it neither sets m_bPressed nor asks for the
    // focus.
    onClick();
}

void CDXUTButton::onClick()
{
    m_pDialog->SendEvent(EVENT_BUTTON_CLICKED, true, this);
}

void CDXUTButton::Render(const ImVec2& origin)
{
    // The state comes from this control's own flags, and a press outranks hovering. Its colour is
    // pushed as the normal button colour, because ImGui receives no input from which to choose one
    // itself.
    const ImGuiCol shown = m_bPressed ? ImGuiCol_ButtonActive : m_bMouseOver ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(shown));
    ImGui::SetCursorScreenPos(kxgui::ScreenPoint(origin, m_x, m_y));
    // ImGui derives a widget's identity from its label, so the control's ID is added to keep equal
    // captions apart.
    ImGui::PushID(m_ID);
    ImGui::Button(textUtf8().c_str(), ImVec2(static_cast<float>(m_width), static_cast<float>(m_height)));
    ImGui::PopID();
    ImGui::PopStyleColor();
}

// ---- CDXUTCheckBox ---------------------------------------------------------------------------

CDXUTCheckBox::CDXUTCheckBox(CDXUTDialog* dialog) : CDXUTCheckBox(dialog, DXUT_CONTROL_CHECKBOX) {}

CDXUTCheckBox::CDXUTCheckBox(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type) : CDXUTButton(dialog, type) {}

void CDXUTCheckBox::onClick()
{
    // The state changes before the event goes out, so a handler that reads the check box sees the
    // new value.
    m_bChecked = !m_bChecked;
    m_pDialog->SendEvent(EVENT_CHECKBOX_CHANGED, true, this);
}

void CDXUTCheckBox::Render(const ImVec2& origin)
{
    kxgui::WidgetFrame frame(kxgui::ScreenPoint(origin, m_x, m_y), static_cast<float>(m_width),
                             static_cast<float>(m_height));
    ImGui::PushID(m_ID);
    // ImGui::Checkbox takes a pointer that it may write through. The local copy keeps drawing from
    // changing m_bChecked.
    bool shown = m_bChecked;
    ImGui::Checkbox(textUtf8().c_str(), &shown);
    ImGui::PopID();
}

// ---- CDXUTRadioButton ------------------------------------------------------------------------

CDXUTRadioButton::CDXUTRadioButton(CDXUTDialog* dialog) : CDXUTCheckBox(dialog, DXUT_CONTROL_RADIOBUTTON) {}

void CDXUTRadioButton::SetChecked(bool checked, bool clearGroup)
{
    // The group is cleared before this button's state is set, so the button ends up checked even
    // if clearing touches it too. Unchecking, or passing clearGroup as false, leaves the other
    // buttons alone.
    if (checked && clearGroup)
        m_pDialog->ClearRadioButtonGroup(m_nButtonGroup);
    m_bChecked = checked;
}

// Clicking a checked radio button checks it again and raises the event again.
void CDXUTRadioButton::onClick()
{
    SetChecked(true, true);
    m_pDialog->SendEvent(EVENT_RADIOBUTTON_CHANGED, true, this);
}

void CDXUTRadioButton::Render(const ImVec2& origin)
{
    kxgui::WidgetFrame frame(kxgui::ScreenPoint(origin, m_x, m_y), static_cast<float>(m_width),
                             static_cast<float>(m_height));
    ImGui::PushID(m_ID);
    // This overload takes the state by value, so no copy is needed. Its result is ignored, since
    // clicks arrive through HandleMouse.
    ImGui::RadioButton(textUtf8().c_str(), m_bChecked);
    ImGui::PopID();
}
