// The operating-system layer: executable path, documents folder, folder creation with its
// error number, UTC clock, headless message box and the UTF-8 conversions.
#include "os/Os.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisTestAndIsCutToTheBuffer)
{
    wchar_t path[256] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 256);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(fs::path(ToUtf8(path)).filename(), "test_os");
    EXPECT_EQ(fs::path(ToUtf8(path)), fs::canonical("/proc/self/exe"));

    // Five elements hold four characters and the terminator, and the returned length leaves the
    // terminator out. The next comparison builds a string up to that terminator, so it also needs
    // the cut path to be terminated.
    wchar_t shortBuffer[5];
    EXPECT_EQ(GetModuleFileNameW(nullptr, shortBuffer, 5), 4u);
    EXPECT_EQ(std::wstring(shortBuffer), std::wstring(path, 4));
}

TEST(DocumentsFolder, FallsBackToHomeDocumentsAndCreatesIt)
{
    kxtest::TempDir home;
    kxtest::ScopedEnv homeVar("HOME", home.path().string());
    // This folder is never created, so no user-dirs.dirs can be found in it and the fallback under
    // HOME is taken.
    kxtest::ScopedEnv config("XDG_CONFIG_HOME", (home / "no-config").string());
    const std::wstring documents = GetPersonalFolderPath();
    EXPECT_EQ(fs::path(ToUtf8(documents)), home / "Documents");
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
}

TEST(DocumentsFolder, FollowsTheConfiguredUserDirectory)
{
    kxtest::TempDir home;
    kxtest::ScopedEnv homeVar("HOME", home.path().string());
    kxtest::ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
    fs::create_directories(home / "config");
    fs::create_directories(home / "Papers");
    // The stream is a temporary, closed at the end of this statement, so the line is on disk
    // before the lookup below. `$HOME` is written literally, and the lookup has to expand it to
    // the temporary home.
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ(fs::path(ToUtf8(GetPersonalFolderPath())), home / "Papers");
}

TEST(CreateDirectory, ReportsTheSystemErrorNumber)
{
    kxtest::TempDir dir;
    const std::wstring fresh = FromUtf8((dir / "fresh").string());
    EXPECT_TRUE(CreateDirectoryW(fresh.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(dir / "fresh"));

    // The same path again: an existing folder counts as failure, and the error is read at once,
    // before another call can change it.
    EXPECT_FALSE(CreateDirectoryW(fresh.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // The parent does not exist, so success would mean that missing levels are created too. The
    // expected code is the plain errno value.
    const std::wstring orphan = FromUtf8((dir / "missing" / "child").string());
    EXPECT_FALSE(CreateDirectoryW(orphan.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}

TEST(SystemTime, IsUtcWithMilliseconds)
{
    // Taken before the call under test, so the clock may move on a little in between; the time of
    // day is therefore compared in seconds with a tolerance of 2.
    const std::time_t before = std::time(nullptr);
    SYSTEMTIME t{};
    GetSystemTime(&t);
    std::tm utc{};
    gmtime_r(&before, &utc);
    // `tm_year` counts from 1900 and `tm_mon` from 0, so January 2024 is stored as 124 and 0.
    EXPECT_EQ(t.wYear, utc.tm_year + 1900);
    EXPECT_EQ(t.wMonth, utc.tm_mon + 1);
    EXPECT_EQ(t.wDay, utc.tm_mday);
    EXPECT_NEAR(t.wHour * 3600 + t.wMinute * 60 + t.wSecond,
                utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec, 2);
    EXPECT_LT(t.wMilliseconds, 1000);
    EXPECT_EQ(t.wDayOfWeek, utc.tm_wday);
}

TEST(MessageBox, GoesToStandardErrorWithoutADisplay)
{
    // Both variables are unset, so neither an X11 nor a Wayland display is announced and the text
    // has to go to standard error.
    kxtest::ScopedEnv display("DISPLAY", std::nullopt);
    kxtest::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"Disk <full>", L"Ombrelune - Kestrelix", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ombrelune - Kestrelix: Disk <full>\n");
}

TEST(Utf8, RoundTripsAndReplacesWhatIsMalformed)
{
    // Covers sequences of two, three and four bytes: î, the euro sign and an emoji outside the
    // basic plane.
    const std::wstring text = L"Bo\u00eete \u20ac \U0001F600";
    EXPECT_EQ(ToUtf8(text), "Bo\xc3\xaete \xe2\x82\xac \xf0\x9f\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // The literal is split because a hex escape takes every hex digit that follows, and `b` is
    // one.
    EXPECT_EQ(FromUtf8("a\xff" "b"), L"a\uFFFDb");
    // The first two bytes of a three-byte sequence: each byte gets its own replacement character.
    EXPECT_EQ(FromUtf8("\xe2\x82"), L"\uFFFD\uFFFD");          // cut short
    // Decoded naively, these two bytes would give 0x2F, a slash, which UTF-8 allows only as a
    // single byte.
    EXPECT_EQ(FromUtf8("\xc0\xaf"), L"\uFFFD\uFFFD");          // over-long form
    // A lone surrogate has no UTF-8 form; the three expected bytes encode U+FFFD.
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
}
