// Product records and the version-text parsers, checked against the texts a version block
// may really hold, odd ones included (the split rules are wxStringTokenizer's own).
#include "environment/AppEnvironmentRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

struct VersionCase {
    const char* text;
    std::array<std::int32_t, 4> file;
    std::array<std::int32_t, 2> product;
};

const VersionCase kVersionCases[] = {
    {"3, 4, 5, 6", {3, 4, 5, 6}, {3, 4}},  // the blank after a comma is white space before a number
    {"3.4.5.6", {3, 4, 5, 6}, {3, 4}},
    {"1,2.3", {1, 2, 3, 0}, {1, 2}},
    {"7.3", {7, 3, 0, 0}, {7, 3}},
    {"", {0, 0, 0, 0}, {0, 0}},
    {"1.2.3.4.5", {1, 2, 3, 4}, {1, 2}},  // the fifth piece is not read
    {"2..1", {2, 0, 1, 0}, {2, 0}},       // the empty piece takes a position
    {".5", {0, 5, 0, 0}, {0, 5}},
    {"7.3.", {7, 3, 0, 0}, {7, 3}},
    {"7.3..", {7, 3, 0, 0}, {7, 3}},       // trailing delimiters give no pieces at all
    {"2 ,1", {0, 1, 0, 0}, {0, 1}},        // a blank after the digits makes the piece no number
    {"2b.1", {0, 1, 0, 0}, {0, 1}},
    {"-1", {-1, 0, 0, 0}, {-1, 0}},        // all 32 bits set
    {"+5.\t6", {5, 6, 0, 0}, {5, 6}},
    {"4294967295", {-1, 0, 0, 0}, {-1, 0}},
    {"4294967296.1", {0, 1, 0, 0}, {0, 1}},  // 2 to the 32nd does not fit
    {"-4294967295", {1, 0, 0, 0}, {1, 0}},   // the magnitude fits, so it wraps to 1
    {"-4294967296", {0, 0, 0, 0}, {0, 0}},
    {"0x10.010", {0, 10, 0, 0}, {0, 10}},    // base 10 only
};

}  // namespace

TEST(VersionText, ParsesEveryCaseLikeTheOriginalLibrary)
{
    for (const VersionCase& c : kVersionCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFileVersion(c.text), c.file);
        EXPECT_EQ(ParseProductVersion(c.text), c.product);
    }
}

TEST(ProductRecords, KeepTheirValuesAndCopiesOutliveTheirSource)
{
    auto* fileRecord = new ProductFileRecord("Kestrelix", 2, 1, 2, 0, "Kestrelix title");
    auto* record = new ProductRecord("Kestrelix", 2, 1, "Kestrelix second");
    const ProductFileRecord fileCopy(*fileRecord);
    const ProductRecord copy(*record);
    delete fileRecord;
    delete record;

    EXPECT_EQ(fileCopy.m_name, "Kestrelix");
    EXPECT_EQ(fileCopy.m_version, (std::array<std::int32_t, 4>{2, 1, 2, 0}));
    EXPECT_EQ(fileCopy.getSecondName(), "Kestrelix title");
    EXPECT_EQ(copy.m_name, "Kestrelix");
    EXPECT_EQ(copy.getVersion(), std::make_pair(2, 1));
    EXPECT_EQ(copy.m_secondName, "Kestrelix second");
}
