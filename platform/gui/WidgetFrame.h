// Places the next Dear ImGui widget at a control's exact rectangle: top-left corner, width,
// and a frame padding that makes the widget's frame exactly the control's height.
#pragma once

#include <imgui.h>

namespace kxgui {

class WidgetFrame {
public:
    WidgetFrame(ImVec2 topLeft, float width, float height);
    ~WidgetFrame();
    WidgetFrame(const WidgetFrame&) = delete;
    WidgetFrame& operator=(const WidgetFrame&) = delete;
};

// A control's top-left corner on screen.
inline ImVec2 ScreenPoint(const ImVec2& origin, int x, int y)
{
    return ImVec2(origin.x + static_cast<float>(x), origin.y + static_cast<float>(y));
}

}  // namespace kxgui
