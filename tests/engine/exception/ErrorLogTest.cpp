// cDRR_Exception and the error log: bounded texts, the exact bytes of an entry, appending
// across calls and runs, and the log's silence when it cannot write.
#include "engine/cDRR_Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Fills all fields with fixed values so the formatted entry can be compared byte for byte with
// kKnownEntry. Change the two together.
cDRR_Exception knownException()
{
    cDRR_Exception e(L"src\\cDRR_VDS", 222, L"Thu Feb 16 13:56:08 2012", 666,
                     static_cast<HRESULT>(0x8876086C), L"Failed to D3DXCreateVolumeTextureFromFileEx for VDS",
                     L"cDRR_VDS::loadVDS_Raw(void)");
    // Replaces the time taken at construction, which would differ on each run. SYSTEMTIME puts the
    // weekday third, so {2012, 3, 5, 2, ...} is Friday 2 March and prints as 20120302.
    e.m_time = SYSTEMTIME{2012, 3, 5, 2, 5, 4, 3, 7};
    return e;
}

// The result code is printed as a signed decimal: 0x8876086C is 2289436780 unsigned, and less 2^32
// that gives -2005530516.
const std::string kKnownEntry =
    "20120302-05:04:03.007 0010 DRR Exception\r\n"
    "20120302-05:04:03.007 0020 src\\cDRR_VDS\r\n"
    "20120302-05:04:03.007 0021 222\r\n"
    "20120302-05:04:03.007 0022 Thu Feb 16 13:56:08 2012\r\n"
    "20120302-05:04:03.007 0023 666\r\n"
    "20120302-05:04:03.007 0030 -2005530516\r\n"
    "20120302-05:04:03.007 0031 Failed to D3DXCreateVolumeTextureFromFileEx for VDS\r\n"
    "20120302-05:04:03.007 0032 cDRR_VDS::loadVDS_Raw(void)\r\n";

// A home of its own for each test, so the log lands in a folder the test controls.
class ErrorLog : public testing::Test {
protected:
    kxtest::TempDir m_home;
    // Must stay declared after m_home, because members are initialised in declaration order and
    // this one reads the folder's path.
    kxtest::ScopedEnv m_homeVar{"HOME", m_home.path().string()};
    kxtest::ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home / "config").string()};

    fs::path logFile() const { return m_home / "Documents" / "Quillbrook" / "Kestrelix" / "error.txt"; }
};

}  // namespace

TEST(ExceptionTexts, AreCutToTheirFieldsAndTerminated)
{
    const std::wstring longText(2000, L'm');
    const std::wstring longStamp(40, L's');
    // The null detail must end up as an empty text, checked below, while the long texts keep 1023
    // characters and the stamp 31, each with room for its terminator.
    const cDRR_Exception e(longText.c_str(), 1, longStamp.c_str(), 2, 3, longText.c_str(), nullptr);
    EXPECT_EQ(std::wstring(e.m_file), longText.substr(0, 1023));
    EXPECT_EQ(std::wstring(e.m_message), longText.substr(0, 1023));
    EXPECT_EQ(std::wstring(e.m_timestamp), longStamp.substr(0, 31));
    EXPECT_EQ(std::wstring(e.m_detail), L"");

    const cDRR_Exception copy(e);
    EXPECT_EQ(std::wstring(copy.m_message), std::wstring(e.m_message));
    EXPECT_EQ(copy.m_time.wMilliseconds, e.m_time.wMilliseconds);
    // Only a lower bound can be checked, as the constructor reads the clock.
    EXPECT_GE(e.m_time.wYear, 2024);
}

TEST(ExceptionTexts, CanBeCaughtAsStdException)
{
    try {
        throw cDRR_Exception(L"f", 1, L"t", 10230, 0, L"Failed to D3DXCreateEffectFromFile!", L"ray_04.fxo");
    } catch (const std::exception& e) {
        // A cast to a reference throws std::bad_cast on a mismatch, so a wrong type fails the test
        // instead of yielding null.
        EXPECT_STREQ(dynamic_cast<const cDRR_Exception&>(e).m_detail, L"ray_04.fxo");
    }
}

TEST(ErrorLogEntry, FormatsNumbersSignedAndTextsOneBytePerCharacter)
{
    EXPECT_EQ(FormatErrorLogEntry(knownException()), kKnownEntry);

    // U+00E9 fits in one byte and is written as E9; U+20AC does not and becomes a question mark.
    cDRR_Exception e(L"caf\u00e9 \u20ac", 0, L"", 0, 0, L"", L"");
    e.m_time = SYSTEMTIME{2026, 12, 5, 18, 0, 0, 0, 0};
    const std::string entry = FormatErrorLogEntry(e);
    EXPECT_NE(entry.find(" 0020 caf\xe9 ?\r\n"), std::string::npos);
    EXPECT_NE(entry.find(" 0021 0\r\n"), std::string::npos);
    EXPECT_NE(entry.find(" 0031 \r\n"), std::string::npos);
    // Empty texts still get their line, so the entry keeps its eight.
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '\n'), 8);
}

TEST(ErrorLogEntry, WritesLineBreaksInsideATextAsCrLf)
{
    // Holds a lone LF, a CR LF pair and a lone CR; the pair must stay one break and not be
    // doubled.
    cDRR_Exception e(L"f", 0, L"", 0, 0, L"one\ntwo\r\nthree\rfour", L"");
    e.m_time = SYSTEMTIME{2026, 12, 5, 18, 0, 0, 0, 0};
    const std::string entry = FormatErrorLogEntry(e);
    // Continuation lines carry no time or code of their own.
    EXPECT_NE(entry.find(" 0031 one\r\ntwo\r\nthree\r\nfour\r\n"), std::string::npos) << entry;
    // Every line end of the entry is CR LF: no LF stands alone and no CR without its LF.
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '\n') {
            EXPECT_TRUE(i > 0 && entry[i - 1] == '\r') << "bare LF at " << i;
        }
        if (entry[i] == '\r') {
            EXPECT_TRUE(i + 1 < entry.size() && entry[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

TEST_F(ErrorLog, CreatesItsFoldersAndAppendsEntryAfterEntry)
{
    knownException().log();
    EXPECT_EQ(kxtest::readFileBytes(logFile()), kKnownEntry);
    knownException().log();
    EXPECT_EQ(kxtest::readFileBytes(logFile()), kKnownEntry + kKnownEntry);
}

TEST_F(ErrorLog, IsLostSilentlyWhenItCannotBeWritten)
{
    // A file where a folder should be, and a folder where the log should be.
    fs::create_directories(m_home / "Documents");
    // The temporary stream closes at the end of the statement, so the text is on disk before log()
    // runs.
    std::ofstream(m_home / "Documents" / "Quillbrook") << "not a folder";
    EXPECT_NO_THROW(knownException().log());
    EXPECT_EQ(kxtest::readFileBytes(m_home / "Documents" / "Quillbrook"), "not a folder");

    fs::remove(m_home / "Documents" / "Quillbrook");
    // Now the parent folders exist and only opening the log itself can fail.
    fs::create_directories(logFile());
    EXPECT_NO_THROW(knownException().log());
    EXPECT_TRUE(fs::is_directory(logFile()));
}

TEST(ErrorLogWithoutHome, IsLostSilently)
{
    kxtest::TempDir dir;
    // Two levels are missing, so the check on the upper one also catches a home that was only
    // partly created.
    kxtest::ScopedEnv home("HOME", (dir / "gone" / "away").string());
    EXPECT_NO_THROW(knownException().log());
    EXPECT_FALSE(fs::exists(dir / "gone"));
}
