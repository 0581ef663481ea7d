// The framework run headless (SDL's offscreen video driver): callback order at start-up and
// teardown, the lost/reset cycle on resize and full-screen toggle, quitting after N frames,
// the keys it handles itself, the exit codes that callback results lead to, and exceptions
// leaving the loop.
#include "framework/DXUT.h"

#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every callback as a line of text, and lets a test decide the callbacks' answers.
struct Recorder {
    // Entries are compared as whole strings and in order, so changing the wording in a callback
    // below means changing the tests' expected lines too.
    std::vector<std::string> log;
    // The defaults let a start-up succeed; a test changes only the answer it is about.
    bool accept = true;
    HRESULT createResult = S_OK;
    HRESULT resetResult = S_OK;
    bool handleMessages = false;
    // Counted up before onFrame runs, so the first frame is number 1.
    int frames = 0;
    std::function<void(int frame)> onFrame;
    std::function<void(UINT msg)> onMessage;

    void add(std::string line) { log.push_back(std::move(line)); }
    bool has(const std::string& line) const
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    long count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
};

// The context must be the Recorder pointer that SetUp registered, since the cast is unchecked.
Recorder& rec(void* context)
{
    return *static_cast<Recorder*>(context);
}

std::string sizeOf(const D3DSURFACE_DESC* desc)
{
    return std::to_string(desc->Width) + "x" + std::to_string(desc->Height);
}

bool acceptable(D3DCAPS9* caps, D3DFORMAT, D3DFORMAT backBuffer, bool windowed, void* context)
{
    rec(context).add(std::string("acceptable ") + (windowed ? "windowed" : "full") +
                     (caps->PixelShaderVersion >= D3DPS_VERSION(2, 0) ? " ps2+" : " ps1") +
                     (backBuffer == D3DFMT_X8R8G8B8 ? " X8R8G8B8" : " other"));
    return rec(context).accept;
}

// The call is logged before the result is returned, so a callback told to fail still leaves its
// line.
HRESULT created(IDirect3DDevice9*, const D3DSURFACE_DESC* desc, void* context)
{
    rec(context).add("created " + sizeOf(desc));
    return rec(context).createResult;
}

HRESULT reset(IDirect3DDevice9*, const D3DSURFACE_DESC* desc, void* context)
{
    rec(context).add("reset " + sizeOf(desc));
    return rec(context).resetResult;
}

// Logging and counting come before onFrame, which may throw or toggle the screen mode. A frame
// that throws is therefore still counted: the exception test throws in frame 2 and finds frames at
// 2.
void frameRender(IDirect3DDevice9* device, double, float, void* context)
{
    Recorder& r = rec(context);
    r.add("render");
    ++r.frames;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (r.onFrame)
        r.onFrame(r.frames);
}

void frameMove(double, float, void* context)
{
    rec(context).add("move");
}

void lost(void* context)
{
    rec(context).add("lost");
}

void destroyed(void* context)
{
    rec(context).add("destroyed");
}

// Only key messages are logged. Sizing, closing and other window messages would otherwise land in
// the log, which the start-up test compares as a whole. Plain and Alt (SYS) variants give the same
// line, so the tests tell them apart by the keyboard callback's "alt".
LRESULT msgProc(HWND, UINT msg, WPARAM wParam, LPARAM, bool* noFurtherProcessing, void* context)
{
    Recorder& r = rec(context);
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)
        r.add("msg key " + std::to_string(wParam));
    if (r.onMessage)
        r.onMessage(msg);
    *noFurtherProcessing = r.handleMessages;
    return 0;
}

void keyboard(UINT key, bool down, bool alt, void* context)
{
    rec(context).add("keyboard " + std::to_string(key) + (down ? " down" : " up") + (alt ? " alt" : ""));
}

// Only queues the event; nothing reacts until DXUTMainLoop runs. It must follow start(), because
// the event is addressed to the framework's window, whose handle is used as the SDL_Window
// pointer.
void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(DXUTGetHWND()));
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

