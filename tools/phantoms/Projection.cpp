// Line integrals along y and their grey mapping (Projection.h).
#include "Projection.h"

#include <algorithm>
#include <cmath>

namespace phantom {

namespace {

// Linear attenuation per millimetre relative to water (about 0.02 / mm at diagnostic energies).
float attenuation(std::uint16_t index) {
    constexpr float kWaterPerMm = 0.02f;
    const float huValue = static_cast<float>(index) - 1024.0f;
    // Index 1024 (water) gives 0.02 per mm. Index 0 would come out slightly negative, so it is
    // held at zero and no voxel can brighten the beam.
    return std::max(0.0f, kWaterPerMm * (1.0f + huValue / 1000.0f));
}

std::vector<float> lineIntegrals(const std::vector<std::uint16_t>& index, int w, int h, int d, float stepMm) {
    std::vector<float> sums(static_cast<size_t>(w) * d, 0.0f);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y) {
            const std::uint16_t* row = &index[(static_cast<size_t>(z) * h + y) * w];
            float* out = &sums[static_cast<size_t>(z) * w];
            for (int x = 0; x < w; ++x) out[x] += attenuation(row[x]) * stepMm;
        }
    return sums;
}

// The 99.5th percentile, so a few very dense rays (teeth, metal) do not grey out the rest.
float brightLevel(std::vector<float> sums) {
    if (sums.empty()) return 1.0f;
    // With 1000 rays this picks position 995; the division rounds down, so the position stays
    // below the size.
    const size_t at = sums.size() * 995 / 1000;
    // This reorders the values, which is why sums is taken by copy: the caller still needs its own
    // in grid order.
    std::nth_element(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(at), sums.end());
    // The floor keeps the later division valid when every ray crosses only air.
    return std::max(sums[at], 1e-3f);
}

}  // namespace

GreyImage projectAlongY(const std::vector<std::uint16_t>& voxelIndex, int width, int height, int depth,
                        Vec3 spacingMm) {
    const std::vector<float> sums = lineIntegrals(voxelIndex, width, height, depth, spacingMm.y);
    const float bright = brightLevel(sums);
    GreyImage image;
    image.width = width;
    // 100 slices of 1.5 mm over columns of 0.75 mm become 200 rows.
    image.height = std::max(1, static_cast<int>(std::lround(depth * spacingMm.z / spacingMm.x)));
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int row = 0; row < image.height; ++row) {
        // Samples at the row's centre: of those 200 rows, row 0 reads slice 0 and row 199 reads
        // slice 99.
        const int z = std::min(depth - 1, static_cast<int>((row + 0.5f) * depth / image.height));
        for (int x = 0; x < width; ++x) {
            const float t = std::clamp(sums[static_cast<size_t>(z) * width + x] / bright, 0.0f, 1.0f);
            // Squaring darkens the middle greys: half the bright level prints as 64, not 128.
            image.pixels[static_cast<size_t>(row) * width + (width - 1 - x)] =
                static_cast<std::uint8_t>(std::lround(255.0f * std::pow(t, 2.0f)));
        }
    }
    return image;
}

}  // namespace phantom
