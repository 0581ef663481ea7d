// A body part as CT numbers on a voxel grid, and how it becomes the engine's files: the 16-bit
// luminance encoding of the .dds voxels and the nine numbers of the .dat text.
// Layout (the engine's convention): x (columns) across the patient, column 0 at the patient's
// left, so that the film, seen as if facing the patient, shows the patient's right on its left
// in the default anterior view; y (rows) from the side facing the source to the side facing the
// detector, row 0 at the front; z (slices) from head to foot.
#pragma once

#include "Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace phantom {

struct HuVolume {
    int width = 0, height = 0, depth = 0;  // voxel counts along x, y, z
    Vec3 spacing;                          // voxel size in millimetres
    std::vector<std::int16_t> hu;          // x fastest, then y, then z

    HuVolume() = default;
    HuVolume(int w, int h, int d, Vec3 spacingMm)
        : width(w), height(h), depth(d), spacing(spacingMm), hu(static_cast<size_t>(w) * h * d, 0) {}

    size_t index(int x, int y, int z) const { return (static_cast<size_t>(z) * height + y) * width + x; }
    std::int16_t& at(int x, int y, int z) { return hu[index(x, y, z)]; }
    std::int16_t at(int x, int y, int z) const { return hu[index(x, y, z)]; }
};

// The stored 16-bit value of a CT number: (HU + 1024) clamped to the 12-bit scale 0..4095,
// times 16, so the engine's ">> 4" reads the index back.
std::uint16_t encodeHu(int huValue);

// The volume's voxels as little-endian L16 bytes, in the volume's own order.
std::vector<std::uint8_t> encodeVoxels(const HuVolume& volume);

// "extent x y z  size x y z  offset x y z" in metres: extent = size = count x spacing, offset 0.
// Written without the C locale, so a decimal comma never creeps in.
std::string formatDat(const HuVolume& volume);

}  // namespace phantom