class FrameworkRun : public ::testing::Test {
protected:
    // The callbacks hold the address of r, so a test may assign a new Recorder to r but the object
    // itself has to stay in place. Registration precedes start(), or the start-up callbacks would
    // be missed.
    void SetUp() override
    {
        DXUTSetCallbackD3D9DeviceAcceptable(acceptable, &r);
        DXUTSetCallbackD3D9DeviceCreated(created, &r);
        DXUTSetCallbackD3D9DeviceReset(reset, &r);
        DXUTSetCallbackD3D9FrameRender(frameRender, &r);
        DXUTSetCallbackD3D9DeviceLost(lost, &r);
        DXUTSetCallbackD3D9DeviceDestroyed(destroyed, &r);
        DXUTSetCallbackMsgProc(msgProc, &r);
        DXUTSetCallbackKeyboard(keyboard, &r);
        DXUTSetCallbackFrameMove(frameMove, &r);
    }
    // Runs while r and video still exist, which matters because the shutdown may call lost and
    // destroyed, and both write into r. Tests that have already shut down reach this call a second
    // time.
    void TearDown() override { DXUTShutdown(); }

    // Init, window and an 320 x 240 device; returns the device's result.
    HRESULT start(const wchar_t* options)
    {
        // The order is fixed: options first, then the window, then the device. The result of
        // creating the window is not looked at, so a missing window shows up as the device's
        // failure, which the exit code 1 test relies on.
        DXUTInit(false, false, options);
        DXUTCreateWindow(L"Framework test");
        return DXUTCreateDevice(true, 320, 240);
    }

    // As a member it is set before SetUp runs, and so before the framework is first used by the
    // test.
    kxtest::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
    Recorder r;
};

