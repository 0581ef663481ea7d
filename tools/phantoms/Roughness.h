// Roughened surfaces for the limb bones. A smooth analytic surface facing the beam prints
// contour rings on a film: the voxeliser's boundary samples resolve a surface's depth in steps of
// half a voxel, and a broad surface crosses those steps in rings. Displacing the surface by a
// fraction of a voxel, in a grain of a millimetre or two, breaks the rings into a fine grain, as
// the irregular surface of real bone shows.
#pragma once

#include "Sdf.h"

namespace phantom {

// The shape with its surface moved in and out by up to amplitude millimetres.
Shape roughened(const Shape& shape, float amplitude);

}  // namespace phantom
