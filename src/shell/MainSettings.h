// The shell's whole state as plain process-wide variables: the user's settings with their
// compiled-in defaults, the five change flags, the engine, the drawing objects, the save
// bookkeeping, and the six dialogs with their shared resource manager. The handlers and the
// keyboard write settings and raise flags; the per-frame update (MainFrame) consumes the flags.
// Nothing here is saved: every run starts from these defaults.
#pragma once

#include "engine/cDRR_Engine.h"
#include "gpu/Direct3D.h"
#include "gpu/Font.h"
#include "gui/DXUTgui.h"

#include <array>
#include <string>

// ---- Process-wide objects, in their order of construction ---------------------------------
extern CDXUTDialogResourceManager g_DialogResourceManager;
extern CDXUTDialog g_partDialog;
extern CDXUTDialog g_viewDialog;
extern CDXUTDialog g_collimationDialog;
extern CDXUTDialog g_beamDialog;
extern CDXUTDialog g_exposureDialog;
extern CDXUTDialog g_saveDialog;
extern std::wstring g_datasetPath;

// The order in which the dialogs are drawn and offered window messages (not their creation
// order).
std::array<CDXUTDialog*, 6> DialogsInDrawingOrder();

// The dialogs' column at the right-hand edge, beside the image.
constexpr int kPanelColumnWidth = 300;

// ---- User settings ------------------------------------------------------------------------
extern int g_fov;  // user units (scene units x 100)
extern int g_sid;
extern int g_oid;
extern int g_detectorYaw;  // no control changes it
extern int g_detectorPitch;
extern int g_detectorRoll;
extern float g_cant;  // degrees, 0 to 360
extern float g_cranCaud;
extern float g_oblique;
extern D3DXVECTOR3 g_volumeOffset;  // scene units
extern int g_intensity;             // slider value
extern float g_exposure;            // the engine's intensity
extern int g_passes;
extern int g_resolutionCode;  // 8, 9 or 10
extern int g_textureSize;     // 256, 512 or 1024
extern int g_accumulationMode;  // 0 sum, 2 maximum
extern int g_collimationShape;  // 0 round ("Iris"), 1 rectangular ("Leaf")
extern float g_collX;           // scene units, shown x 1000
extern float g_collY;
extern int g_exposureStart;
extern int g_exposureEnd;
extern bool g_applyExposureResponse;
extern int g_windowLow;
extern int g_windowHigh;
extern bool g_windowExponential;
extern bool g_window16Bit;

// ---- Paths, engine, drawing, saving ---------------------------------------------------------
constexpr int kTextSize = 1024;
extern wchar_t g_dataFolder[kTextSize];  // ends in a separator when found; written at start-up
extern cDRR_Engine* g_pEngine;            // null before the first frame and after a device loss
extern IDirect3DTexture9* g_pDrrTexture;  // borrowed from the engine; valid while it lives
extern D3DXMATRIX g_imageTransform;
extern ID3DXFont* g_pFont;
extern ID3DXSprite* g_pTextSprite;
extern ID3DXSprite* g_pImageSprite;
extern SYSTEMTIME g_startTime;
extern int g_saveCount;
extern wchar_t g_saveButtonText[kTextSize];
constexpr int kErrorTextSize = 256;
extern wchar_t g_errorText[kErrorTextSize];

// ---- Change flags ---------------------------------------------------------------------------
extern bool g_imageDirty;
extern bool g_reloadDataset;
extern bool g_resolutionChanged;
extern bool g_energyChanged;
extern bool g_saveRequested;
