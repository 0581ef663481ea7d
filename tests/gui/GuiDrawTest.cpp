// Drawing through the real framework, headless: the dialog's controls land at their exact
// rectangles in the back buffer, and the overlay font draws its line where the text helper
// puts it.
#include "GuiTestInput.h"

#include "TestSupport.h"
#include "framework/DXUT.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A margin of 8 out of 255 per channel lets small rounding differences from the graphics driver
// still pass as black.
struct Pixel {
    int r, g, b;
    bool black() const { return r < 8 && g < 8 && b < 8; }
};

// The framework hands its address to each callback as the context pointer. The callbacks fill it
// while the main loop runs, and the tests read it afterwards, so it must outlive the device.
struct Scene {
    CDXUTDialogResourceManager manager;
    CDXUTDialog dialog;
    ID3DXFont* font = nullptr;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // RGBA, bottom row first as GL reads them

    Pixel at(int x, int y) const
    {
        // Flips the row to a y counted from the top: in a 300-pixel image y 0 is row 299 of the
        // data. Coordinates are not checked, so callers must stay within width and height.
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

Scene& scene(void* context)
{
    return *static_cast<Scene*>(context);
}

HRESULT created(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void* context)
{
    Scene& s = scene(context);
    // A failure is returned at once, so the font is not created for a device that the dialog
    // resources could not use.
    if (const HRESULT hr = s.manager.OnD3D9CreateDevice(device); FAILED(hr))
        return hr;
    return D3DXCreateFontW(device, 15, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"Arial", &s.font);
}

HRESULT reset(IDirect3DDevice9*, const D3DSURFACE_DESC*, void* context)
{
    Scene& s = scene(context);
    if (const HRESULT hr = s.manager.OnD3D9ResetDevice(); FAILED(hr))
        return hr;
    return s.font->OnResetDevice();
}

// The counterpart of `reset`: what is given up here is taken back there, for the dialog resources
// and the font alike.
void lost(void* context)
{
    scene(context).manager.OnD3D9LostDevice();
    scene(context).font->OnLostDevice();
}

void destroyed(void* context)
{
    Scene& s = scene(context);
    s.manager.OnD3D9DestroyDevice();
    s.font->Release();
    s.font = nullptr;
}

void render(IDirect3DDevice9* device, double, float elapsed, void* context)
{
    Scene& s = scene(context);
    // Clears to black, so a pixel that is not black was drawn by the dialog or the text.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    s.dialog.OnRender(elapsed);
    // The line height of 15 matches the height the font is created with.
    CDXUTTextHelper text(s.font, nullptr, 15);
    text.Begin();
    text.SetInsertionPos(10, 0);
    text.SetForegroundColor(D3DCOLOR_ARGB(255, 255, 255, 0));
    text.DrawTextLine(L"Kestrelix Kestrelix");
    text.End();
    device->EndScene();
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    s.width = static_cast<int>(backBuffer->Width);
    s.height = static_cast<int>(backBuffer->Height);
    s.pixels.assign(static_cast<std::size_t>(s.width) * s.height * 4, 0);
    // Has to happen inside the callback, while the finished frame is still in the back buffer.
    // Each frame overwrites the previous copy, so the tests see the last one drawn.
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, s.pixels.data());
}

class GuiDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Controls and callbacks are set up before the device exists, because creating it already
        // calls `created` and `reset`. The quit option ends the main loop by itself, so the pixels
        // are complete when SetUp returns.
        s.dialog.Init(&s.manager);
        s.dialog.SetLocation(20, 30);
        s.dialog.SetSize(300, 200);
        s.dialog.AddButton(1, L"Button", 10, 10, 100, 30);
        s.dialog.AddSlider(2, 10, 100, 200, 24, 0, 100, 50, false, &slider);
        DXUTSetCallbackD3D9DeviceCreated(created, &s);
        DXUTSetCallbackD3D9DeviceReset(reset, &s);
        DXUTSetCallbackD3D9DeviceLost(lost, &s);
        DXUTSetCallbackD3D9DeviceDestroyed(destroyed, &s);
        DXUTSetCallbackD3D9FrameRender(render, &s);
        DXUTInit(false, false, L"-quitafterframe:2");
        DXUTCreateWindow(L"GUI drawing test");
        ASSERT_EQ(DXUTCreateDevice(true, 400, 300), S_OK);
        DXUTMainLoop();
    }
    void TearDown() override { DXUTShutdown(); }

    // Makes SDL render without a display. It is a member, so it is in force before SetUp starts
    // the framework.
    kxtest::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
    Scene s;
    CDXUTSlider* slider = nullptr;
};

TEST_F(GuiDraw, ControlsFillExactlyTheirRectangles)
{
    // Stops the test if no frame was captured; the lookups below would otherwise index an empty
    // vector.
    ASSERT_EQ(s.width, 400);
    // The button: screen rectangle (30, 40) to (130, 70).
    EXPECT_FALSE(s.at(32, 42).black());
    // The samples lie two or three pixels either side of the edges, so a button shifted or resized
    // by a few pixels fails at least one of them.
    EXPECT_FALSE(s.at(127, 67).black());
    EXPECT_TRUE(s.at(28, 55).black());
    EXPECT_TRUE(s.at(132, 55).black());
    EXPECT_TRUE(s.at(80, 37).black());
    EXPECT_TRUE(s.at(80, 72).black());
    // The slider's frame (30, 130) to (230, 154), with its thumb drawn where it takes the mouse.
    const Pixel track = s.at(35, 142);
    const Pixel thumb = s.at(20 + slider->ThumbCenterX(), 142);
    EXPECT_FALSE(track.black());
    EXPECT_FALSE(thumb.black());
    // One differing channel is enough. Without this check a slider drawn without its thumb would
    // pass, as both points would show the track.
    EXPECT_TRUE(track.r != thumb.r || track.g != thumb.g || track.b != thumb.b);
    EXPECT_TRUE(s.at(232, 142).black());
}

TEST_F(GuiDraw, OverlayTextIsDrawnAtTheInsertionPointInItsColour)
{
    int yellow = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 10; x < 160; ++x) {
            const Pixel p = s.at(x, y);
            // The text is pure yellow. These limits leave out the darker, blended pixels at the
            // edges of the letters and count only the solid ones.
            if (p.r > 180 && p.g > 180 && p.b < 60)
                ++yellow;
        }
    EXPECT_GT(yellow, 50);
    // Row 20 lies between the text line, which ends at 15, and the dialog, which starts at 30, so
    // nothing else can colour it.
    for (int x = 0; x < 400; ++x)
        EXPECT_TRUE(s.at(x, 20).black()) << "one 15-pixel line ends above row 20, at x " << x;
}

}  // namespace
