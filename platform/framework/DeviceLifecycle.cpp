// The device's life: creation with the acceptance question, the lost/reset cycle on a new
// back-buffer size or a full-screen toggle, the framework's failure reports, and the teardown
// (window closed, lost, destroyed, device released) that ends every run.
#include "framework/FrameworkState.h"

#include "os/Os.h"

#include <epoxy/gl.h>
#include <imgui.h>

namespace {

// Takes a window that already exists through context, capability check, acceptance question,
// device and program callbacks, with the shared FrameworkState recording each stage. Two flags,
// deviceObjectsCreated and deviceObjectsReset, remember which callbacks succeeded, so lost and
// destroyed run just for what was really set up. A size change or full-screen toggle goes through
// ResetDeviceForSize, which wraps the back-buffer change between lost and reset. Failures at any
// stage end in Teardown, which copes with a half-built state because each release step checks its
// own handle or flag.
bool resolveWindowed(const DisplayOptions& options, bool windowed)
{
    if (options.forceWindowed)
        return true;
    if (options.forceFullScreen)
        return false;
    return windowed;
}

// The first candidate back-buffer format that the program accepts. The adapter's desktop
// format is X8R8G8B8; the back buffer may be that or A8R8G8B8.
bool chooseBackBufferFormat(FrameworkState& state, D3DCAPS9& caps, D3DFORMAT* chosen)
{
    constexpr D3DFORMAT kCandidates[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    const auto& acceptable = state.callbacks.deviceAcceptable;
    for (D3DFORMAT format : kCandidates) {
        // Without a callback the first candidate is taken. The callback sees state.windowed, so
        // the window mode must be settled before this runs.
        if (!acceptable.fn || acceptable.fn(&caps, state.adapterFormat, format, state.windowed, acceptable.context)) {
            *chosen = format;
            return true;
        }
    }
    return false;
}

void applyCursorSettings(const FrameworkState& state)
{
    // Both cursor settings count in full screen only; in windowed mode the grab is always released
    // and the cursor shown, which undoes what full screen had set.
    const bool fullScreen = !state.windowed;
    SDL_SetWindowGrab(state.window, fullScreen && state.clipCursorWhenFullScreen ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(!fullScreen || state.showCursorWhenFullScreen ? SDL_ENABLE : SDL_DISABLE);
}

// SDL reports the screen's size as soon as a window asks for full screen, but without a window
// manager nobody resizes the window itself, and a back buffer of the reported size would put the
// panel off-screen. So the window is first laid over its display by hand; a window manager then
// finds it there already.
void coverDisplay(SDL_Window* window)
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0)
        return;
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

// Expects state.windowed to hold the new mode already; it carries that mode over to the window and
// the cursor.
void applyWindowMode(const FrameworkState& state)
{
    if (!state.windowed)
        coverDisplay(state.window);
    SDL_SetWindowFullscreen(state.window, state.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    applyCursorSettings(state);
}

// Sizes the window for the device and shows it; returns the back buffer's size.
void sizeAndShowWindow(FrameworkState& state, int width, int height, int* backWidth, int* backHeight)
{
    SDL_SetWindowSize(state.window, width, height);
    SDL_ShowWindow(state.window);
    // The position is saved before full screen moves the window to the display's corner, so a
    // later toggle can put it back here.
    SDL_GetWindowPosition(state.window, &state.windowedX, &state.windowedY);
    *backWidth = width;
    *backHeight = height;
    if (!state.windowed) {
        applyWindowMode(state);
        // In full screen the requested size no longer holds: a request for 800 x 600 on a 1920 x
        // 1080 display gives a back buffer of the display's drawable size.
        SDL_GL_GetDrawableSize(state.window, backWidth, backHeight);
    }
}

D3DSURFACE_DESC describeBackBuffer(D3DFORMAT format, int width, int height)
{
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    return desc;
}

// The GUI's drawing state lives with the framework, so it exists before the program's
// device-created callback sets up its resources.
void createGuiContext(FrameworkState& state)
{
    // A context made by someone else is used as it is and stays unowned, so Teardown leaves it
    // alone.
    if (ImGui::GetCurrentContext())
        return;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    state.ownsGuiContext = true;
}

void releaseDevice(FrameworkState& state)
{
    if (state.device) {
        // Release returns the references still held. Anything above zero means the program kept
        // device objects, which is reported and recorded as exit code 5.
        const ULONG left = state.device->Release();
        state.device = nullptr;
        if (left > 0) {
            ShowFrameworkBox(state, FrameworkFailure::NonZeroRefCount);
            state.exitCode = ExitCodeOf(FrameworkFailure::NonZeroRefCount);
        }
    }
    if (state.d3d) {
        state.d3d->Release();
        state.d3d = nullptr;
    }
}

// Releases in reverse order of creation: the context belongs to the window, and the window to the
// video subsystem. Cleared handles make a second call do nothing.
void releaseWindow(FrameworkState& state)
{
    if (state.glContext) {
        SDL_GL_DeleteContext(state.glContext);
        state.glContext = nullptr;
    }
    if (state.window) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
    if (state.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.videoStarted = false;
    }
}

void callLost(FrameworkState& state)
{
    if (!state.deviceObjectsReset)
        return;
    // Cleared before the call, so a callback that throws or leads back into Teardown is not called
    // a second time.
    state.deviceObjectsReset = false;
    if (const auto& lost = state.callbacks.deviceLost; lost.fn)
        lost.fn(lost.context);
}

void callDestroyed(FrameworkState& state)
{
    if (!state.deviceObjectsCreated)
        return;
    state.deviceObjectsCreated = false;
    if (const auto& destroyed = state.callbacks.deviceDestroyed; destroyed.fn)
        destroyed.fn(destroyed.context);
}

// A missing callback counts as success. After a failed one the flag stays false, so the following
// teardown skips the lost callback.
HRESULT callReset(FrameworkState& state)
{
    const auto& reset = state.callbacks.deviceReset;
    const HRESULT hr = reset.fn ? reset.fn(state.device, &state.backBuffer, reset.context) : S_OK;
    if (SUCCEEDED(hr))
        state.deviceObjectsReset = true;
    return hr;
}

void startClock(FrameworkState& state)
{
    // Frame times count from this moment, so the time spent on creating the window and device is
    // left out.
    state.clockStart = SDL_GetPerformanceCounter();
    state.lastFrameTime = 0.0;
    state.framesRendered = 0;
    state.stats.restart(0.0);
}

}  // namespace

namespace {

// On failure, whatever was already made stays in the state for FailStartUp to release through
// Teardown. The context must be current before the device is created on it.
bool openAdapter(FrameworkState& state)
{
    state.glContext = SDL_GL_CreateContext(state.window);
    if (!state.glContext || SDL_GL_MakeCurrent(state.window, state.glContext) != 0)
        return false;
    state.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    return state.d3d != nullptr;
}

bool acceptSettings(FrameworkState& state, D3DFORMAT* backBufferFormat)
{
    D3DCAPS9 caps{};
    return SUCCEEDED(state.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)) &&
           chooseBackBufferFormat(state, caps, backBufferFormat);
}

bool createDeviceForWindow(FrameworkState& state, D3DFORMAT backBufferFormat, int width, int height)
{
    // The requested size is kept even when starting in full screen, so the first toggle to
    // windowed mode has a size to return to.
    state.windowedWidth = width;
    state.windowedHeight = height;
    int backWidth = width;
    int backHeight = height;
    sizeAndShowWindow(state, width, height, &backWidth, &backHeight);
    // Without an option, vsync follows the mode: windowed gives swap interval 0, full screen gives
    // 1. The interval applies to the current context, so openAdapter must have run.
    state.vsync = state.options.forceVsync.value_or(!state.windowed);
    SDL_GL_SetSwapInterval(state.vsync ? 1 : 0);
    if (FAILED(CreateDeviceOnCurrentContext(static_cast<UINT>(backWidth), static_cast<UINT>(backHeight),
                                            &state.device)))
        return false;
    // The description has to be complete before the statistics texts and the program's callbacks
    // read it.
    state.backBuffer = describeBackBuffer(backBufferFormat, backWidth, backHeight);
    createGuiContext(state);
    startClock(state);
    RefreshStatsTexts(state);
    return true;
}

HRESULT runCreationCallbacks(FrameworkState& state)
{
    const auto& created = state.callbacks.deviceCreated;
    if (created.fn && FAILED(created.fn(state.device, &state.backBuffer, created.context)))
        return FailStartUp(state, FrameworkFailure::CreatingDeviceObjects);
    // Set between the two callbacks: if created fails, destroyed is not called; if reset fails,
    // destroyed is called but lost is not.
    state.deviceObjectsCreated = true;
    if (FAILED(callReset(state)))
        return FailStartUp(state, FrameworkFailure::ResettingDeviceObjects);
    return S_OK;
}

}  // namespace

HRESULT DXUTCreateDevice(bool windowed, int suggestedWidth, int suggestedHeight)
{
    FrameworkState& state = State();
    if (!state.window || state.windowClosed)
        return E_FAIL;
    // A second call leaves the existing device and its mode untouched.
    if (state.device)
        return S_OK;
    state.windowed = resolveWindowed(state.options, windowed);
    // The option wins, then a positive argument, then the default. With width 800 on the command
    // line and a suggestion of 1024 the result is 800; with neither it is 640.
    const int width = state.options.width.value_or(suggestedWidth > 0 ? suggestedWidth : 640);
    const int height = state.options.height.value_or(suggestedHeight > 0 ? suggestedHeight : 480);

    if (!openAdapter(state))
        return FailStartUp(state, FrameworkFailure::NoDirect3D);
    D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
    if (!acceptSettings(state, &backBufferFormat))
        return FailStartUp(state, FrameworkFailure::NoCompatibleDevices);
    if (!createDeviceForWindow(state, backBufferFormat, width, height))
        return FailStartUp(state, FrameworkFailure::CreatingDevice);
    return runCreationCallbacks(state);
}

void ResetDeviceForSize(FrameworkState& state, int width, int height)
{
    // A zero size, as a window can report when it has no visible area, is ignored and the device
    // keeps its old buffers.
    if (!state.device || width <= 0 || height <= 0)
        return;
    // The program must let go of its size-dependent objects before the back buffer changes, and
    // gets the reset callback after the description holds the new size.
    callLost(state);
    if (FAILED(ResetDeviceBackBuffer(state.device, static_cast<UINT>(width), static_cast<UINT>(height)))) {
        FailDuringRun(state, FrameworkFailure::ResettingDevice);
        return;
    }
    state.backBuffer.Width = static_cast<UINT>(width);
    state.backBuffer.Height = static_cast<UINT>(height);
    RefreshStatsTexts(state);
    if (FAILED(callReset(state)))
        FailDuringRun(state, FrameworkFailure::ResettingDeviceObjects);
}

HRESULT DXUTToggleFullScreen()
{
    FrameworkState& state = State();
    if (!state.device || !state.window || state.windowClosed)
        return E_FAIL;
    int width = 0;
    int height = 0;
    // Size and position are read while the window is still windowed; after applyWindowMode they
    // would be those of the full display.
    if (state.windowed) {
        // Back in windowed mode the window gets its old place and client size again.
        state.windowedWidth = static_cast<int>(state.backBuffer.Width);
        state.windowedHeight = static_cast<int>(state.backBuffer.Height);
        SDL_GetWindowPosition(state.window, &state.windowedX, &state.windowedY);
        state.windowed = false;
        applyWindowMode(state);
        SDL_GL_GetDrawableSize(state.window, &width, &height);
    } else {
        state.windowed = true;
        // Full screen is left first, because size and position set during it would not apply to
        // the windowed state.
        applyWindowMode(state);
        SDL_SetWindowSize(state.window, state.windowedWidth, state.windowedHeight);
        SDL_SetWindowPosition(state.window, state.windowedX, state.windowedY);
        width = state.windowedWidth;
        height = state.windowedHeight;
    }
    // The size events that follow resize the device again if the window ends up otherwise.
    ResetDeviceForSize(state, width, height);
    return S_OK;
}

// Hides the window without destroying it, since the GL context is still needed by the lost and
// destroyed callbacks. Releasing it is left to Teardown.
void CloseWindow(FrameworkState& state)
{
    if (state.window && !state.windowClosed)
        SDL_HideWindow(state.window);
    state.windowClosed = true;
}

// The order matters: the callbacks run while device, context and GUI still exist, and the device
// goes before the GL context it draws with. Flags and cleared handles make repeated calls
// harmless, which the record's destructor relies on.
void Teardown(FrameworkState& state)
{
    CloseWindow(state);
    callLost(state);
    callDestroyed(state);
    if (state.ownsGuiContext) {
        ImGui::DestroyContext();
        state.ownsGuiContext = false;
    }
    releaseDevice(state);
    releaseWindow(state);
}

void RefreshStatsTexts(FrameworkState& state)
{
    // glGetString needs the current context, so nothing is read without a device. With "nostats"
    // the texts stay as they were.
    if (state.options.noStats || !state.device)
        return;
    const float fps = state.stats.fps();
    state.frameStatsText = FrameStatsText(fps, false, state.backBuffer, state.windowed, state.vsync);
    state.frameStatsTextWithFps = FrameStatsText(fps, true, state.backBuffer, state.windowed, state.vsync);
    state.deviceStatsText = DeviceStatsText(state.options.forceRef,
                                            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void ShowFrameworkBox(const FrameworkState& state, FrameworkFailure failure)
{
    if (state.showMsgBoxes)
        MessageBoxW(nullptr, MessageOf(failure), state.title.c_str(), MB_OK | MB_ICONERROR);
}

HRESULT FailStartUp(FrameworkState& state, FrameworkFailure failure)
{
    ShowFrameworkBox(state, failure);
    Teardown(state);
    // Written after Teardown so the cause of the failure wins: if a failed created callback also
    // leaves objects behind, releaseDevice records 5 and this replaces it with 8.
    state.exitCode = ExitCodeOf(failure);
    return ResultOf(failure);
}

// Device and window are gone when this returns, so callers must not use them afterwards.
void FailDuringRun(FrameworkState& state, FrameworkFailure failure)
{
    ShowFrameworkBox(state, failure);
    Teardown(state);
    state.closedNormally = false;
    state.exitCode = kExitNormal;
}
