// The framework's record, callback registration, initialisation from the command line, the
// window, and the queries the program makes between frames.
#include "framework/FrameworkState.h"

#include "os/Os.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

// Keeps the whole framework in one record, reached through State(), which the setters fill and the
// start-up steps and queries read. DXUTInit settles the options first, because window position,
// message boxes and the software rasterizer depend on them; DXUTCreateWindow then starts SDL video
// and makes a hidden window for the device code to size and show. Teardown runs when the record is
// destroyed at process exit, or earlier through DXUTShutdown, which also replaces the record with
// a fresh one.
FrameworkState::~FrameworkState()
{
    // Process exit: nobody is left to catch, so a throwing callback is only reported.
    try {
        Teardown(*this);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "framework teardown: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "framework teardown: unknown exception\n");
    }
}

FrameworkState& State()
{
    // Built on the first call and destroyed at normal process exit, which is what triggers the
    // automatic teardown.
    static FrameworkState state;
    return state;
}

// ---- Callbacks -------------------------------------------------------------------------------

void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE callback, void* userContext)
{
    // Function and context are stored together and replace any earlier pair. They are looked up
    // when the question is asked, so this must be registered before DXUTCreateDevice.
    State().callbacks.deviceAcceptable = {callback, userContext};
}

void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED callback, void* userContext)
{
    State().callbacks.deviceCreated = {callback, userContext};
}

void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET callback, void* userContext)
{
    State().callbacks.deviceReset = {callback, userContext};
}

void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER callback, void* userContext)
{
    State().callbacks.frameRender = {callback, userContext};
}

void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST callback, void* userContext)
{
    State().callbacks.deviceLost = {callback, userContext};
}

void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED callback, void* userContext)
{
    State().callbacks.deviceDestroyed = {callback, userContext};
}

void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC callback, void* userContext)
{
    State().callbacks.msgProc = {callback, userContext};
}

void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD callback, void* userContext)
{
    State().callbacks.keyboard = {callback, userContext};
}

void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE callback, void* userContext)
{
    State().callbacks.frameMove = {callback, userContext};
}

void DXUTSetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen)
{
    // Just stored here; the window and cursor follow at the next applyCursorSettings, during
    // device creation or a toggle.
    State().showCursorWhenFullScreen = showCursorWhenFullScreen;
    State().clipCursorWhenFullScreen = clipCursorWhenFullScreen;
}

// ---- Start-up --------------------------------------------------------------------------------

HRESULT DXUTInit(bool parseCommandLine, bool showMsgBoxOnError, const WCHAR* extraCommandLineParams, bool)
{
    FrameworkState& state = State();
    // Starting from defaults keeps options of an earlier initialisation from leaking into this
    // one.
    state.options = DisplayOptions{};
    if (parseCommandLine)
        ApplyDisplayOptions(ProcessArguments(), state.options);
    // Applied second, so it overrides the command line: "-width:800" there and "-width:1024" here
    // give 1024.
    if (extraCommandLineParams)
        ApplyDisplayOptions(SplitCommandLine(extraCommandLineParams), state.options);
    state.showMsgBoxes = showMsgBoxOnError && !state.options.noErrorMsgBoxes;
    state.exitCode = kExitNormal;
    // Mesa reads this when it opens its driver, which happens with the first window.
    if (state.options.forceRef)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return S_OK;
}

