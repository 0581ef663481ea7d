// The intensity window table of the volume data set: known entries of the linear and
// exponential windows, clamping of the window's ends, degenerate windows and the 16-bit range.
#include "engine/cDRR_VDS.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One window with its settings, and the entries it must produce.
struct WindowCase {
    const char* name;
    int low, high;
    bool exponential, out16;
    std::vector<std::pair<int, int>> entries;  // index, expected entry
};

class TransferTable : public testing::TestWithParam<WindowCase> {};

std::vector<int> tableFor(int low, int high, bool exponential, bool out16)
{
    // Building the table needs no device, so a null one will do. The result is copied out because
    // the data set ends with this function.
    cDRR_VDS vds(nullptr);
    vds.m_low = low;
    vds.m_high = high;
    vds.m_exponential = exponential;
    vds.m_out16 = out16;
    vds.buildTransferLUT();
    return {std::begin(vds.m_transferLUT), std::end(vds.m_transferLUT)};
}

TEST_P(TransferTable, GivesTheKnownEntriesAndNeverFalls)
{
    const WindowCase& c = GetParam();
    const std::vector<int> table = tableFor(c.low, c.high, c.exponential, c.out16);
    for (const auto& [index, expected] : c.entries)
        EXPECT_EQ(table[index], expected) << "entry " << index;
    // Equal neighbours are allowed, since the table is flat below and above the window.
    for (std::size_t i = 1; i < table.size(); ++i)
        ASSERT_LE(table[i - 1], table[i]) << "the window falls at entry " << i;
}

// Linear entries are cut down to whole numbers: 2000 in 1000 to 3000 gives 127.5, stored as 127.
// Exponential ones fit (e^t - 1) * 255 and stop at 255: t = 0.5 gives 165, and the top is reached
// near t = 0.693, at entry 2387. With equal ends the entry at low is still 0, but with high below
// low it is already 255.
INSTANTIATE_TEST_SUITE_P(
    Windows, TransferTable,
    testing::Values(
        WindowCase{"Construction", 0, 4096, false, false, {{0, 0}, {2048, 127}, {4080, 254}, {4094, 254}, {4095, 255}}},
        WindowCase{"Exponential", 1000, 3000, true, false,
                   {{0, 0}, {1000, 0}, {2000, 165}, {2386, 254}, {2387, 255}, {3000, 255}, {4095, 255}}},
        WindowCase{"Linear", 1000, 3000, false, false,
                   {{999, 0}, {1000, 0}, {2000, 127}, {2999, 254}, {3000, 255}, {4095, 255}}},
        WindowCase{"HighEqualsLow", 2000, 2000, false, false, {{1999, 0}, {2000, 0}, {2001, 255}}},
        WindowCase{"HighEqualsLowExponential", 2000, 2000, true, false, {{2000, 0}, {2001, 255}}},
        WindowCase{"HighBelowLow", 3000, 1000, false, false, {{0, 0}, {2999, 0}, {3000, 255}, {4095, 255}}},
        WindowCase{"SixteenBit", 0, 4096, false, true, {{0, 0}, {4095, 65535}}},
        WindowCase{"SixteenBitExponential", 1000, 3000, true, true, {{1000, 0}, {2387, 65535}, {4095, 65535}}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(TransferTableEnds, LowBelowZeroAndHighAbove4095AreClampedToTheTable)
{
    // A high of 9000 counts as 4095. Left unclamped, the linear window would give only about 127
    // at the last entry instead of 255.
    EXPECT_EQ(tableFor(-500, 9000, false, false), tableFor(0, 4095, false, false));
    EXPECT_EQ(tableFor(-500, 9000, true, false), tableFor(0, 4095, true, false));
    // The clamped window reaches its top exactly at the last entry.
    EXPECT_EQ(tableFor(-500, 9000, false, false)[4094], 254);
}

}  // namespace
