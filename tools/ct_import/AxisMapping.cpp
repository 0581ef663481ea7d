// The index axes of a CT file onto the body part's (AxisMapping.h).
#include "AxisMapping.h"

#include "CtCommon.h"

#include <cmath>
#include <numbers>
#include <string>

namespace ctimport {

namespace {

// A scanner's slices follow its table, so real volumes are axis-aligned to a degree or so; a
// tilted gantry or a registered volume leans further and would need resampling.
constexpr double kMostDegreesOffAxis = 5.0;

// The sign each RAS axis has along the body part's axis: columns towards the right (+x), rows
// towards the back (-y), slices towards the feet (-z).
constexpr std::array<double, 3> kBodyAxisSign{+1.0, -1.0, -1.0};

const char* indexAxisName(int n) { return n == 0 ? "i" : n == 1 ? "j" : "k"; }

}  // namespace

AxisMapping mapAxes(const std::array<Direction, 3>& indexAxes) {
    AxisMapping mapping;
    std::array<bool, 3> taken{false, false, false};
    for (int n = 0; n < 3; ++n) {
        const Direction& d = indexAxes[n];
        const double length = std::hypot(d[0], d[1], d[2]);
        if (!(length > 0) || !std::isfinite(length))
            throw CtImportError(std::string("the affine gives index axis ") + indexAxisName(n) + " no direction");
        int along = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(d[a]) > std::fabs(d[along])) along = a;
        const double degreesOff = std::acos(std::min(1.0, std::fabs(d[along]) / length)) * 180.0 / std::numbers::pi;
        if (degreesOff > kMostDegreesOffAxis)
            throw CtImportError(std::string("index axis ") + indexAxisName(n) + " lies " +
                                std::to_string(static_cast<int>(std::lround(degreesOff))) +
                                " degrees off the patient's axes; oblique volumes are not supported");
        if (taken[along])
            throw CtImportError(std::string("index axis ") + indexAxisName(n) +
                                " runs along the same patient axis as another");
        taken[along] = true;
        mapping.axis[n] = along;
        mapping.reversed[n] = d[along] * kBodyAxisSign[along] < 0;
    }
    return mapping;
}

}  // namespace ctimport
