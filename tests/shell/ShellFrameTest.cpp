// The per-frame update and the device cycle: the first frame builds the engine with every
// setting and renders once, a frame without change calls nothing, a body part reloads and
// zeroes the pose, the energy pushes the window, a device reset re-creates the engine keeping
// the pose, and the keyboard.
#include "ShellFixture.h"

#include "shell/MainControls.h"
#include "shell/MainFrame.h"
#include "shell/MainKeyboard.h"
#include "shell/MainSettings.h"
#include "shell/MainStartup.h"
#include "engine/cDRR_VDS.h"
#include "framework/DXUT.h"
#include "gpu/FaultPlan.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace {

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(ShellTest, StartUpFindsTheDataFolderAndTheFirstFramePushesEverySettingBeforeOneRender)
{
    EXPECT_TRUE(endsWith(g_datasetPath, L"/kmdata-112AE79C-226D-11E1-BBDA-B40A4924019B/skull"));
    ASSERT_EQ(g_pEngine, nullptr);

    // Controls worked before the first frame reach the engine created next.
    moveSlider(g_viewDialog, IDC_SID, 150);
    moveSlider(g_beamDialog, IDC_PASSES, 40);
    toggleCheckBox(g_viewDialog, IDC_MAXIP);
    ASSERT_EQ(g_pEngine, nullptr);

    // A second load in this frame would be the third volume created: make it fail.
    kxgpu::ScopedFault secondLoad(kxgpu::FaultKind::VolumeCreation, 3, E_FAIL);
    kxgpu::startCounting();
    frame();

    ASSERT_NE(g_pEngine, nullptr);
    EXPECT_EQ(g_pEngine->m_sid, 150);
    EXPECT_EQ(g_pEngine->m_fov, 25);
    EXPECT_EQ(g_pEngine->m_passes, 40);
    EXPECT_EQ(g_pEngine->m_accumulationMode, 2);
    EXPECT_FLOAT_EQ(g_pEngine->m_intensity, 0.046277542f);
    EXPECT_EQ(g_pEngine->m_collimatorShape, 1);
    EXPECT_FLOAT_EQ(g_pEngine->m_collimatorScale.x, 0.07f);
    EXPECT_FLOAT_EQ(g_pEngine->m_collimatorScale.z, 0.07f);
    EXPECT_TRUE(g_pEngine->m_applyFilmCurve);
    EXPECT_TRUE(g_pEngine->m_earlyRayTermination);
    EXPECT_EQ(g_pEngine->m_pVDS->m_low, 1003);
    EXPECT_EQ(g_pEngine->m_pVDS->m_high, 2288);
    EXPECT_TRUE(g_pEngine->m_pVDS->m_exponential);

    EXPECT_EQ(kxgpu::scenesBegunOn(g_pEngine->m_pTextureSurface4), 1u) << "one film pass: one render";
    EXPECT_EQ(g_pDrrTexture, g_pEngine->m_pOutputTexture);
    EXPECT_FLOAT_EQ(g_imageTransform._11, 500.0f / 256.0f);  // 800 x 600: a 500-pixel square
    EXPECT_FLOAT_EQ(g_imageTransform._22, 500.0f / 256.0f);
    EXPECT_FALSE(g_imageDirty || g_reloadDataset || g_resolutionChanged || g_energyChanged);
}

TEST_F(ShellTest, FrameWithoutChangeMakesNoEngineCall)
{
    frame();
    kxgpu::ScopedFault anyLoad(kxgpu::FaultKind::VolumeCreation, 1, E_FAIL);
    kxgpu::startCounting();
    frame();
    frame();
    EXPECT_EQ(engineScenes(), 0u);
    EXPECT_EQ(kxgpu::scenesBegunOn(nullptr), 2u) << "the back buffer is still drawn";
}

