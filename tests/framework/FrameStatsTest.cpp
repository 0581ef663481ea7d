// The wording of the device statistics line: short enough to end left of the control panel at
// 800 x 600, whatever the driver calls itself.
#include "framework/FrameStats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One driver's answers and the line expected from them. The name becomes the suffix of the test's
// name, so it must be unique and hold only letters, digits or underscores. Version and renderer
// may be null, as in the last row.
struct DeviceCase {
    const char* name;
    bool reference;
    const char* version;
    const char* renderer;
    const wchar_t* expected;
};

class DeviceStats : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceStats, KeepsTheVersionNumberAndCutsALongRenderer)
{
    const DeviceCase& c = GetParam();
    EXPECT_EQ(DeviceStatsText(c.reference, c.version, c.renderer), c.expected);
}

// The version ends at its first blank, so "4.6.0 NVIDIA 535.54.03" gives 4.6.0. In LongRenderer 45
// characters of the renderer are kept and three dots follow, 48 in all; the 33 characters of
// VendorVersion pass whole.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DeviceStats,
    testing::Values(
        DeviceCase{"Llvmpipe", false, "4.5 (Core Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)",
                   L"HAL (OpenGL 4.5): llvmpipe (LLVM 15.0.6, 256 bits)"},
        DeviceCase{"Reference", true, "4.5 (Core Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)",
                   L"REF (OpenGL 4.5): llvmpipe (LLVM 15.0.6, 256 bits)"},
        DeviceCase{"VendorVersion", false, "4.6.0 NVIDIA 535.54.03", "NVIDIA GeForce RTX 3060/PCIe/SSE2",
                   L"HAL (OpenGL 4.6.0): NVIDIA GeForce RTX 3060/PCIe/SSE2"},
        DeviceCase{"LongRenderer", false, "4.6 (Core Profile) Mesa 22.3.6",
                   "AMD Radeon RX 6800 XT (navi21, LLVM 15.0.7, DRM 3.49, 6.1.0-13-amd64)",
                   L"HAL (OpenGL 4.6): AMD Radeon RX 6800 XT (navi21, LLVM 15.0.7, D..."},
        DeviceCase{"Unknown", false, nullptr, nullptr, L"HAL (OpenGL ?): unknown renderer"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
