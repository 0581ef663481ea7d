// The executable's paths and the upward searches over real folder trees built in a temporary
// folder: which candidate wins, what is passed over, and what "not found" looks like.
#include "environment/AppEnvironment.h"

#include "ScopedWorkingFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The path's bytes are read as UTF-8 whatever the current locale is, so the comparison does not
// depend on LANG.
wxString fromPath(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// A wxFileName that holds only a folder prints with a trailing separator, so expected folder texts
// need one too.
wxString folderText(const fs::path& path)
{
    return fromPath(path) + "/";
}

// tmp/top/middle/exe: "exe" stands for the executable's folder.
class UpwardSearch : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(exeFolder()); }

    fs::path top() const { return m_tree / "top"; }
    fs::path middle() const { return top() / "middle"; }
    fs::path exeFolder() const { return middle() / "exe"; }
    // DirName makes "exe" part of the folder. The plain constructor would take it for a file name,
    // and the start folder would then be "middle".
    wxFileName start() const { return wxFileName::DirName(fromPath(exeFolder())); }

    // The content is irrelevant; the file only has to exist as a regular file.
    static void makeFile(const fs::path& path) { kxtest::writeFileBytes(path, "x"); }

    kxtest::TempDir m_tree;
};

}  // namespace

TEST_F(UpwardSearch, NearestFolderWinsAndItsPathEndsInASeparator)
{
    fs::create_directories(exeFolder() / "data");
    fs::create_directories(middle() / "data");
    fs::create_directories(top() / "data");
    EXPECT_EQ(FindFolderUpward(start(), "data").GetFullPath(), folderText(exeFolder() / "data"));

    // With the nearest candidate gone, the next level up must win although "top" has one as well.
    fs::remove(exeFolder() / "data");
    EXPECT_EQ(FindFolderUpward(start(), "data").GetFullPath(), folderText(middle() / "data"));
}

// Each half puts an entry of the right name but the wrong kind nearest to the start, and the right
// kind further up. A search that tested only for existence would stop too early.
TEST_F(UpwardSearch, EntriesOfTheWrongKindArePassedOver)
{
    makeFile(exeFolder() / "data");
    fs::create_directories(top() / "data");
    EXPECT_EQ(FindFolderUpward(start(), "data").GetFullPath(), folderText(top() / "data"));

    fs::create_directories(exeFolder() / "notes.txt");
    makeFile(middle() / "notes.txt");
    const wxFileName file = FindFileUpward(start(), "notes.txt");
    EXPECT_EQ(file.GetFullPath(), fromPath(middle() / "notes.txt"));
    EXPECT_EQ(file.GetFullName(), "notes.txt");
}

TEST_F(UpwardSearch, NothingFoundGivesAnEmptyPathWhateverTheWorkingFolder)
{
    const char* name = "kx-no-such-entry-7f3a";
    // "elsewhere" lies beside "top", off the upward path, but it holds both names. If a failed
    // search returned the bare name, or tested it relative to the working folder, it would appear
    // to succeed here.
    fs::create_directories(m_tree.path() / "elsewhere" / name);
    makeFile(m_tree.path() / "elsewhere" / "kx-no-such-file-7f3a");
    const ScopedWorkingFolder workingFolder(m_tree.path() / "elsewhere");

    const wxFileName folder = FindFolderUpward(start(), name);
    EXPECT_FALSE(folder.IsOk());
    EXPECT_EQ(folder.GetFullPath(), "");
    EXPECT_EQ(FindFileUpward(start(), "kx-no-such-file-7f3a").GetFullPath(), "");
}

TEST_F(UpwardSearch, TheRootIsTestedLast)
{
    // "proc" and "etc" exist at the root of every Linux system, and nowhere in the tree.
    EXPECT_EQ(FindFolderUpward(start(), "proc").GetFullPath(), "/proc/");
    // A file search that reaches the root without a match has to end there with an empty path.
    EXPECT_EQ(FindFileUpward(start(), "kx-no-such-file-7f3a").GetFullPath(), "");
    fs::create_directories(top() / "proc");
    EXPECT_EQ(FindFolderUpward(start(), "proc").GetFullPath(), folderText(top() / "proc"));
    // Starting at the root leaves a single level to test, and no parent to go on to.
    EXPECT_EQ(FindFolderUpward(wxFileName::DirName("/"), "etc").GetFullPath(), "/etc/");
}

TEST_F(UpwardSearch, ANameThatIsNotOneComponentIsNotFound)
{
    // This folder makes the names tempting: joined to "middle", "exe/data" would exist, and so
    // would "/data" joined to the start folder. An empty name would match the start folder itself.
    // All three must be refused rather than joined.
    fs::create_directories(middle() / "exe" / "data");
    for (const char* name : {"", "exe/data", "/data"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindFolderUpward(start(), name).GetFullPath(), "");
        EXPECT_EQ(FindFileUpward(start(), name).GetFullPath(), "");
    }
}

TEST(AppPaths, InitTakesTheExecutablesFileAndFolder)
{
    AppPaths paths;
    // The one-argument searches take their start folder from this global, so it has to point at an
    // initialised object while they run.
    g_pAppPaths = &paths;
    paths.init();
    const wxFileName exeFile = paths.m_exeFile;
    const wxFileName exeFolder = paths.m_exeFolder;
    // The searches from the executable's folder; "bin" is that folder's own name, so it is
    // found in the parent.
    const wxFileName binFolder = FindFolderUpward("bin");
    const wxFileName selfFile = FindFileUpward(exeFile.GetFullName());
    // The results were copied out first and every check follows this reset, so a failing check
    // cannot leave the global pointing at the dead local object.
    g_pAppPaths = nullptr;

    // The kernel's link to the running program gives an expected value that does not come from the
    // code under test.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(exeFile.GetFullPath(), fromPath(exe));
    EXPECT_EQ(exeFile.GetFullName(), "test_environment");
    EXPECT_EQ(exeFolder.GetFullPath(), folderText(exe.parent_path()));
    EXPECT_EQ(exeFolder.GetFullName(), "");
    EXPECT_EQ(binFolder.GetFullPath(), folderText(exe.parent_path()));
    EXPECT_EQ(selfFile.GetFullPath(), fromPath(exe));
}
