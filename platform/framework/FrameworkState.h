// The framework's one record of the run, shared by its implementation files (registration and
// queries, device life cycle, main loop). Not part of the program-facing API.
//
// It comes into being at the framework's first use - the program's first callback
// registration, after the program's own static objects - so its destructor, which runs the
// teardown, comes before theirs at process exit.
#pragma once

#include "framework/CommandLine.h"
#include "framework/DXUT.h"
#include "framework/FrameStats.h"
#include "framework/FrameworkErrors.h"

#include <SDL.h>

#include <string>

// A registered callback with the user context it is called with.
template <class Callback>
struct CallbackSlot {
    Callback fn = nullptr;
    void* context = nullptr;
};

struct FrameworkCallbacks {
    CallbackSlot<LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE> deviceAcceptable;
    CallbackSlot<LPDXUTCALLBACKD3D9DEVICECREATED> deviceCreated;
    CallbackSlot<LPDXUTCALLBACKD3D9DEVICERESET> deviceReset;
    CallbackSlot<LPDXUTCALLBACKD3D9FRAMERENDER> frameRender;
    CallbackSlot<LPDXUTCALLBACKD3D9DEVICELOST> deviceLost;
    CallbackSlot<LPDXUTCALLBACKD3D9DEVICEDESTROYED> deviceDestroyed;
    CallbackSlot<LPDXUTCALLBACKMSGPROC> msgProc;
    CallbackSlot<LPDXUTCALLBACKKEYBOARD> keyboard;
    CallbackSlot<LPDXUTCALLBACKFRAMEMOVE> frameMove;
};

struct FrameworkState {
    FrameworkState() = default;
    ~FrameworkState();
    // Only to start afresh after DXUTShutdown: the moved-from record holds nothing to tear down.
    FrameworkState& operator=(FrameworkState&&) = default;

    FrameworkCallbacks callbacks;
    DisplayOptions options;
    bool showMsgBoxes = true;
    bool showCursorWhenFullScreen = false;
    bool clipCursorWhenFullScreen = false;

    // Window: open from creation until closed; SDL objects live until the teardown.
    std::wstring title;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    bool windowClosed = false;
    bool closedNormally = false;
    bool minimized = false;
    int requestedX = CW_USEDEFAULT;
    int requestedY = CW_USEDEFAULT;

    // Device.
    SDL_GLContext glContext = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DSURFACE_DESC backBuffer{};
    D3DFORMAT adapterFormat = D3DFMT_X8R8G8B8;
    bool windowed = true;
    int windowedWidth = 0;   // the client size and place to go back to from full screen
    int windowedHeight = 0;
    int windowedX = 0;
    int windowedY = 0;
    bool vsync = false;
    bool deviceObjectsCreated = false;
    bool deviceObjectsReset = false;
    bool ownsGuiContext = false;

    // Frames.
    Uint64 clockStart = 0;
    double lastFrameTime = 0.0;
    long long framesRendered = 0;
    FrameStats stats;
    std::wstring frameStatsText;
    std::wstring frameStatsTextWithFps;
    std::wstring deviceStatsText;

    int exitCode = kExitNormal;
};

FrameworkState& State();

// Device life cycle (DeviceLifecycle.cpp).
void ResetDeviceForSize(FrameworkState& state, int width, int height);
void Teardown(FrameworkState& state);
void RefreshStatsTexts(FrameworkState& state);

// Failures: the box (unless switched off) captioned with the window title.
void ShowFrameworkBox(const FrameworkState& state, FrameworkFailure failure);
// A failure at start-up records its exit code and lets everything go.
HRESULT FailStartUp(FrameworkState& state, FrameworkFailure failure);
// A failure during the run closes the window and shuts the framework down with code 0.
void FailDuringRun(FrameworkState& state, FrameworkFailure failure);

// Marks the window closed, as a destroyed window would be: the main loop then ends.
void CloseWindow(FrameworkState& state);
