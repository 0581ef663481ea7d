// Synthetic input for dialogs: the window messages a mouse or keyboard would produce, and a
// recorder of the events the dialog raises.
#pragma once

#include "gui/DXUTgui.h"

#include <vector>

namespace guitest {

struct Event {
    UINT event;
    int controlID;
    int value;  // the slider's value, the check box's state or the combo's selection at the event
};

// Installs itself as the dialog's callback (user context: this).
struct EventLog {
    explicit EventLog(CDXUTDialog& dialog) { dialog.SetCallback(&EventLog::record, this); }
    static void record(UINT event, int controlID, CDXUTControl* control, void* context)
    {
        int value = 0;
        switch (control->GetType()) {
        case DXUT_CONTROL_SLIDER:
            value = static_cast<CDXUTSlider*>(control)->GetValue();
            break;
        case DXUT_CONTROL_CHECKBOX:
        case DXUT_CONTROL_RADIOBUTTON:
            value = static_cast<CDXUTCheckBox*>(control)->GetChecked();
            break;
        case DXUT_CONTROL_COMBOBOX:
            value = static_cast<CDXUTComboBox*>(control)->GetSelectedIndex();
            break;
        default:
            break;
        }
        static_cast<EventLog*>(context)->events.push_back({event, controlID, value});
    }
    std::vector<Event> events;
};

inline bool mouse(CDXUTDialog& dialog, UINT msg, int x, int y)
{
    return dialog.MsgProc(nullptr, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}
inline bool down(CDXUTDialog& d, int x, int y) { return mouse(d, WM_LBUTTONDOWN, x, y); }
inline bool move(CDXUTDialog& d, int x, int y) { return mouse(d, WM_MOUSEMOVE, x, y); }
inline bool up(CDXUTDialog& d, int x, int y) { return mouse(d, WM_LBUTTONUP, x, y); }
inline bool click(CDXUTDialog& d, int x, int y)
{
    const bool pressed = down(d, x, y);
    const bool released = up(d, x, y);
    return pressed && released;
}
inline bool key(CDXUTDialog& d, UINT msg, UINT vk)
{
    return d.MsgProc(nullptr, msg, vk, 1);
}

}  // namespace guitest
