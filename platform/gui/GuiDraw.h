// Immediate drawing with Dear ImGui: one ImGui frame around a piece of drawing, rendered into
// the back buffer at once. The controls and the overlay text draw through this, each when the
// program asks for it, so they land in the back buffer in the program's order and before it
// saves the screen. ImGui is given no input: the controls keep their own state and only show
// it (see Dialog.h).
#pragma once

#include "gpu/Device.h"

#include <functional>

namespace kxgui {

// The OpenGL side of the GUI, made and released with the dialog resource manager's device.
bool StartRenderer();
void StopRenderer();
bool RendererStarted();

// Runs draw inside one ImGui frame sized to device's back buffer and renders it. false (and
// nothing drawn) without a GUI context or renderer.
bool DrawNow(IDirect3DDevice9* device, const std::function<void()>& draw);

// 0xAARRGGBB to ImGui's packed colour.
unsigned int ToImColour(D3DCOLOR colour);

}  // namespace kxgui
