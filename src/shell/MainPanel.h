// The control panel: InitApp builds the six dialogs once at start-up with every control's ID,
// text, range and default, and prepares the start time, the first save caption, the engine
// intensity and the default beam energy's window. OnD3D9ResetDevice restores the device-bound
// drawing objects and lays the dialogs out from the back buffer's size after every device
// creation and reset.
#pragma once

#include "gpu/Direct3D.h"

void InitApp();
HRESULT OnD3D9ResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferSurfaceDesc,
                          void* userContext);

// The dialogs' rectangles and moved controls for a back buffer of width x height.
void LayOutPanel(int width, int height);

// "Save Image as <stamp>_<number>.png" for g_startTime and g_saveCount.
void FormatSaveButtonText();
