// How the index axes of a CT file lie in the body part. A file says, through its affine, where
// each of its index axes (i, j, k) points in the patient, in RAS coordinates (+x towards the
// patient's right, +y to the front, +z to the head). The body part counts columns towards the
// patient's right (column 0 at the left), rows towards the back and slices towards the feet
// (HuVolume.h). Each index axis becomes the body-part axis it runs along, reversed where it runs
// the other way; nothing is resampled, so an axis must run along one of the patient's.
#pragma once

#include <array>

namespace ctimport {

using Direction = std::array<double, 3>;  // RAS

struct AxisMapping {
    std::array<int, 3> axis{0, 1, 2};               // body-part axis of index axis n: 0 columns, 1 rows, 2 slices
    std::array<bool, 3> reversed{false, false, false};  // index axis n counts against that axis
};

// Throws CtImportError when an index axis has no length, points more than a few degrees away
// from every axis of the patient, or shares one with another index axis.
AxisMapping mapAxes(const std::array<Direction, 3>& indexAxes);

}  // namespace ctimport
