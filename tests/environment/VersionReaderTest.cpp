// The version reader over executables whose blocks the test builds: which table it reads,
// how the six texts land in AppInfo, and what each kind of missing or broken block leaves.
#include "environment/AppEnvironment.h"

#include "ScopedWorkingFolder.h"
#include "TestSupport.h"
#include "VersionFixtures.h"

#include <gtest/gtest.h>

using namespace versionfixture;

namespace {

// Google Test makes a new fixture for each test, so m_info starts unfilled. Within one test,
// repeated calls of read work on the same object and rewrite the same file.
class VersionReader : public ::testing::Test {
protected:
    // Reads the block from a fresh executable into a fresh AppInfo.
    void read(const std::string& block)
    {
        writeExecutable(m_dir / "kestrelix", block);
        readVersionBlockInto(m_info, wxString::FromUTF8((m_dir / "kestrelix").string()));
    }

    // This is the state after a block was found but gave no texts: both records exist, with empty
    // names and zero versions. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void expectAllTextsEmpty() const
    {
        ASSERT_TRUE(m_info.m_pResourceProductRecord);
        ASSERT_TRUE(m_info.m_pResourceProductFileRecord);
        EXPECT_EQ(m_info.m_pResourceProductRecord->m_name, "");
        EXPECT_EQ(m_info.m_pResourceProductRecord->getVersion(), std::make_pair(0, 0));
        EXPECT_EQ(m_info.m_pResourceProductFileRecord->m_name, "");
        EXPECT_EQ(m_info.m_pResourceProductFileRecord->m_version, (std::array<std::int32_t, 4>{}));
        EXPECT_EQ(m_info.m_buildDate, "");
        EXPECT_EQ(m_info.m_internalName, "");
        EXPECT_EQ(m_info.m_internalNumber, 0);
    }

    // Only keys already in the table change; an unknown key is ignored without an error and
    // nothing is added.
    static void setString(VersionStringTable& table, const std::wstring& key, const std::wstring& value)
    {
        for (VersionString& string : table.strings) {
            if (string.key == key)
                string.value = value;
        }
    }

    kxtest::TempDir m_dir;
    AppInfo m_info;
};

}  // namespace

TEST_F(VersionReader, FillsBothResourceRecordsFromTheSixStrings)
{
    VersionBlockContent content = kestrelixContent();
    // This has to be a reference, since changes to a copy would never reach the block that is
    // built from content.
    VersionStringTable& table = content.stringTables[0];
    setString(table, L"ProductName", L"Product");
    setString(table, L"ProductVersion", L"7.3");
    setString(table, L"FileDescription", L"Description");
    setString(table, L"FileVersion", L"3, 4, 5, 6");
    // The leading zeros tell the two fields apart: the text keeps them, while the number is read
    // in base 10 as 12345.
    setString(table, L"InternalName", L"0012345");
    read(buildVersionBlock(content));

    ASSERT_TRUE(m_info.m_pResourceProductRecord);
    EXPECT_EQ(m_info.m_pResourceProductRecord->m_name, "Product");
    // The block has no separate second name for either record, so ProductName fills both names of
    // one and FileDescription both names of the other.
    EXPECT_EQ(m_info.m_pResourceProductRecord->m_secondName, "Product");
    EXPECT_EQ(m_info.m_pResourceProductRecord->getVersion(), std::make_pair(7, 3));
    ASSERT_TRUE(m_info.m_pResourceProductFileRecord);
    EXPECT_EQ(m_info.m_pResourceProductFileRecord->m_name, "Description");
    EXPECT_EQ(m_info.m_pResourceProductFileRecord->getSecondName(), "Description");
    EXPECT_EQ(m_info.m_pResourceProductFileRecord->m_version, (std::array<std::int32_t, 4>{3, 4, 5, 6}));
    EXPECT_EQ(m_info.m_buildDate, "2026-12-18");
    EXPECT_EQ(m_info.m_internalName, "0012345");
    EXPECT_EQ(m_info.m_internalNumber, 12345);
}

TEST_F(VersionReader, OnlyTheFirstTranslationIsRead)
{
    VersionBlockContent content = kestrelixContent();
    // This is a copy, so the English table keeps "Kestrelix" and the two tables can be told apart
    // by their product name.
    VersionStringTable german = content.stringTables[0];
    german.language = 0x0407;
    german.codePage = 0x04E4;
    setString(german, L"ProductName", L"Erster");
    content.stringTables.push_back(german);  // stored second, listed first
    // The order of this list decides, not the order in which tables are stored. A reader that
    // simply took the first table would return "Kestrelix" instead of "Erster".
    content.translations = {{0x0407, 0x04E4}, {0x0409, 0x04B0}};
    read(buildVersionBlock(content));

    ASSERT_TRUE(m_info.m_pResourceProductRecord);
    EXPECT_EQ(m_info.m_pResourceProductRecord->m_name, "Erster");
}

