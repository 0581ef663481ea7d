// The application framework the program is written against: one window, one graphics device,
// the message loop and its callbacks, the command-line display options, frame and device
// statistics, the full-screen toggle and the process exit code. Names and call shapes follow
// the original DXUT-style framework so the program reads against its design; underneath it is
// SDL2 (window, GL 3.3 core context, events, boxes) and the graphics layer's device.
//
// Life of a run: register callbacks -> DXUTInit -> DXUTCreateWindow -> DXUTCreateDevice
// (acceptable?, created, reset) -> DXUTMainLoop (messages; frame move, frame render, present)
// -> DXUTGetExitCode. The teardown (lost, destroyed, device released, window closed) runs by
// itself at process exit, or at once through DXUTShutdown.
#pragma once

#include "framework/TextHelper.h"
#include "framework/WinMessages.h"
#include "gpu/Direct3D.h"

// ---- Callbacks -------------------------------------------------------------------------------

using LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE = bool (*)(D3DCAPS9* caps, D3DFORMAT adapterFormat,
                                                      D3DFORMAT backBufferFormat, bool windowed,
                                                      void* userContext);
using LPDXUTCALLBACKD3D9DEVICECREATED = HRESULT (*)(IDirect3DDevice9* device,
                                                   const D3DSURFACE_DESC* backBufferSurfaceDesc,
                                                   void* userContext);
using LPDXUTCALLBACKD3D9DEVICERESET = HRESULT (*)(IDirect3DDevice9* device,
                                                 const D3DSURFACE_DESC* backBufferSurfaceDesc,
                                                 void* userContext);
using LPDXUTCALLBACKD3D9FRAMERENDER = void (*)(IDirect3DDevice9* device, double time, float elapsedTime,
                                               void* userContext);
using LPDXUTCALLBACKD3D9DEVICELOST = void (*)(void* userContext);
using LPDXUTCALLBACKD3D9DEVICEDESTROYED = void (*)(void* userContext);
using LPDXUTCALLBACKMSGPROC = LRESULT (*)(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          bool* noFurtherProcessing, void* userContext);
using LPDXUTCALLBACKKEYBOARD = void (*)(UINT nChar, bool keyDown, bool altDown, void* userContext);
using LPDXUTCALLBACKFRAMEMOVE = void (*)(double time, float elapsedTime, void* userContext);

void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE callback, void* userContext = nullptr);
void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED callback, void* userContext = nullptr);
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET callback, void* userContext = nullptr);
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER callback, void* userContext = nullptr);
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST callback, void* userContext = nullptr);
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED callback, void* userContext = nullptr);
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC callback, void* userContext = nullptr);
void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD callback, void* userContext = nullptr);
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE callback, void* userContext = nullptr);

// In full screen: show the mouse cursor, and keep it inside the window.
void DXUTSetCursorSettings(bool showCursorWhenFullScreen = false, bool clipCursorWhenFullScreen = false);

// ---- Start-up --------------------------------------------------------------------------------

// Reads the display options: the process's own command line (its first token, the program,
// skipped) when parseCommandLine, then extraCommandLineParams. Options are "-name" or
// "-name:value", case-insensitive; unknown ones are ignored. threadSafe is accepted for the
// original's shape: everything here runs on the main thread.
HRESULT DXUTInit(bool parseCommandLine = true, bool showMsgBoxOnError = true,
                 const WCHAR* extraCommandLineParams = nullptr, bool threadSafe = false);

using HINSTANCE = void*;
using HICON = void*;
using HMENU = void*;
using HACCEL = void*;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// A resizable window with a caption and minimise and maximise boxes, client area 640 x 480,
// hidden until the device is created. Instance, icon and menu have no meaning here. Without a
// display (none named or none that opens, unless SDL_VIDEODRIVER asks for a driver) or when
// SDL cannot make the window, one line on standard error says why and E_FAIL comes back; the
// main loop then ends at once with exit code 1.
HRESULT DXUTCreateWindow(const WCHAR* windowTitle = L"Direct3D Window", HINSTANCE instance = nullptr,
                         HICON icon = nullptr, HMENU menu = nullptr, int x = CW_USEDEFAULT,
                         int y = CW_USEDEFAULT);

// Creates the GL context and the device on it, after the acceptance callback has accepted a
// candidate setting, sizes and shows the window, then calls the created and reset callbacks.
// The command line's "windowed", "fullscreen", "width" and "height" override the arguments.
// A suggested size of 0 keeps the window's client size.
HRESULT DXUTCreateDevice(bool windowed = true, int suggestedWidth = 0, int suggestedHeight = 0);

// Pending messages first; when none waits, frame move, frame render and present. Returns when
// the window has been closed (S_OK), or at once with E_FAIL when there is no window or device.
// Exceptions thrown by callbacks leave it unchanged.
HRESULT DXUTMainLoop(HACCEL accelerators = nullptr);

// Runs the teardown now (lost, destroyed, device released, window closed) and records
// exitCode unless a framework failure code is already recorded. The framework can then be
// initialised again from scratch.
void DXUTShutdown(int exitCode = 0);

// ---- Queries and actions ---------------------------------------------------------------------

// 0 after a normal end; the framework's failure codes otherwise (see FrameworkErrors.h).
int DXUTGetExitCode();

IDirect3D9* DXUTGetD3D9Object();
IDirect3DDevice9* DXUTGetD3D9Device();
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc();
HWND DXUTGetHWND();
HWND DXUTGetHWNDDeviceWindowed();
HWND DXUTGetHWNDDeviceFullScreen();
bool DXUTIsWindowed();

// Frames per second over the last measured second (0 with "nostats").
float DXUTGetFPS();
// One line describing the display mode; with includeFPS it starts with the frame rate.
LPCWSTR DXUTGetFrameStats(bool includeFPS = false);
// One line describing the device.
LPCWSTR DXUTGetDeviceStats();

// Switches between windowed and full-screen desktop mode: the lost callback, the new size,
// the reset callback.
HRESULT DXUTToggleFullScreen();

// The client area of a window in pixels: left and top 0. FALSE for an unknown window.
BOOL GetClientRect(HWND hWnd, RECT* rect);
