// The device callbacks that accept a device and create and release the shell's device-bound
// objects (the dialog resources, the overlay font, the two sprites, the engine), and MsgProc,
// which offers window messages to the six dialogs in drawing order until one takes it.
#pragma once

#include "framework/DXUT.h"

bool IsD3D9DeviceAcceptable(D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool windowed,
                            void* userContext);
HRESULT OnD3D9CreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferSurfaceDesc,
                           void* userContext);
void OnD3D9LostDevice(void* userContext);
void OnD3D9DestroyDevice(void* userContext);
LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing, void* userContext);
