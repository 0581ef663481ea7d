// The control panel's mappings (see MainPanelMappings.h). The constants are doubles fitted to the
// film's response over 45 to 120 kV, where both denominators stay negative and non-zero.
#include "shell/MainPanelMappings.h"

#include <cmath>

int BeamEnergyKv(int position) { return 5 * position + 45; }

BeamWindow BeamEnergyWindow(int kv) {
    const double x = static_cast<double>(kv);
    BeamWindow window{};
    window.out16 = false;
    window.low = static_cast<int>((x + 34263.202927790495) / (x - 151.37174222500937) + 1359.7993970011166);
    window.high = static_cast<int>((x - 21220.288242982064) / (x - 130.4500221715343) + 2007.8496083340517);
    window.exponential = true;
    return window;
}

float ExposureFromIntensity(int intensity) {
    const float t = static_cast<float>(static_cast<double>(intensity) / 10.0);
    const float p = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(3.7f)));
    const float q = static_cast<float>(static_cast<double>(p) * 20.0);
    return static_cast<float>(static_cast<double>(q) * 0.000006);
}

float CollimationFromThousandths(int thousandths) { return static_cast<float>(thousandths / 1000.0); }

int CollimationThousandths(float setting) {
    return static_cast<int>(std::lround(static_cast<double>(setting) * 1000.0));
}
