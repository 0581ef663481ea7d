// The body part's description file (stem + ".dat"): nine locale-independent numbers, partial
// files keeping the fields they do not reach, the default box size of a missing file, and the
// rejection of descriptions the volume box could not divide by.
#include "engine/cDRR_VDS.h"

#include "EngineDataSupport.h"
#include "os/Os.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

using Nine = std::array<float, 9>;

const Nine kPrevious = {1, 2, 3, 4, 5, 6, 7, 8, 9};

Nine fieldsOf(const cDRR_VDS& vds)
{
    return {vds.m_extent.x, vds.m_extent.y, vds.m_extent.z, vds.m_size.x,  vds.m_size.y,
            vds.m_size.z,   vds.m_offset.x, vds.m_offset.y, vds.m_offset.z};
}

// A volume data set whose nine fields hold kPrevious, named after a stem in a temporary folder.
class VdsDescription : public testing::Test {
protected:
    VdsDescription() : m_vds(nullptr)
    {
        m_vds.m_extent = D3DXVECTOR3(kPrevious[0], kPrevious[1], kPrevious[2]);
        m_vds.m_size = D3DXVECTOR3(kPrevious[3], kPrevious[4], kPrevious[5]);
        m_vds.m_offset = D3DXVECTOR3(kPrevious[6], kPrevious[7], kPrevious[8]);
        m_vds.m_name = FromUtf8((m_dir.path() / "part").string());
    }

    void writeDat(const std::string& text) { kxtest::writeFileBytes(m_dir / "part.dat", text); }

    kxtest::TempDir m_dir;
    cDRR_VDS m_vds;
};

struct DatCase {
    const char* name;
    const char* text;
    Nine expected;
};

class VdsDescriptionText : public VdsDescription, public testing::WithParamInterface<DatCase> {};

TEST_P(VdsDescriptionText, ReadsUpToTheFirstNonNumber)
{
    writeDat(GetParam().text);
    m_vds.loadDat();
    EXPECT_EQ(fieldsOf(m_vds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VdsDescriptionText,
    testing::Values(
        DatCase{"NineNumbers", "0.5 0.5 0.512\n0.25 0.25 0.256\n0.125 0.125 0.128\n",
                {0.5f, 0.5f, 0.512f, 0.25f, 0.25f, 0.256f, 0.125f, 0.125f, 0.128f}},
        DatCase{"AnyWhiteSpace", "\t 1.5e0\r\n+2 3.\n\n4\v5\f6 7 8 -9", {1.5f, 2, 3, 4, 5, 6, 7, 8, -9}},
        DatCase{"SixNumbersKeepTheOffset", "10 20 30 40 50 60", {10, 20, 30, 40, 50, 60, 7, 8, 9}},
        DatCase{"EmptyChangesNothing", "", kPrevious},
        DatCase{"GarbageAfterTheNinthIsIgnored", "11 12 13 14 15 16 17 18 19 rubbish 20",
                {11, 12, 13, 14, 15, 16, 17, 18, 19}},
        DatCase{"StopsAtAWord", "11 12 13 14 size 16 17 18 19", {11, 12, 13, 14, 5, 6, 7, 8, 9}},
        DatCase{"StopsAtADecimalComma", "11 12,5 13", {11, 12, 3, 4, 5, 6, 7, 8, 9}},
        DatCase{"StopsAtADoubleSign", "11 +-12 13", {11, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Too small for a float reads as zero, as decimal reading does; the extent stays valid.
        DatCase{"TooSmallForAFloatIsZero", "1 1 1 1e-50 -1e-50 0.00000000000000000000000000000000000000000000000001 "
                                           "1000e-9999999999999 -0.0001e-60 1e-40",
                {1, 1, 1, 0, -0.0f, 0, 0, -0.0f, 1e-40f}}),
    [](const testing::TestParamInfo<DatCase>& info) { return std::string(info.param.name); });

TEST_F(VdsDescription, MissingFileSetsTheDefaultBoxSizeOnly)
{
    m_vds.loadDat();
    EXPECT_EQ(fieldsOf(m_vds), (Nine{1, 2, 3, 0.25f, 0.25f, 0.256f, 7, 8, 9}));
}

TEST_F(VdsDescription, AFolderNamedLikeTheFileIsAFileThatCannotBeOpened)
{
    std::filesystem::create_directory(m_dir / "part.dat");
    m_vds.loadDat();
    EXPECT_EQ(fieldsOf(m_vds), (Nine{1, 2, 3, 0.25f, 0.25f, 0.256f, 7, 8, 9}));
}

// A decimal comma in the user's locale must not change how the file's points are read.
TEST_F(VdsDescription, IgnoresTheUsersNumericLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"})
        if (std::setlocale(LC_ALL, name)) {
            german = name;
            break;
        }
    if (!german)
        GTEST_SKIP() << "no German locale on this machine";

    writeDat("0.25 0.5 0.75 1.25 1.5 1.75 2.25 2.5 2.75");
    m_vds.loadDat();
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(fieldsOf(m_vds), (Nine{0.25f, 0.5f, 0.75f, 1.25f, 1.5f, 1.75f, 2.25f, 2.5f, 2.75f}));
}

struct BadDatCase {
    const char* name;
    const char* text;
    const wchar_t* message;
};

class VdsDescriptionRejected : public VdsDescription, public testing::WithParamInterface<BadDatCase> {};

// The volume box divides by the extent: a zero or non-finite value is refused with the file's
// name before any field changes.
TEST_P(VdsDescriptionRejected, ThrowsAndKeepsEveryField)
{
    writeDat(GetParam().text);
    const auto e = kxdata::thrownBy([&] { m_vds.loadDat(); });
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->m_code, 666);
    EXPECT_STREQ(e->m_file, L"src\\cDRR_VDS");
    EXPECT_STREQ(e->m_message, GetParam().message);
    EXPECT_EQ(std::wstring(e->m_detail), m_vds.m_name + L".dat");
    EXPECT_EQ(fieldsOf(m_vds), kPrevious);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VdsDescriptionRejected,
    testing::Values(BadDatCase{"ZeroExtent", "0.25 0 0.25 0.25 0.25 0.25 0 0 0", L"Invalid extent in VDS description"},
                    BadDatCase{"NegativeZeroExtentOfAShortFile", "1 1 -0", L"Invalid extent in VDS description"},
                    BadDatCase{"NotANumber", "1 1 1 nan", L"Invalid number in VDS description"},
                    BadDatCase{"Infinite", "1 1 1 1 1 1 0 0 inf", L"Invalid number in VDS description"},
                    BadDatCase{"OutOfFloatRange", "1 1e60 1", L"Invalid number in VDS description"},
                    BadDatCase{"FarOutOfRange", "1 1 1 -1e99999999999 1", L"Invalid number in VDS description"},
                    BadDatCase{"ManyDigitsBeforeASmallExponent",
                               "1 1 1 1 1 1 100000000000000000000000000000000000000000000000000e-5",
                               L"Invalid number in VDS description"},
                    BadDatCase{"ExtentTooSmallForAFloat", "1e-50 1 1", L"Invalid extent in VDS description"}),
    [](const testing::TestParamInfo<BadDatCase>& info) { return std::string(info.param.name); });

}  // namespace
