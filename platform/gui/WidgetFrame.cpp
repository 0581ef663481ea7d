// See WidgetFrame.h.
#include "gui/WidgetFrame.h"

#include <algorithm>

namespace kxgui {

// Surrounds one widget: half the height left over by the font becomes vertical padding (24 pixels
// with 14-pixel text gives 5), popped on destruction.
WidgetFrame::WidgetFrame(ImVec2 topLeft, float width, float height)
{
    ImGui::SetCursorScreenPos(topLeft);
    const float padY = std::max(0.0f, (height - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, padY));
    ImGui::SetNextItemWidth(std::max(1.0f, width));
}

WidgetFrame::~WidgetFrame()
{
    ImGui::PopStyleVar();
}

}  // namespace kxgui
