// The control panel's slider mappings that the shell and tools/drr_render share: the energy
// slider's kV and intensity window, and the intensity slider's exposure.
#include "shell/MainPanelMappings.h"

#include <gtest/gtest.h>

namespace {

// The sixteen positions climb from 45 kV in steps of 5, so position 2 gives 45 + 2 * 5 = 55 and
// position 15 gives 120. The window is asked for by the kV just returned, not by the position,
// which ties the two mappings together.
TEST(BeamEnergy, EveryPositionGivesItsRowOfTheTable) {
    struct Row {
        int kv, low, high;
    };
    // As the energy rises, low falls and high rises, so each window is wider than the last: 1218
    // at 45 kV, 3764 at 120 kV.
    const Row rows[16] = {{45, 1037, 2255}, {50, 1021, 2270}, {55, 1003, 2288}, {60, 984, 2308},
                          {65, 962, 2331},  {70, 937, 2357},  {75, 910, 2389},  {80, 878, 2426},
                          {85, 842, 2472},  {90, 800, 2530},  {95, 750, 2603},  {100, 690, 2701},
                          {105, 618, 2837}, {110, 528, 3040}, {115, 414, 3373}, {120, 263, 4027}};
    for (int position = 0; position < 16; ++position) {
        const int kv = BeamEnergyKv(position);
        EXPECT_EQ(kv, rows[position].kv);
        const BeamWindow window = BeamEnergyWindow(kv);
        EXPECT_EQ(window.low, rows[position].low) << kv;
        EXPECT_EQ(window.high, rows[position].high) << kv;
        EXPECT_TRUE(window.exponential);
        EXPECT_FALSE(window.out16);
    }
}

TEST(BeamEnergy, IntensitySliderGivesTheExposure) {
    struct Row {
        int slider;
        float exposure;
    };
    const Row rows[] = {{5, 9.2335831e-06f}, {10, 1.2e-04f},      {25, 0.0035608960f}, {50, 0.046277542f},
                        {75, 0.20744738f},   {100, 0.60142475f}, {120, 1.1807336f}};
    for (const Row& row : rows) EXPECT_FLOAT_EQ(ExposureFromIntensity(row.slider), row.exposure) << row.slider;
    // Exact, unlike the rows above: the product is taken in double and rounded to float once, at
    // the end.
    EXPECT_EQ(ExposureFromIntensity(10), static_cast<float>(static_cast<double>(static_cast<float>(20.0)) * 0.000006));
    EXPECT_EQ(ExposureFromIntensity(0), 0.0f);
}

}  // namespace
