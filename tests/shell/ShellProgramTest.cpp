// The program itself, run as a separate process headless: a normal run on the bundled body
// parts, runs that end through the warning and the log with the code of a failed run (no data
// folder; an effect file that asks for gigabytes on a machine of 4 GiB address space), and a run
// with no display, which ends at once.
#include "EffectFiles.h"
#include "ShellFixture.h"

#include "shell/MainStartup.h"

#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ShellProgram, RunsOnTheBundledPartsAndEndsWithZero)
{
    kxtest::TempDir home;
    std::string errors;
    EXPECT_EQ(RunProgram(fs::current_path(), home.path(), false, &errors), 0);
    EXPECT_EQ(errors.find("Ombrelune"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(home.path() / "Documents" / "Quillbrook" / "Kestrelix" / "error.txt"));
}

TEST(ShellProgram, WithoutDataFolderTheFirstLoadFailureEndsTheRunWithItsOwnCode)
{
    kxtest::TempDir folder;
    kxtest::TempDir home;
    std::string errors;
    EXPECT_EQ(RunProgram(folder.path(), home.path(), true, &errors), kExitErrorReported);
    EXPECT_NE(errors.find("Ombrelune - Kestrelix: Failed to D3DXCreateVolumeTextureFromFileEx for VDS <"),
              std::string::npos)
        << errors;
    const std::string log = kxtest::readFileBytes(home.path() / "Documents" / "Quillbrook" / "Kestrelix" / "error.txt");
    EXPECT_NE(log.find(" 0031 Failed to D3DXCreateVolumeTextureFromFileEx for VDS"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0023 666"), std::string::npos);
}

TEST(ShellProgram, WithoutADisplayEndsAtOnceWithOne)
{
    kxtest::TempDir home;
    std::string errors;
    {
        const kxtest::ScopedEnv none("DISPLAY", std::nullopt);
        EXPECT_EQ(RunProgram(fs::current_path(), home.path(), false, &errors, ProgramDisplay::X11), 1)
            << "124 means it ran on, invisible, until the time-out";
        EXPECT_EQ(errors, "Kestrelix: the window cannot be created: no display (neither DISPLAY nor "
                          "WAYLAND_DISPLAY is set)\n");
    }
    const kxtest::ScopedEnv unreachable("DISPLAY", ":" + std::to_string(9000 + ::getpid() % 1000));
    EXPECT_EQ(RunProgram(fs::current_path(), home.path(), false, &errors, ProgramDisplay::X11), 1);
    EXPECT_NE(errors.find("Kestrelix: the window cannot be created: no display can be opened\n"), std::string::npos)
        << errors;
}

TEST(ShellProgram, AnEffectFileAskingForGigabytesEndsInTheReport)
{
    kxtest::TempDir folder;
    kxtest::TempDir home;
    kxtest::writeFileBytes(folder / "ray_04.fxo",
                           kxtest::effectWithStageCount(kxtest::kJustUnderTheEffectFileCap, 0x03FFFFCC));
    const std::string limit = kxtest::kAddressSanitizer ? "" : "ulimit -v 4194304";
    std::string errors;
    EXPECT_EQ(RunProgram(folder.path(), home.path(), true, &errors, ProgramDisplay::Offscreen, limit),
              kExitErrorReported);
    EXPECT_NE(errors.find("Ombrelune - Kestrelix: Failed to D3DXCreateEffectFromFile! <ray_04.fxo>"),
              std::string::npos)
        << errors;
    const std::string log = kxtest::readFileBytes(home.path() / "Documents" / "Quillbrook" / "Kestrelix" / "error.txt");
    EXPECT_NE(log.find(" 0023 10230"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0032 ray_04.fxo"), std::string::npos) << log;
}
