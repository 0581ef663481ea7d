// The frame: UpdateDRR creates the engine when there is none, consumes the change flags and
// renders the radiograph only when something changed; OnD3D9FrameRender then draws the image,
// the overlay text and the dialogs, and saves after the scene when a save was requested.
#pragma once

#include "gpu/Direct3D.h"

void OnD3D9FrameRender(IDirect3DDevice9* device, double time, float elapsedTime, void* userContext);
void UpdateDRR(IDirect3DDevice9* device);
void RenderText();
