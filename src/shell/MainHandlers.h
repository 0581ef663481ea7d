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

// The energy label's one fixed text. It fills the 75-pixel label at the dialogs' 14-pixel font
// (76 pixels), so no kV fits beside it legibly; the slider's position gives the kV (45 at the
// left, 5 kV a step, 120 at the right).
constexpr const wchar_t* kEnergyLabel = L"Beam Energy";