TEST_F(FrameworkRun, StartUpRunsAcceptableCreatedResetBeforeTheLoopThenFramesThenTeardown)
{
    ASSERT_EQ(start(L"-quitafterframe:3"), S_OK);
    const std::vector<std::string> startUp{"acceptable windowed ps2+ X8R8G8B8", "created 320x240", "reset 320x240"};
    // Checked before the loop starts, which proves that these three callbacks come from creating
    // the device and not from the first frame.
    EXPECT_EQ(r.log, startUp);
    RECT client{};
    ASSERT_TRUE(GetClientRect(DXUTGetHWND(), &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_TRUE(DXUTIsWindowed());
    EXPECT_NE(std::wstring(DXUTGetFrameStats(false)).find(L"320x240"), std::wstring::npos);
    EXPECT_FALSE(std::wstring(DXUTGetDeviceStats()).empty());

    EXPECT_EQ(DXUTMainLoop(), S_OK);
    std::vector<std::string> expected = startUp;
    for (int i = 0; i < 3; ++i) {
        expected.push_back("move");
        expected.push_back("render");
    }
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(DXUTGetHWND(), nullptr) << "the loop ends when the window is closed";

    // Closing the window ended the loop without lost or destroyed, as the comparison above showed;
    // only the shutdown adds them.
    DXUTShutdown();
    expected.push_back("lost");
    expected.push_back("destroyed");
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(DXUTGetExitCode(), 0);
}

TEST_F(FrameworkRun, ResizeRunsLostThenResetWithTheNewSize)
{
    // The new size is requested inside frame 1. The log must then go straight from that frame's
    // render to lost and reset, with no further move or render at the old size.
    r.onFrame = [](int frame) {
        if (frame == 1)
            SDL_SetWindowSize(static_cast<SDL_Window*>(DXUTGetHWND()), 400, 300);
    };
    ASSERT_EQ(start(L"-quitafterframe:3"), S_OK);
    DXUTMainLoop();
    const auto render = std::find(r.log.begin(), r.log.end(), "render");
    ASSERT_NE(render, r.log.end());
    // The two reads below reach render + 2, so three entries counted from render must exist.
    ASSERT_GE(r.log.end() - render, 3);
    EXPECT_EQ(*(render + 1), "lost");
    EXPECT_EQ(*(render + 2), "reset 400x300");
    EXPECT_EQ(r.count("lost"), 1);
    EXPECT_EQ(DXUTGetD3D9BackBufferSurfaceDesc()->Width, 400u);
}

TEST_F(FrameworkRun, FullScreenToggleRunsLostThenResetEachWay)
{
    ASSERT_EQ(start(L"-quitafterframe:2"), S_OK);
    int desktopWidth = 0;
    int desktopHeight = 0;
    // Each toggle completes before it returns, so the mode and back buffer size can be read on the
    // next line. The desktop's size is not known beforehand, so it is noted here and compared with
    // the log after the loop.
    r.onFrame = [&](int frame) {
        if (frame != 1)
            return;
        DXUTToggleFullScreen();
        EXPECT_FALSE(DXUTIsWindowed());
        desktopWidth = static_cast<int>(DXUTGetD3D9BackBufferSurfaceDesc()->Width);
        desktopHeight = static_cast<int>(DXUTGetD3D9BackBufferSurfaceDesc()->Height);
        DXUTToggleFullScreen();
        EXPECT_TRUE(DXUTIsWindowed());
    };
    DXUTMainLoop();
    ASSERT_EQ(r.count("lost"), 2);
    const auto first = std::find(r.log.begin(), r.log.end(), "lost");
    EXPECT_EQ(*(first + 1), "reset " + std::to_string(desktopWidth) + "x" + std::to_string(desktopHeight));
    EXPECT_EQ(*(first + 2), "lost");
    // Going back to a window restores the size from before the first toggle.
    EXPECT_EQ(*(first + 3), "reset 320x240");
}

TEST_F(FrameworkRun, KeyboardCallbackComesBeforeTheMessageCallbackForDownAndUp)
{
    ASSERT_EQ(start(L"-quitafterframe:2"), S_OK);
    pushKey(SDL_KEYDOWN, SDLK_q, KMOD_NONE);
    pushKey(SDL_KEYUP, SDLK_q, KMOD_LALT);
    DXUTMainLoop();
    // SDLK_q is the lower-case code 113, but the callbacks receive the virtual key 81, 'Q'. The
    // key-up is pushed with Alt held, which adds "alt" to the keyboard line.
    const std::vector<std::string> keys{"keyboard 81 down", "msg key 81", "keyboard 81 up alt", "msg key 81"};
    std::vector<std::string> seen;
    for (const std::string& line : r.log)
        if (line.rfind("keyboard", 0) == 0 || line.rfind("msg key", 0) == 0)
            seen.push_back(line);
    EXPECT_EQ(seen, keys);
}

TEST_F(FrameworkRun, AltEnterTogglesAndEscapeClosesUnlessTheProgramHandledThem)
{
    // The limit of 50 is only a backstop: with frames still at 0 at the end, Escape and not the
    // limit must have closed the window.
    ASSERT_EQ(start(L"-quitafterframe:50"), S_OK);
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE);
    DXUTMainLoop();
    EXPECT_EQ(r.count("lost"), 1) << "Alt+Enter toggled to full screen";
    EXPECT_FALSE(DXUTIsWindowed());
    EXPECT_EQ(r.frames, 0) << "Escape closed the window before the first frame";
}

TEST_F(FrameworkRun, MessagesMarkedHandledGetNoFrameworkHandling)
{
    // Sends the same two keys as the test above. With both marked as handled, the run stays
    // windowed and lasts until the option ends it after 3 frames.
    r.handleMessages = true;
    ASSERT_EQ(start(L"-quitafterframe:3"), S_OK);
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE);
    DXUTMainLoop();
    EXPECT_EQ(r.count("lost"), 0);
    EXPECT_TRUE(DXUTIsWindowed());
    EXPECT_EQ(r.frames, 3);
}

TEST_F(FrameworkRun, ExceptionsFromCallbacksLeaveTheLoopAndTheRunCanStillBeTornDown)
{
    r.onFrame = [](int frame) {
        if (frame == 2)
            throw std::runtime_error("from the frame");
    };
    ASSERT_EQ(start(L"-quitafterframe:10"), S_OK);
    EXPECT_THROW(DXUTMainLoop(), std::runtime_error);
    EXPECT_EQ(r.frames, 2);
    EXPECT_NE(DXUTGetHWND(), nullptr) << "the window stays until the teardown";

    // With onFrame cleared, the second exception can come only from the message callback. The loop
    // is entered again after the first exception, on the same window and device.
    r.onFrame = nullptr;
    r.onMessage = [](UINT msg) {
        if (msg == WM_KEYDOWN)
            throw std::logic_error("from a message");
    };
    pushKey(SDL_KEYDOWN, SDLK_t, KMOD_NONE);
    EXPECT_THROW(DXUTMainLoop(), std::logic_error);

    DXUTShutdown();
    // Two aborted loops still lead to just one lost and one destroyed.
    EXPECT_EQ(r.count("lost"), 1);
    EXPECT_EQ(r.count("destroyed"), 1);
    EXPECT_EQ(DXUTGetExitCode(), 0);
}

