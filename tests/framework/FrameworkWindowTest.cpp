// The framework's window where nobody could see it: a display that is named but cannot be
// opened, on which SDL starts its invisible offscreen driver instead.
#include "framework/DXUT.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// However often the program asks, no window is made on a driver that shows nothing.
TEST(FrameworkWindow, AnUnreachableDisplayFailsEveryCreation)
{
    const kxtest::ScopedEnv noDriver("SDL_VIDEODRIVER", std::nullopt);
    const kxtest::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    const kxtest::ScopedEnv unreachable("DISPLAY", ":" + std::to_string(9000 + ::getpid() % 1000));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(DXUTCreateWindow(L"Window test")));
    EXPECT_TRUE(FAILED(DXUTCreateWindow(L"Window test"))) << "the second attempt";
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(DXUTGetHWND(), nullptr);
    // Each attempt says why in its line (the display libraries may add lines of their own).
    const std::string line = "Window test: the window cannot be created: no display can be opened\n";
    const std::size_t first = errors.find(line);
    ASSERT_NE(first, std::string::npos) << errors;
    EXPECT_NE(errors.find(line, first + line.size()), std::string::npos) << errors;
}

}  // namespace