TEST_F(VersionReader, AMissingKeyLeavesOnlyItsTextEmpty)
{
    VersionBlockContent content = kestrelixContent();
    auto& strings = content.stringTables[0].strings;
    // The key is removed altogether, unlike a key that is present with an empty value.
    std::erase_if(strings, [](const VersionString& s) { return s.key == L"BuildDate"; });
    // A text that is not a number as a whole gives 0; the 7 at its end is not picked out.
    setString(content.stringTables[0], L"InternalName", L"build 7");
    read(buildVersionBlock(content));

    EXPECT_EQ(m_info.m_buildDate, "");
    EXPECT_EQ(m_info.m_internalName, "build 7");
    EXPECT_EQ(m_info.m_internalNumber, 0);
    ASSERT_TRUE(m_info.m_pResourceProductRecord);
    EXPECT_EQ(m_info.m_pResourceProductRecord->m_name, "Kestrelix");
    // The remaining strings must still arrive, so one missing key does not end the reading early.
    EXPECT_EQ(m_info.m_pResourceProductFileRecord->m_version, (std::array<std::int32_t, 4>{2, 1, 2, 0}));
}

TEST_F(VersionReader, NoUsableTranslationEmptiesEveryText)
{
    VersionBlockContent noTranslation = kestrelixContent();
    // reset leaves the block with no translation entry, whereas emplace below creates an entry
    // whose list is empty. The reader has to cope with both, as neither names a table to open.
    noTranslation.translations.reset();
    VersionBlockContent emptyTranslation = kestrelixContent();
    emptyTranslation.translations.emplace();
    const std::string good = buildVersionBlock(kestrelixContent());
    // Half of the block is still loaded as a section, but its root node now claims more bytes than
    // there are, so every query into it fails.
    const std::string truncated = good.substr(0, good.size() / 2);

    for (const auto& [what, block] : {std::pair{"no Translation", buildVersionBlock(noTranslation)},
                                      std::pair{"an empty Translation", buildVersionBlock(emptyTranslation)},
                                      std::pair{"a truncated block", truncated}}) {
        SCOPED_TRACE(what);
        // Clearing the records first proves that the ones checked below come from this round's
        // read and are not left over from the round before.
        m_info.m_pResourceProductRecord.reset();
        m_info.m_pResourceProductFileRecord.reset();
        read(block);
        expectAllTextsEmpty();
    }
}

// Null records mean that there was no block at all, while a block without usable texts gives
// records with empty fields. Callers can tell the two cases apart by this.
TEST_F(VersionReader, WithoutAVersionSectionTheResourceRecordsStayNull)
{
    kxtest::writeFileBytes(m_dir / "kestrelix", elffixture::makeElf(std::nullopt).bytes);
    readVersionBlockInto(m_info, wxString::FromUTF8((m_dir / "kestrelix").string()));
    EXPECT_FALSE(m_info.m_pResourceProductRecord);
    EXPECT_FALSE(m_info.m_pResourceProductFileRecord);
    EXPECT_EQ(m_info.m_buildDate, "");
    EXPECT_EQ(m_info.m_internalName, "");
    EXPECT_EQ(m_info.m_internalNumber, 0);
}

TEST(ReadVersionInfo, KeepsTheBuiltInCopiesWhenTheExecutableHasNoBlock)
{
    // A bare name not found beside the running program is taken from the working folder.
    kxtest::TempDir dir;
    // The file is valid ELF, so the missing version section is the only reason why nothing is
    // found.
    kxtest::writeFileBytes(dir / "kx-plain", elffixture::makeElf(std::nullopt).bytes);
    const ScopedWorkingFolder workingFolder(dir.path());
    AppPaths paths;
    paths.m_exeFile.Assign(wxString::FromUTF8((dir / "kx-plain").string()));
    AppInfo info;
    // ReadVersionInfo gets the executable's path and the object to fill through these two globals,
    // so both have to be set before the call.
    g_pAppPaths = &paths;
    g_pAppInfo = &info;
    // Both arguments are temporaries that end with this statement, so the checks below can succeed
    // only if info holds its own copies.
    ReadVersionInfo(ProductRecord("Kestrelix", 2, 1, "Kestrelix"),
                    ProductFileRecord("Kestrelix", 2, 1, 2, 0, "Kestrelix"));
    // The globals are cleared before the first ASSERT, because an early return there would leave
    // them pointing at destroyed locals.
    g_pAppPaths = nullptr;
    g_pAppInfo = nullptr;

    ASSERT_TRUE(info.m_pProductFileRecord);
    EXPECT_EQ(info.m_pProductFileRecord->getSecondName(), "Kestrelix");
    ASSERT_TRUE(info.m_pProductRecord);
    EXPECT_EQ(info.m_pProductRecord->getVersion(), std::make_pair(2, 1));
    EXPECT_FALSE(info.m_pResourceProductRecord);
    EXPECT_FALSE(info.m_pResourceProductFileRecord);
}
