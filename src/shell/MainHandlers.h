// The control panel's event handlers: each turns a control into settings, change flags and its
// label, and pushes the cheap part of the change into the engine while one exists. Loading,
// the intensity window and rendering are left to the per-frame update.
#pragma once

#include "gui/DXUTgui.h"

// Save bar and body part.
void OnPartGUIEvent(UINT event, int controlID, CDXUTControl* control, void* userContext);
void OnViewGUIEvent(UINT event, int controlID, CDXUTControl* control, void* userContext);
void OnBeamGUIEvent(UINT event, int controlID, CDXUTControl* control, void* userContext);
void OnCollimationGUIEvent(UINT event, int controlID, CDXUTControl* control, void* userContext);
void OnExposureGUIEvent(UINT event, int controlID, CDXUTControl* control, void* userContext);

// The energy slider's position (0 to 15) to kV; sets the intensity window of that energy.
int EnergyIndexToKv(int position);

// g_exposure from g_intensity.
void UpdateExposure();

// The energy label's text for a beam energy: the kV in a form that fits the 75-pixel label.
void FormatEnergyLabel(wchar_t* buffer, int kv);
