// Model-to-volume sampling with boundary supersampling (Voxelise.h).
#include "Voxelise.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace phantom {

Vec3 voxelCentre(const GridSpec& grid, int x, int y, int z) {
    // Columns run against the model's x: column 0 holds the patient's left (+x), so the
    // engine's camera, whose screen right is column 0, shows the patient's right on the left.
    const Vec3 index{grid.width - x - 0.5f, y + 0.5f, z + 0.5f};
    const Vec3 extent{grid.width * grid.spacing.x, grid.height * grid.spacing.y, grid.depth * grid.spacing.z};
    return index * grid.spacing - extent * 0.5f;
}

namespace {

using Layers = std::vector<const Layer*>;

float supersample(const Model& model, const Layers& layers, Vec3 centre, Vec3 spacing) {
    float sum = 0;
    float ignored = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 shift{(i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 0.25f : -0.25f};
        sum += model.sample(layers, centre + shift * spacing, &ignored);
    }
    return sum / 8.0f;
}

float voxelValue(const Model& model, const Layers& layers, Vec3 centre, Vec3 spacing) {
    // A surface closer than the voxel's half-diagonal (with a little slack for estimated
    // distances) may cut through it.
    const float reach = 0.6f * length(spacing);
    float nearest = 0;
    const float value = model.sample(layers, centre, &nearest);
    return nearest < reach ? supersample(model, layers, centre, spacing) : value;
}

// One row of voxels samples only the layers near it: a body part has dozens, a row meets few.
Layers layersNearRow(const Model& model, const GridSpec& grid, int y, int z) {
    const Vec3 first = voxelCentre(grid, 0, y, z), last = voxelCentre(grid, grid.width - 1, y, z);
    return model.layersNear(Bounds{min(first, last), max(first, last)}.grown(maxComponent(grid.spacing)));
}

void voxeliseSlice(const Model& model, const GridSpec& grid, int z, HuVolume& out) {
    for (int y = 0; y < grid.height; ++y) {
        const Layers layers = layersNearRow(model, grid, y, z);
        for (int x = 0; x < grid.width; ++x) {
            const float v = voxelValue(model, layers, voxelCentre(grid, x, y, z), grid.spacing);
            out.at(x, y, z) = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
        }
    }
}

}  // namespace

HuVolume voxelise(const Model& model, const GridSpec& grid, unsigned threads) {
    HuVolume out(grid.width, grid.height, grid.depth, grid.spacing);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int> nextSlice{0};
    auto work = [&] {
        for (int z = nextSlice++; z < grid.depth; z = nextSlice++) voxeliseSlice(model, grid, z, out);
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
        work();
    }  // the pool joins here, before the volume is handed out
    return out;
}

}  // namespace phantom
