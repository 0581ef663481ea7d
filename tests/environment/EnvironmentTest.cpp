// Set-up and tear-down of the environment as the entry point runs them: what each of the six
// objects holds, the locale while set up and after, the single-instance lock, and tear-down
// acting only on what is there.
#include "environment/AppEnvironment.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/snglinst.h>

#include <clocale>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// HOME is where wxWidgets keeps the single-instance lock on Linux when the session has no
// runtime folder (XDG_RUNTIME_DIR, unset here); the user's default locale comes from LANG. Both
// are set for the test, and the run-time locale starts as "C".
class Environment : public ::testing::Test {
protected:
    // The C run-time locale belongs to the whole process, so each test starts from a fixed value
    // whatever ran before it.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
    void TearDown() override
    {
        // Google Test calls TearDown before it destroys the fixture's members, so the lock is
        // released while HOME still names the temporary folder. Tests that have already torn down
        // reach this call as well, which relies on a repeated tear-down being harmless.
        ShutdownEnvironment();
        std::setlocale(LC_ALL, "C");
    }

    // A null second argument makes setlocale report the current locale without changing it.
    static std::string runtimeLocale() { return std::setlocale(LC_ALL, nullptr); }
    fs::path lockFile() const { return m_home / "Quillbrook-test_environment"; }

    // Both records die when this function returns, but the tests read the globals afterwards, so
    // what set-up stores must not point at its arguments.
    static void initWithBuiltInRecords()
    {
        const ProductFileRecord fileRecord("Kestrelix", 2, 1, 2, 0, "Kestrelix");
        const ProductRecord record("Kestrelix", 2, 1, "Kestrelix");
        InitEnvironment(record, fileRecord);
    }

    static void expectAllPointersNull()
    {
        EXPECT_EQ(g_pProductRecord, nullptr);
        EXPECT_EQ(g_pProductFileRecord, nullptr);
        EXPECT_EQ(g_pAppPaths, nullptr);
        EXPECT_EQ(g_pAppInfo, nullptr);
        EXPECT_EQ(g_pLocale, nullptr);
        EXPECT_EQ(g_pInstanceChecker, nullptr);
    }

    // Declaration order matters: m_homeVar reads this folder's path in its initialiser, and in the
    // reverse order of destruction the variables go before the folder does.
    kxtest::TempDir m_home;
    kxtest::ScopedEnv m_homeVar{"HOME", m_home.path().string()};
    kxtest::ScopedEnv m_runtimeVar{"XDG_RUNTIME_DIR", std::nullopt};
    // LC_ALL takes precedence over LANG, so a value inherited from the session would otherwise
    // decide the user's locale.
    kxtest::ScopedEnv m_lcAll{"LC_ALL", std::nullopt};
    kxtest::ScopedEnv m_lang{"LANG", "C.UTF-8"};
};

}  // namespace

TEST_F(Environment, SetUpBuildsEveryObjectAndTearDownReleasesThem)
{
    initWithBuiltInRecords();

    // The ASSERT forms end the test at a null pointer, before the next line dereferences it.
    ASSERT_NE(g_pProductRecord, nullptr);
    EXPECT_EQ(g_pProductRecord->getVersion(), std::make_pair(2, 1));
    ASSERT_NE(g_pProductFileRecord, nullptr);
    EXPECT_EQ(g_pProductFileRecord->m_version, (std::array<std::int32_t, 4>{2, 1, 2, 0}));
    ASSERT_NE(g_pAppPaths, nullptr);
    EXPECT_EQ(g_pAppPaths->m_exeFile.GetFullName(), "test_environment");
    ASSERT_NE(g_pAppInfo, nullptr);
    ASSERT_TRUE(g_pAppInfo->m_pProductFileRecord);
    EXPECT_EQ(g_pAppInfo->m_pProductFileRecord->getSecondName(), "Kestrelix");
    ASSERT_TRUE(g_pAppInfo->m_pProductRecord);
    EXPECT_EQ(g_pAppInfo->m_pProductRecord->m_name, "Kestrelix");
    // The test executable embeds the program's own block.
    ASSERT_TRUE(g_pAppInfo->m_pResourceProductRecord);
    EXPECT_EQ(g_pAppInfo->m_pResourceProductRecord->m_name, "Kestrelix");
    EXPECT_EQ(g_pAppInfo->m_pResourceProductRecord->getVersion(), std::make_pair(2, 1));
    ASSERT_TRUE(g_pAppInfo->m_pResourceProductFileRecord);
    EXPECT_EQ(g_pAppInfo->m_pResourceProductFileRecord->m_version, (std::array<std::int32_t, 4>{2, 1, 2, 0}));
    EXPECT_GT(g_pAppInfo->m_internalNumber, 20000000);
    // Formatting the number must give back the whole text, as 20261218 does. A text with leading
    // zeros or trailing letters would not survive the round trip.
    EXPECT_EQ(wxString::Format("%d", g_pAppInfo->m_internalNumber), g_pAppInfo->m_internalName);
    EXPECT_NE(g_pLocale, nullptr);
    EXPECT_EQ(runtimeLocale(), "C.UTF-8");
    ASSERT_NE(g_pInstanceChecker, nullptr);
    EXPECT_TRUE(fs::exists(lockFile()));

    ShutdownEnvironment();
    expectAllPointersNull();
    // SetUp chose "C" and set-up moved the locale to "C.UTF-8", so seeing "C" again shows that the
    // earlier value came back.
    EXPECT_EQ(runtimeLocale(), "C");
    EXPECT_FALSE(fs::exists(lockFile()));

    // With all six pointers already null, a second tear-down must find nothing to release.
    ShutdownEnvironment();
    expectAllPointersNull();
}

