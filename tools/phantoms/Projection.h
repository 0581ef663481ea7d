// A quick CPU radiograph of a body part for checking its anatomy by eye: attenuation summed
// along y (the beam's direction in the default view) and mapped to grey, bone bright, soft
// tissue grey, air black. Image rows are z (head at the top), rescaled so pixels are square;
// image columns are x from the last volume column to the first, so the patient's right lies on
// the image's left, as on a radiograph.
#pragma once

#include "Vec3.h"

#include <cstdint>
#include <vector>

namespace phantom {

struct GreyImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row-major, top row first
};

// voxelIndex: 12-bit CT index (HU + 1024) of each voxel, x fastest, then y, then z.
GreyImage projectAlongY(const std::vector<std::uint16_t>& voxelIndex, int width, int height, int depth,
                        Vec3 spacingMm);

}  // namespace phantom
