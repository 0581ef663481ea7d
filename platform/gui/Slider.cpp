// The slider. Its geometry is the one Dear ImGui draws an integer slider with (a thumb of at
// least the style's minimum grab size, two pixels inside the frame), so a press on the thumb
// that the user sees is a press on the thumb here.
#include "gui/Controls.h"

#include "gui/Dialog.h"
#include "gui/WidgetFrame.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGrabPadding = 2.0f;

}  // namespace

CDXUTSlider::CDXUTSlider(CDXUTDialog* dialog) : CDXUTControl(dialog, DXUT_CONTROL_SLIDER) {}

void CDXUTSlider::SetValue(int value)
{
    m_nValue = std::clamp(value, m_nMin, m_nMax);
}

void CDXUTSlider::SetRange(int minimum, int maximum)
{
    m_nMin = minimum;
    m_nMax = std::max(minimum, maximum);
    SetValue(m_nValue);
}

void CDXUTSlider::GetRange(int& minimum, int& maximum) const
{
    minimum = m_nMin;
    maximum = m_nMax;
}

// ---- Geometry (dialog-relative pixels) -------------------------------------------------------

float CDXUTSlider::grabSize() const
{
    const float track = static_cast<float>(m_width) - 2.0f * kGrabPadding;
    const float steps = static_cast<float>(m_nMax - m_nMin) + 1.0f;
    const float minimum = ImGui::GetCurrentContext() ? ImGui::GetStyle().GrabMinSize : ImGuiStyle().GrabMinSize;
    return std::max(0.0f, std::min(std::max(track / steps, minimum), track));
}

float CDXUTSlider::usableStart() const
{
    return static_cast<float>(m_x) + kGrabPadding + grabSize() * 0.5f;
}

float CDXUTSlider::usableLength() const
{
    return std::max(0.0f, static_cast<float>(m_width) - 2.0f * kGrabPadding - grabSize());
}

float CDXUTSlider::thumbCenter() const
{
    const float range = static_cast<float>(m_nMax - m_nMin);
    const float t = range > 0.0f ? static_cast<float>(m_nValue - m_nMin) / range : 0.0f;
    return usableStart() + t * usableLength();
}

int CDXUTSlider::ThumbCenterX() const
{
    return static_cast<int>(std::lround(thumbCenter()));
}

int CDXUTSlider::valueAt(float x) const
{
    const float length = usableLength();
    const float t = length > 0.0f ? std::clamp((x - usableStart()) / length, 0.0f, 1.0f) : 0.0f;
    return m_nMin + static_cast<int>(std::lround(t * static_cast<float>(m_nMax - m_nMin)));
}

// ---- Input -----------------------------------------------------------------------------------

void CDXUTSlider::setValueFromUser(int value)
{
    const int clamped = std::clamp(value, m_nMin, m_nMax);
    if (clamped == m_nValue)
        return;
    m_nValue = clamped;
    m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, true, this);
}

bool CDXUTSlider::HandleMouse(UINT msg, POINT pt, WPARAM, LPARAM)
{
    const float x = static_cast<float>(pt.x);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!inRect(pt))
            return false;
        m_bPressed = true;
        m_pDialog->RequestFocus(this);
        const float half = grabSize() * 0.5f;
        const float centre = thumbCenter();
        if (x >= centre - half && x <= centre + half) {
            // Held by the thumb: the value follows the thumb, not the exact press point.
            m_dragOffset = centre - x;
        } else {
            m_dragOffset = 0.0f;
            setValueFromUser(valueAt(x));
        }
        return true;
    }
    case WM_MOUSEMOVE:
        if (!m_bPressed)
            return false;
        setValueFromUser(valueAt(x + m_dragOffset));
        return true;
    case WM_LBUTTONUP:
        if (!endPress())
            return false;
        // The release reports the value once more, changed or not.
        m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, true, this);
        return true;
    default:
        return false;
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

void CDXUTSlider::Render(const ImVec2& origin)
{
    kxgui::WidgetFrame frame(kxgui::ScreenPoint(origin, m_x, m_y), static_cast<float>(m_width),
                             static_cast<float>(m_height));
    ImGui::PushID(m_ID);
    int shown = m_nValue;
    ImGui::SliderInt("##slider", &shown, m_nMin, m_nMax, "");
    ImGui::PopID();
}
