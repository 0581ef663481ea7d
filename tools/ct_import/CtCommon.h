// What the CT importers share: their error, the largest axis they accept, and the clamp of
// CT numbers to the body part's 12-bit scale (-1024..3071 HU, HuVolume.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ctimport {

struct CtImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kMaxDimension = 4096;

inline std::int16_t ctNumberOnScale(double hu) {
    return static_cast<std::int16_t>(std::lround(std::clamp(hu, -1024.0, 3071.0)));
}

}  // namespace ctimport