TEST_F(FrameworkRun, ReferenceRasterizerRunEndsWithTen)
{
    ASSERT_EQ(start(L"-forceref -quitafterframe:1"), S_OK);
    // The loop itself reports success; only the exit code tells a reference run from an ordinary
    // one.
    EXPECT_EQ(DXUTMainLoop(), S_OK);
    EXPECT_EQ(DXUTGetExitCode(), 10);
}

TEST_F(FrameworkRun, NoStatsLeavesTheStatisticsEmpty)
{
    ASSERT_EQ(start(L"-nostats -quitafterframe:1"), S_OK);
    DXUTMainLoop();
    EXPECT_STREQ(DXUTGetFrameStats(true), L"");
    EXPECT_STREQ(DXUTGetDeviceStats(), L"");
    EXPECT_EQ(DXUTGetFPS(), 0.0f);
}

// Start-up failures: the code recorded, what was created released, and the loop refusing to run.
TEST_F(FrameworkRun, StartUpFailuresRecordTheirExitCodes)
{
    // destroyedCalled follows from how far the start-up got: a created callback that failed gets
    // no destroyed, while a reset failure comes after a successful created and does. In no row is
    // lost called.
    const struct {
        const char* name;
        bool accept;
        HRESULT create;
        HRESULT reset;
        int exitCode;
        bool destroyedCalled;
    } cases[] = {
        {"nothing acceptable", false, S_OK, S_OK, 3, false},
        {"created callback fails", true, E_OUTOFMEMORY, S_OK, 8, false},
        {"reset callback fails", true, S_OK, D3DERR_INVALIDCALL, 9, true},
    };
    for (const auto& c : cases) {
        // Each pass ends in a shutdown, so the callbacks are registered anew and do not depend on
        // what the shutdown keeps.
        SetUp();
        // Assigning in place clears the previous case's log and answers while keeping the address
        // that the callbacks hold.
        r = Recorder{};
        r.accept = c.accept;
        r.createResult = c.create;
        r.resetResult = c.reset;
        EXPECT_TRUE(FAILED(start(L"-noerrormsgboxes"))) << c.name;
        EXPECT_EQ(DXUTGetExitCode(), c.exitCode) << c.name;
        EXPECT_EQ(DXUTMainLoop(), E_FAIL) << c.name;
        EXPECT_EQ(DXUTGetExitCode(), c.exitCode) << c.name << ": the loop keeps the recorded code";
        EXPECT_EQ(r.frames, 0) << c.name;
        EXPECT_FALSE(r.has("lost")) << c.name;
        EXPECT_EQ(r.has("destroyed"), c.destroyedCalled) << c.name;
        DXUTShutdown();
        // The code must outlive the shutdown, since the program reads it at its very end.
        EXPECT_EQ(DXUTGetExitCode(), c.exitCode) << c.name;
    }
}

TEST_F(FrameworkRun, AResetFailureDuringTheRunEndsItWithZero)
{
    // The start-up's reset succeeds; the answer turns to failure only in frame 1, just before the
    // toggle that asks for another reset. The run then ends after 1 frame, not 5, and with code 0,
    // unlike the 9 for a reset failing at start-up.
    r.onFrame = [&](int frame) {
        if (frame == 1) {
            r.resetResult = E_FAIL;
            DXUTToggleFullScreen();
        }
    };
    ASSERT_EQ(start(L"-noerrormsgboxes -quitafterframe:5"), S_OK);
    EXPECT_EQ(DXUTMainLoop(), S_OK);
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.count("lost"), 1);
    // Counted before TearDown, so this call cannot come from the fixture's shutdown.
    EXPECT_EQ(r.count("destroyed"), 1) << "the framework shut itself down";
    EXPECT_EQ(DXUTGetExitCode(), 0);
}

TEST_F(FrameworkRun, NoWindowMeansExitCodeOne)
{
    // Overrides the fixture's offscreen driver for this test. The failure comes before any device
    // is considered, so not even the acceptable callback is logged.
    kxtest::ScopedEnv dummy{"SDL_VIDEODRIVER", "dummy"};
    EXPECT_TRUE(FAILED(start(L"")));
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(DXUTMainLoop(), E_FAIL);
    EXPECT_EQ(DXUTGetExitCode(), 1);
}

}  // namespace
