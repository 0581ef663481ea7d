// The message loop: every pending event becomes window messages, which go to the keyboard
// callback (key messages only), then the message callback, then - unless it marked them
// handled - the framework's own handling. When no event waits, one frame: frame move, frame
// render, present. Nothing here catches: a callback's exception leaves the loop as it is.
#include "framework/FrameworkState.h"

#include "framework/MessageTranslation.h"

namespace {

// Subtracts the unsigned tick counts before converting to double, so a large counter value costs
// no precision. With 1,000,000 ticks a second, a counter 2,500,000 past clockStart gives 2.5.
double secondsSinceStart(const FrameworkState& state)
{
    return static_cast<double>(SDL_GetPerformanceCounter() - state.clockStart) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Ends the run as the user's own choice. Only this path sets closedNormally, which DXUTMainLoop
// needs before it will report the reference-rasterizer exit code; a window closed by other means
// keeps whatever exit code is recorded.
void closeNormally(FrameworkState& state)
{
    CloseWindow(state);
    state.closedNormally = true;
}

void handleSize(FrameworkState& state, const WindowMessage& message)
{
    // Also clears the flag on a restored or maximized size, which lets the main loop draw again. A
    // minimize message carries a size of 0 by 0, so it must return before the comparison below, or
    // the back buffer would be reset to nothing.
    state.minimized = message.wParam == SIZE_MINIMIZED;
    if (state.minimized)
        return;
    // The width is the low word and the height the high word: 0x02D00500 unpacks to 1280 by 720.
    const int width = LOWORD(static_cast<std::uintptr_t>(message.lParam));
    const int height = HIWORD(static_cast<std::uintptr_t>(message.lParam));
    // A size message that repeats the current back-buffer size, as after a plain restore, costs no
    // device reset.
    if (static_cast<UINT>(width) != state.backBuffer.Width || static_cast<UINT>(height) != state.backBuffer.Height)
        ResetDeviceForSize(state, width, height);
}

// What the framework does with a message that the program left unhandled.
void defaultHandling(FrameworkState& state, const WindowMessage& message)
{
    switch (message.msg) {
    case WM_SYSKEYDOWN:
        // The repeat bit keeps a held Alt+Enter from toggling back and forth with each
        // auto-repeat.
        if (message.wParam == VK_RETURN && IsAltHeld(message.lParam) && !(message.lParam & KF_REPEAT_BIT))
            DXUTToggleFullScreen();
        break;
    case WM_KEYDOWN:
        if (message.wParam == VK_ESCAPE)
            closeNormally(state);
        break;
    case WM_CLOSE:
        closeNormally(state);
        break;
    case WM_SIZE:
        handleSize(state, message);
        break;
    default:
        break;
    }
}

void dispatchMessage(FrameworkState& state, const WindowMessage& message)
{
    const auto& keyboard = state.callbacks.keyboard;
    if (IsKeyMessage(message.msg) && keyboard.fn)
        keyboard.fn(static_cast<UINT>(message.wParam), IsKeyDownMessage(message.msg), IsAltHeld(message.lParam),
                    keyboard.context);
    // Starts false, so a message callback that never writes to the flag leaves the framework's
    // handling on.
    bool noFurtherProcessing = false;
    if (const auto& msgProc = state.callbacks.msgProc; msgProc.fn)
        msgProc.fn(static_cast<HWND>(state.window), message.msg, message.wParam, message.lParam,
                   &noFurtherProcessing, msgProc.context);
    // A callback may have closed the window itself. Handling the message after that could still
    // mark the run as closed normally or reset the device for a window that is gone.
    if (!noFurtherProcessing && !state.windowClosed)
        defaultHandling(state, message);
}

WindowFacts windowFacts(const FrameworkState& state)
{
    WindowFacts facts;
    facts.maximized = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MAXIMIZED) != 0;
    SDL_GetWindowSize(state.window, &facts.width, &facts.height);
    SDL_GetMouseState(&facts.mouseX, &facts.mouseY);
    return facts;
}

// Events of other windows (an error box, say) are not ours.
bool isForOurWindow(const FrameworkState& state, const SDL_Event& event)
{
    Uint32 windowId = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        windowId = event.window.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        windowId = event.key.windowID;
        break;
    case SDL_MOUSEMOTION:
        windowId = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        windowId = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        windowId = event.wheel.windowID;
        break;
    default:
        return true;
    }
    // SDL gives id 0 to input that belongs to no window in focus; such events are accepted. Event
    // types without a case above, SDL_QUIT among them, are accepted too.
    return windowId == 0 || windowId == SDL_GetWindowID(state.window);
}

void dispatchEvent(FrameworkState& state, const SDL_Event& event)
{
    if (!isForOurWindow(state, event))
        return;
    for (const WindowMessage& message : TranslateEvent(event, windowFacts(state))) {
        // Checked before each message, since the one before it may have closed the window.
        if (state.windowClosed)
            return;
        dispatchMessage(state, message);
    }
}

// Runs one frame in a fixed order: clock, frame move, frame render, present, counters. A callback
// can close the window at either step, so the flag is tested again before rendering and before
// presenting.
void renderFrame(FrameworkState& state)
{
    const double now = secondsSinceStart(state);
    double time = now;
    float elapsed = static_cast<float>(now - state.lastFrameTime);
    // With a constant frame time the callbacks see a clock made from the frame count, not the real
    // one. At 0.5 seconds a frame, the first frame gets time 0.5 and the second 1.0, however long
    // they took. The statistics below still use the real time.
    if (state.options.constantFrameTime) {
        elapsed = *state.options.constantFrameTime;
        time = static_cast<double>(state.framesRendered + 1) * elapsed;
    }
    // Taken before the callbacks run, so the time they spend counts towards the next frame's
    // elapsed time.
    state.lastFrameTime = now;

    if (const auto& frameMove = state.callbacks.frameMove; frameMove.fn)
        frameMove.fn(time, elapsed, frameMove.context);
    if (const auto& frameRender = state.callbacks.frameRender; frameRender.fn && state.device && !state.windowClosed)
        frameRender.fn(state.device, time, elapsed, frameRender.context);
    if (state.windowClosed)
        return;
    SDL_GL_SwapWindow(state.window);
    ++state.framesRendered;
    if (!state.options.noStats && state.stats.frameDone(now))
        RefreshStatsTexts(state);
    // The count already includes the frame just presented, so a limit of 0 or 1 both end the run
    // after the first frame.
    if (state.options.quitAfterFrame && state.framesRendered >= *state.options.quitAfterFrame)
        closeNormally(state);
}

}  // namespace

HRESULT DXUTMainLoop(HACCEL)
{
    FrameworkState& state = State();
    if (!state.window || !state.device || state.windowClosed) {
        // An exit code already recorded by an earlier failure is more precise and is kept.
        if (state.exitCode == kExitNormal)
            state.exitCode = kExitNoWindowOrDevice;
        return E_FAIL;
    }
    while (!state.windowClosed) {
        SDL_Event event;
        while (!state.windowClosed && SDL_PollEvent(&event))
            dispatchEvent(state, event);
        // The last event may have closed the window; without this check one more frame would
        // start.
        if (state.windowClosed)
            break;
        if (state.minimized) {
            // Waits up to 100 ms so that a minimized window does not spin the processor. The null
            // pointer leaves the event in the queue, where the poll above picks it up.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        renderFrame(state);
    }
    // An exit code set during the run takes precedence over the reference-rasterizer code.
    if (state.closedNormally && state.options.forceRef && state.exitCode == kExitNormal)
        state.exitCode = kExitReferenceRasterizer;
    return S_OK;
}
