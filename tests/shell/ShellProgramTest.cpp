// The program itself, run as a separate process headless: a normal run on the bundled body
// parts, and a run with no data folder, which ends through the warning and the log with 0.
#include "ShellFixture.h"

namespace fs = std::filesystem;

TEST(ShellProgram, RunsOnTheBundledPartsAndEndsWithZero)
{
    kxtest::TempDir home;
    std::string errors;
    EXPECT_EQ(RunProgram(fs::current_path(), home.path(), false, &errors), 0);
    EXPECT_EQ(errors.find("Ombrelune"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(home.path() / "Documents" / "Quillbrook" / "Kestrelix" / "error.txt"));
}

TEST(ShellProgram, WithoutDataFolderTheFirstLoadFailureEndsTheRun)
{
    kxtest::TempDir folder;
    kxtest::TempDir home;
    std::string errors;
    EXPECT_EQ(RunProgram(folder.path(), home.path(), true, &errors), 0);
    EXPECT_NE(errors.find("Ombrelune - Kestrelix: Failed to D3DXCreateVolumeTextureFromFileEx for VDS <"),
              std::string::npos)
        << errors;
    const std::string log = kxtest::readFileBytes(home.path() / "Documents" / "Quillbrook" / "Kestrelix" / "error.txt");
    EXPECT_NE(log.find(" 0031 Failed to D3DXCreateVolumeTextureFromFileEx for VDS"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0023 666"), std::string::npos);
}
