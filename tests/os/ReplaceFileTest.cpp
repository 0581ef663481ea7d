// Replacing a file whole: readers see the old file or the complete new one, and a failed write
// leaves the old one and no temporary behind.
#include "os/ReplaceFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ReplaceFile, ReplacesWholeOrLeavesTheOldFile)
{
    kxtest::TempDir dir;
    const fs::path target = dir / "part.dat";
    kxtest::writeFileBytes(target, "old");
    std::string error;

    EXPECT_FALSE(ReplaceFile(target, [](std::FILE* file) { return std::fputs("half", file) >= 0 && false; }, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(kxtest::readFileBytes(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_TRUE(ReplaceFile(target, "new contents", &error)) << error;
    EXPECT_EQ(kxtest::readFileBytes(target), "new contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_FALSE(ReplaceFile(dir / "missing" / "part.dat", "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}
