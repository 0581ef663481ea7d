// The control base (rectangle, hit test) and the static text.
#include "gui/Controls.h"

#include "gui/Dialog.h"
#include "gui/WidgetFrame.h"
#include "os/Os.h"

#include <imgui.h>

// ---- CDXUTControl ----------------------------------------------------------------------------

CDXUTControl::CDXUTControl(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type) : m_Type(type), m_pDialog(dialog) {}

void CDXUTControl::SetLocation(int x, int y)
{
    m_x = x;
    m_y = y;
}

void CDXUTControl::SetSize(int width, int height)
{
    // Neither dimension is checked: with a width or height of zero or less, inRect matches no
    // point.
    m_width = width;
    m_height = height;
}

bool CDXUTControl::HandleMouse(UINT, POINT, WPARAM, LPARAM)
{
    return false;
}

bool CDXUTControl::ContainsPoint(POINT pt) const
{
    return inRect(pt);
}

bool CDXUTControl::inRect(POINT pt) const
{
    // Left and top edges count, right and bottom do not, so two controls placed edge to edge never
    // both claim a pixel. With m_x 10 and m_width 100, x from 10 to 109 hits and 110 misses.
    return pt.x >= m_x && pt.x < m_x + m_width && pt.y >= m_y && pt.y < m_y + m_height;
}

bool CDXUTControl::endPress()
{
    if (!m_bPressed)
        return false;
    // Cleared before ClearFocus, which calls OnFocusOut: an override that ends the press itself
    // then finds none and stops here.
    m_bPressed = false;
    // Focus may have moved to another control since the press, and that one must keep it.
    if (CDXUTDialog::GetFocus() == this)
        CDXUTDialog::ClearFocus();
    return true;
}

// ---- CDXUTStatic -----------------------------------------------------------------------------

CDXUTStatic::CDXUTStatic(CDXUTDialog* dialog) : CDXUTStatic(dialog, DXUT_CONTROL_STATIC) {}

CDXUTStatic::CDXUTStatic(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type) : CDXUTControl(dialog, type) {}

HRESULT CDXUTStatic::SetText(LPCWSTR text)
{
    if (!text) {
        m_strText.clear();
        return S_OK;
    }
    m_strText.assign(text);
    if (m_strText.size() > kMaxText)
        m_strText.resize(kMaxText);
    return S_OK;
}

std::string CDXUTStatic::textUtf8() const
{
    return ToUtf8(m_strText);
}

void CDXUTStatic::Render(const ImVec2& origin)
{
    // Left-aligned, centred on the control's height, cut at its right edge.
    const ImVec2 topLeft = kxgui::ScreenPoint(origin, m_x, m_y);
    const ImVec2 bottomRight = kxgui::ScreenPoint(origin, m_x + m_width, m_y + m_height);
    // Half the spare height goes above the text: height 24 with a 14 pixel font gives 5. A font
    // taller than the control makes this negative, and the clip cuts both ends alike.
    const float textY = topLeft.y + (static_cast<float>(m_height) - ImGui::GetFontSize()) * 0.5f;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->PushClipRect(topLeft, bottomRight, true);
    drawList->AddText(ImVec2(topLeft.x, textY), ImGui::GetColorU32(ImGuiCol_Text), textUtf8().c_str());
    drawList->PopClipRect();
}
