// Definitions and compiled-in defaults of the shell's state (see MainSettings.h). The dialog
// objects come first, in the order they are destroyed in reverse at process exit, after the
// framework's own teardown has deleted the engine.
#include "shell/MainSettings.h"


CDXUTDialogResourceManager g_DialogResourceManager;
CDXUTDialog g_partDialog;
CDXUTDialog g_viewDialog;
CDXUTDialog g_collimationDialog;
CDXUTDialog g_beamDialog;
CDXUTDialog g_exposureDialog;
CDXUTDialog g_saveDialog;
std::wstring g_datasetPath;

std::array<CDXUTDialog*, 6> DialogsInDrawingOrder()
{
    return {&g_partDialog, &g_saveDialog, &g_viewDialog, &g_beamDialog, &g_collimationDialog, &g_exposureDialog};
}

int g_fov = 25;
int g_sid = 100;
int g_oid = 0;
int g_detectorYaw = 0;
int g_detectorPitch = 0;
int g_detectorRoll = 0;
float g_cant = 0.0f;
float g_cranCaud = 0.0f;
float g_oblique = 0.0f;
D3DXVECTOR3 g_volumeOffset(0.0f, 0.0f, 0.0f);
int g_intensity = 50;
float g_exposure = 0.0f;
int g_passes = 25;
int g_resolutionCode = 8;
int g_textureSize = 256;
int g_accumulationMode = 0;
int g_collimationShape = 1;
float g_collX = 0.07f;
float g_collY = 0.07f;
int g_exposureStart = 5;
int g_exposureEnd = 250;
bool g_applyExposureResponse = true;
int g_windowLow = 200;
int g_windowHigh = 3200;
bool g_windowExponential = false;
bool g_window16Bit = false;

wchar_t g_dataFolder[kTextSize] = {};
cDRR_Engine* g_pEngine = nullptr;
IDirect3DTexture9* g_pDrrTexture = nullptr;
D3DXMATRIX g_imageTransform{};
ID3DXFont* g_pFont = nullptr;
ID3DXSprite* g_pTextSprite = nullptr;
ID3DXSprite* g_pImageSprite = nullptr;
SYSTEMTIME g_startTime{};
int g_saveCount = 1;
wchar_t g_saveButtonText[kTextSize] = {};
wchar_t g_errorText[kErrorTextSize] = {};

bool g_imageDirty = true;
bool g_reloadDataset = true;
bool g_resolutionChanged = true;
bool g_energyChanged = false;
bool g_saveRequested = false;
