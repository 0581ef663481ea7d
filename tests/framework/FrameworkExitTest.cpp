// The framework's teardown at process exit: after the entry point has returned, it calls the
// lost and destroyed callbacks, and it does so before the program's static objects (made
// before the framework's first use, as the program's dialogs are) are destroyed.
#include "framework/DXUT.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Stands for the program's static dialogs: constructed when the process loads. Only the
// exiting child reports its destruction.
bool g_reportStatic = false;
struct ProgramStatic {
    ~ProgramStatic()
    {
        if (g_reportStatic)
            std::fprintf(stderr, "[static]");
    }
} g_programStatic;

void lost(void*)
{
    std::fprintf(stderr, "[lost]");
}

void destroyed(void*)
{
    std::fprintf(stderr, "[destroyed]");
}

void runUntilTheWindowCloses()
{
    g_reportStatic = true;
    DXUTSetCallbackD3D9DeviceLost(lost);
    DXUTSetCallbackD3D9DeviceDestroyed(destroyed);
    DXUTInit(false, false, L"-quitafterframe:1");
    DXUTCreateWindow(L"Exit test");
    DXUTCreateDevice(true, 64, 64);
    DXUTMainLoop();
    std::fprintf(stderr, "[returned]");
    std::exit(DXUTGetExitCode());
}

TEST(FrameworkExit, TeardownRunsAtExitBeforeTheProgramsStaticObjects)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kxtest::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
    EXPECT_EXIT(runUntilTheWindowCloses(), ::testing::ExitedWithCode(0),
                "\\[returned\\]\\[lost\\]\\[destroyed\\]\\[static\\]");
}

}  // namespace