namespace {

// An option of 0 is a real position, since presence is tested and not the value. CW_USEDEFAULT is
// translated because SDL has its own marker for letting the system choose.
int windowPosition(std::optional<int> option, int requested)
{
    if (option)
        return *option;
    return requested == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : requested;
}

// The GL context the device will live on: 3.3 core, double-buffered, with a depth buffer for
// the back buffer's D3DCLEAR_ZBUFFER.
void requestContextAttributes()
{
    // SDL uses these values when it creates the window and the context, so they must be set before
    // SDL_CreateWindow, with video already started.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// A driver asked for by name (the tests' headless runs) is used as it is.
bool videoDriverAsked()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not asked.
    return driver && *driver;
}

HRESULT failWindowCreation(const FrameworkState& state, const std::string& reason)
{
    std::fprintf(stderr, "%s: the window cannot be created: %s\n", ToUtf8(state.title).c_str(), reason.c_str());
    return E_FAIL;
}

// SDL falls back to its invisible offscreen driver where no display can be opened; a window
// that nobody can see is no window, so that counts as a failure here. The fallback is let go
// again, so that a later attempt asks SDL afresh instead of finding video started.
HRESULT startVideo(FrameworkState& state)
{
    if (state.videoStarted)
        return S_OK;
    const bool asked = videoDriverAsked();
    // Checked before SDL starts, so the message can name the missing variables.
    if (!asked && !DisplayNamed())
        return failWindowCreation(state, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return failWindowCreation(state, SDL_GetError());
    if (!asked && IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return failWindowCreation(state, "no display can be opened");
    }
    // Set only once the driver is accepted, so releaseWindow's quit matches exactly one successful
    // start.
    state.videoStarted = true;
    return S_OK;
}

}  // namespace

HRESULT DXUTCreateWindow(const WCHAR* windowTitle, HINSTANCE, HICON, HMENU, int x, int y)
{
    FrameworkState& state = State();
    if (state.window)
        return S_OK;
    // The title comes first because the failure line and the message boxes print it.
    state.title = windowTitle ? windowTitle : L"";
    if (const HRESULT hr = startVideo(state); FAILED(hr))
        return hr;
    requestContextAttributes();
    state.requestedX = windowPosition(state.options.startX, x);
    state.requestedY = windowPosition(state.options.startY, y);
    // The size is provisional; sizeAndShowWindow sets the real one. The OpenGL flag is required
    // for creating a context on this window later.
    state.window = SDL_CreateWindow(ToUtf8(state.title).c_str(), state.requestedX, state.requestedY, 640, 480,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    // Video stays started after this failure, so another attempt skips straight to the window, and
    // Teardown still shuts it down.
    if (!state.window)
        return failWindowCreation(state, SDL_GetError());
    state.windowClosed = false;
    return S_OK;
}

void DXUTShutdown(int exitCode)
{
    FrameworkState& state = State();
    Teardown(state);
    // A recorded failure outranks the argument: recorded 5 with argument 1 stays 5, recorded 0
    // becomes 1. It is read after Teardown, which may itself record 5, and before the record is
    // replaced.
    const int recorded = state.exitCode == kExitNormal ? exitCode : state.exitCode;
    state = FrameworkState();
    state.exitCode = recorded;
}

// ---- Queries ---------------------------------------------------------------------------------

int DXUTGetExitCode()
{
    return State().exitCode;
}

IDirect3D9* DXUTGetD3D9Object()
{
    return State().d3d;
}

IDirect3DDevice9* DXUTGetD3D9Device()
{
    return State().device;
}

const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc()
{
    // Points into the record, so its contents change with each device reset.
    return State().device ? &State().backBuffer : nullptr;
}

HWND DXUTGetHWND()
{
    const FrameworkState& state = State();
    // The SDL window pointer itself serves as the handle. It reads as null once closed, even while
    // the window object still awaits release.
    return state.windowClosed ? nullptr : static_cast<HWND>(state.window);
}

HWND DXUTGetHWNDDeviceWindowed()
{
    return DXUTGetHWND();
}

HWND DXUTGetHWNDDeviceFullScreen()
{
    return DXUTGetHWND();
}

bool DXUTIsWindowed()
{
    return State().windowed;
}

float DXUTGetFPS()
{
    return State().stats.fps();
}

LPCWSTR DXUTGetFrameStats(bool includeFPS)
{
    const FrameworkState& state = State();
    // The pointer is good until the texts are next refreshed; copy the text to keep it longer.
    return includeFPS ? state.frameStatsTextWithFps.c_str() : state.frameStatsText.c_str();
}

LPCWSTR DXUTGetDeviceStats()
{
    return State().deviceStatsText.c_str();
}

BOOL GetClientRect(HWND hWnd, RECT* rect)
{
    const FrameworkState& state = State();
    if (!rect || !hWnd || hWnd != static_cast<HWND>(state.window))
        return FALSE;
    int width = 0;
    int height = 0;
    // Asks for drawable pixels, which can exceed the window's own units on a high-density display
    // and match the back buffer.
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    *rect = {0, 0, width, height};
    return TRUE;
}