TEST_F(ShellTest, ChoosingABodyPartReloadsItAndZeroesThePose)
{
    frame();
    for (UINT key : {'E', 'W', 'J', 'K'})
        KeyboardProc(key, true, false, nullptr);
    frame();
    ASSERT_NE(g_cant, 0.0f);

    selectItem(g_partDialog, IDC_PART, 5);  // "Knee"
    EXPECT_TRUE(g_reloadDataset && g_imageDirty);
    EXPECT_TRUE(endsWith(g_datasetPath, L"/knee"));
    kxgpu::startCounting();
    frame();

    EXPECT_TRUE(endsWith(g_pEngine->m_pVDS->m_name, L"knee"));
    EXPECT_EQ(g_cant, 0.0f);
    EXPECT_EQ(g_cranCaud, 0.0f);
    EXPECT_EQ(g_volumeOffset.x, 0.0f);
    EXPECT_EQ(g_volumeOffset.z, 0.0f);
    EXPECT_EQ(kxgpu::scenesBegunOn(g_pEngine->m_pTextureSurface4), 1u);
}

TEST_F(ShellTest, EnergyChangePushesTheWindowAndRendersWithoutOtherChange)
{
    frame();
    g_pEngine->m_pVDS->m_low = 0;  // so the push is seen
    moveSlider(g_beamDialog, IDC_ENERGY, 9);
    EXPECT_EQ(g_windowLow, 800);
    EXPECT_EQ(g_pEngine->m_pVDS->m_low, 0) << "the handler leaves the volume to the frame";
    g_imageDirty = false;
    kxgpu::startCounting();
    frame();
    EXPECT_EQ(g_pEngine->m_pVDS->m_low, 800);
    EXPECT_EQ(g_pEngine->m_pVDS->m_high, 2530);
    EXPECT_EQ(kxgpu::scenesBegunOn(g_pEngine->m_pTextureSurface4), 1u);
}

namespace {

// What the last frame of a main loop left, since the loop's end closes the window and so
// releases the device and the engine.
struct LoopProbe {
    int frames = 0;
    int passes = -1;
    float scale = 0.0f;
    float cant = 0.0f;
    int beamDialogX = 0;
};
LoopProbe g_probe;

// The program's frame; after the first, the window is resized as a user would drag it.
void resizingFrame(IDirect3DDevice9* device, double time, float elapsedTime, void* userContext)
{
    OnD3D9FrameRender(device, time, elapsedTime, userContext);
    if (++g_probe.frames == 1)
        SDL_SetWindowSize(static_cast<SDL_Window*>(DXUTGetHWND()), 1100, 700);
    g_probe.passes = g_pEngine ? g_pEngine->m_passes : -1;
    g_probe.scale = g_imageTransform._11;
    g_probe.cant = g_cant;
    g_probe.beamDialogX = g_beamDialog.GetX();
}

void turnThePatient()
{
    ShellTest::frame();
    for (UINT key : {'E', 'E', 'S', 'J'})
        KeyboardProc(key, true, false, nullptr);
    ShellTest::frame();
    // A value no setting holds: an engine that shows it is the old one.
    g_pEngine->m_passes = 7;
}

}  // namespace

TEST_F(ShellTest, FullScreenToggleRecreatesTheEngineKeepingThePose)
{
    turnThePatient();
    const D3DXQUATERNION pose = g_pEngine->m_volumeOrientation;

    ASSERT_TRUE(SUCCEEDED(DXUTToggleFullScreen()));
    EXPECT_EQ(g_pEngine, nullptr) << "the lost callback deletes the engine";
    EXPECT_NE(g_pImageSprite, nullptr) << "the reset callback creates the sprites again";
    EXPECT_NE(g_pFont, nullptr);

    frame();
    ASSERT_NE(g_pEngine, nullptr);
    EXPECT_EQ(g_pEngine->m_passes, 25) << "a new engine with every setting";
    EXPECT_EQ(g_cant, 2.0f);
    EXPECT_EQ(g_cranCaud, 1.0f);
    EXPECT_FLOAT_EQ(g_volumeOffset.x, 0.005f);
    EXPECT_FLOAT_EQ(g_pEngine->m_volumeOrientation.x, pose.x);
    EXPECT_FLOAT_EQ(g_pEngine->m_volumeOrientation.y, pose.y);
    EXPECT_FLOAT_EQ(g_pEngine->m_volumeOrientation.w, pose.w);
    EXPECT_EQ(g_pDrrTexture, g_pEngine->m_pOutputTexture);

    RECT client{};
    GetClientRect(DXUTGetHWND(), &client);
    const float side = static_cast<float>(std::min(client.right - 300, client.bottom));
    EXPECT_FLOAT_EQ(g_imageTransform._11, side / 256.0f);
    EXPECT_EQ(g_beamDialog.GetX(), client.right - 300);
}

