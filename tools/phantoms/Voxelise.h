// Turns a layered tissue model into a CT-number volume. Voxels near a tissue boundary are
// supersampled 2 x 2 x 2, so edges blend between the two tissues instead of showing steps;
// the rest take one sample. Slices are shared out over threads.
#pragma once

#include "HuVolume.h"
#include "Tissue.h"

namespace phantom {

struct GridSpec {
    int width, height, depth;  // voxel counts along x, y, z
    Vec3 spacing;              // millimetres
};

// Centre of a voxel in model coordinates: millimetres, origin at the centre of the volume.
// Rows and slices run with the model's y and z, columns against its x (HuVolume.h).
Vec3 voxelCentre(const GridSpec& grid, int x, int y, int z);

// threads 0 means one per hardware thread.
HuVolume voxelise(const Model& model, const GridSpec& grid, unsigned threads = 0);

}  // namespace phantom