TEST_F(Environment, TearDownWithoutSetUpDoesNothing)
{
    // This differs from the "C" of SetUp on purpose: a tear-down that reset the locale needlessly
    // would go unnoticed if it were "C" already.
    std::setlocale(LC_ALL, "C.UTF-8");
    ShutdownEnvironment();
    expectAllPointersNull();
    EXPECT_EQ(runtimeLocale(), "C.UTF-8");
}

TEST_F(Environment, ASecondInstanceStartsLikeTheFirst)
{
    // This checker plays the other instance from inside the same process. It lives until the end
    // of the test body, so its lock is still held during the explicit tear-down below.
    wxSingleInstanceChecker firstInstance;
    ASSERT_TRUE(firstInstance.Create("Quillbrook-test_environment"));
    ASSERT_TRUE(fs::exists(lockFile()));

    initWithBuiltInRecords();
    EXPECT_NE(g_pInstanceChecker, nullptr);
    ASSERT_NE(g_pAppInfo, nullptr);
    EXPECT_EQ(g_pAppInfo->m_pProductFileRecord->getSecondName(), "Kestrelix");

    ShutdownEnvironment();
    EXPECT_TRUE(fs::exists(lockFile())) << "the first instance's lock stays";
}

TEST_F(Environment, TheLockFileGoesIntoTheSessionsRuntimeFolder)
{
    kxtest::TempDir runtime;
    // This overrides the fixture's unset variable for the rest of the test. The explicit tear-down
    // below runs while both the variable and its folder still exist.
    const kxtest::ScopedEnv runtimeVar("XDG_RUNTIME_DIR", runtime.path().string());
    initWithBuiltInRecords();
    EXPECT_TRUE(fs::exists(runtime / "Quillbrook-test_environment"));
    EXPECT_FALSE(fs::exists(lockFile())) << "nothing left in the home folder";
    ShutdownEnvironment();
    EXPECT_FALSE(fs::exists(runtime / "Quillbrook-test_environment"));
}

TEST_F(Environment, AnUnknownUserLocaleLeavesTheRuntimeLocaleAsItWas)
{
    // No system locale has this name, so the locale object is still created but the run-time
    // locale stays at the "C" of SetUp.
    const kxtest::ScopedEnv unknownLanguage("LANG", "xx_YY.UTF-8");
    initWithBuiltInRecords();
    EXPECT_NE(g_pLocale, nullptr);
    EXPECT_EQ(runtimeLocale(), "C");
}

// Only the text after the last dot of the file name is dropped, so "kestrelix.2.1.exe" keeps
// ".2.1". The dot in the folder "kx.d" plays no part.
TEST(InstanceCheckerName, IsTheExecutablesNameWithoutItsLastExtension)
{
    const struct {
        const char* exe;
        const char* name;
    } cases[] = {
        {"/opt/kx/kestrelix", "Quillbrook-kestrelix"},
        {"/opt/kx/kestrelix.exe", "Quillbrook-kestrelix"},
        {"/opt/kx/kestrelix.2.1.exe", "Quillbrook-kestrelix.2.1"},
        {"/opt/kx.d/renamed", "Quillbrook-renamed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceCheckerName(wxFileName(c.exe)), c.name) << c.exe;
}