TEST_F(ShellTest, WindowResizeRecreatesTheEngineAndTheImageSquare)
{
    turnThePatient();
    DXUTSetCallbackD3D9FrameRender(resizingFrame);
    DXUTMainLoop();
    EXPECT_EQ(g_probe.frames, 3);
    EXPECT_EQ(g_probe.passes, 25) << "a new engine with every setting";
    EXPECT_EQ(g_probe.cant, 2.0f);
    EXPECT_FLOAT_EQ(g_probe.scale, 700.0f / 256.0f);
    EXPECT_EQ(g_probe.beamDialogX, 800);
}

// Each row starts from zero and sends its keys as press and release (down, then up).
struct KeyCase {
    const char* name;
    std::vector<UINT> keys;
    bool alt;
    float start;  // g_cant before the keys
    float cant, cranCaud, oblique, x, z;
};

TEST_F(ShellTest, KeyboardStepsWrapsAndResetsThePose)
{
    const KeyCase cases[] = {
        {"Q wraps below 0 to 360, then steps", {'Q'}, false, 0.0f, 359.0f, 0, 0, 0, 0},
        {"Alt doubles the step", {'Q'}, true, 0.0f, 358.0f, 0, 0, 0, 0},
        {"E wraps above 360 to 0", {'E'}, false, 359.0f, 0.0f, 0, 0, 0, 0},
        {"W and D", {'W', 'D'}, false, 0.0f, 0.0f, 359.0f, 2.0f, 0, 0},
        {"J and I move x and z", {'J', 'I'}, true, 0.0f, 0.0f, 0, 0, 0.010f, -0.010f},
        {"T resets everything", {'E', 'S', 'L', 'T'}, false, 0.0f, 0, 0, 0, 0, 0},
        {"other keys do nothing", {'Z', '1', VK_LEFT}, false, 10.0f, 10.0f, 0, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_cant = c.start;
        g_cranCaud = g_oblique = 0.0f;
        g_volumeOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        for (UINT key : c.keys) {
            KeyboardProc(key, true, c.alt, nullptr);
            KeyboardProc(key, false, c.alt, nullptr);
        }
        EXPECT_FLOAT_EQ(g_cant, c.cant);
        EXPECT_FLOAT_EQ(g_cranCaud, c.cranCaud);
        EXPECT_FLOAT_EQ(g_oblique, c.oblique);
        EXPECT_NEAR(g_volumeOffset.x, c.x, 1e-6f);
        EXPECT_NEAR(g_volumeOffset.z, c.z, 1e-6f);
    }
}

TEST_F(ShellTest, KeysWithoutEngineWaitForItAndWithEngineTurnItAtOnce)
{
    g_imageDirty = false;
    KeyboardProc('E', true, false, nullptr);
    EXPECT_FALSE(g_imageDirty) << "no engine: no flag";
    frame();
    const D3DXQUATERNION first = g_pEngine->m_volumeOrientation;
    EXPECT_NE(first.w, 1.0f) << "the new engine took the waiting angle";

    KeyboardProc('E', false, false, nullptr);
    EXPECT_TRUE(g_imageDirty);
    EXPECT_NE(g_pEngine->m_volumeOrientation.w, first.w);
    kxgpu::startCounting();
    frame();
    EXPECT_EQ(kxgpu::scenesBegunOn(g_pEngine->m_pTextureSurface4), 1u);
}

TEST_F(ShellTest, NoDataSetPathMeansNoEngine)
{
    const std::wstring path = g_datasetPath;
    g_datasetPath.clear();
    frame();
    EXPECT_EQ(g_pEngine, nullptr);
    EXPECT_EQ(g_pDrrTexture, nullptr);
    g_datasetPath = path;
}
