// What a dialog tells the program: the event codes and the event callback's shape.
#pragma once

#include "os/WinTypes.h"

constexpr UINT EVENT_BUTTON_CLICKED = 0x0101;
constexpr UINT EVENT_COMBOBOX_SELECTION_CHANGED = 0x0201;
constexpr UINT EVENT_RADIOBUTTON_CHANGED = 0x0301;
constexpr UINT EVENT_CHECKBOX_CHANGED = 0x0401;
constexpr UINT EVENT_SLIDER_VALUE_CHANGED = 0x0501;

class CDXUTControl;

// (event, control ID, control, user context). Called only for the user's own input.
using PCALLBACKDXUTGUIEVENT = void (*)(UINT event, int controlID, CDXUTControl* control, void* userContext);
