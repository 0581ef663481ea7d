// The layered tissue model (Tissue.h): the topmost layer containing a point decides its CT number.
#include "Tissue.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace phantom {

namespace {

std::uint32_t hash(std::int32_t x, std::int32_t y, std::int32_t z) {
    // The casts to unsigned make negative coordinates and overflowing products wrap in a defined
    // way, so a lattice point gets the same value on each run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float latticeValue(std::int32_t x, std::int32_t y, std::int32_t z) {
    // The low 16 bits map 0 to -1 and 65535 to 1.
    return static_cast<float>(hash(x, y, z) & 0xffffu) / 32767.5f - 1.0f;
}

// Its slope is zero at t = 0 and t = 1, so the noise shows no creases where lattice cells meet.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Trilinearly blended lattice noise.
float valueNoise(Vec3 p) {
    // Rounding down, not towards zero, keeps the fractions in 0..1 for negative coordinates: -0.3
    // lies in cell -1 at 0.7.
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy), iz = static_cast<std::int32_t>(fz);
    const float tx = smooth(p.x - fx), ty = smooth(p.y - fy), tz = smooth(p.z - fz);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    auto edge = [&](int dy, int dz) {
        return lerp(latticeValue(ix, iy + dy, iz + dz), latticeValue(ix + 1, iy + dy, iz + dz), tx);
    };
    return lerp(lerp(edge(0, 0), edge(1, 0), ty), lerp(edge(0, 1), edge(1, 1), ty), tz);
}

}  // namespace

float trabecularTexture(Vec3 p) {
    constexpr float kGrain = 1.0f / 2.5f;
    // The weights sum to 1, so n stays in -1..1; the gain of 1.4 below then saturates the
    // extremes, which the clamp cuts off.
    const float n = 0.65f * valueNoise(p * kGrain) + 0.35f * valueNoise(p * (2.1f * kGrain) + Vec3{17, 5, 11});
    return std::clamp(n * 1.4f, -1.0f, 1.0f);
}

void Model::addBone(const Shape& shape, float shellThickness, const BoneTissue& tissue) {
    add(shape, tissue.cortical);
    // Added second, so it covers the cortical layer everywhere except the outer shell.
    add(offset(shape, -shellThickness), tissue.cancellous, tissue.texture);
}

void Model::addLongBone(const Shape& outer, const LongBone& b, const BoneTissue& tissue) {
    addBone(outer, b.shellThickness, tissue);
    // The thick wall is what lies outside a core that follows the marrow canal along the shaft
    // and then widens past the bone's surface, so the wall thins to nothing towards the end.
    constexpr float kFadeLength = 30.0f;
    constexpr float kBeyondEnd = 15.0f;
    const Vec3 axis = b.end - b.start;
    const Vec3 towardsJoint = axis * (1.0f / length(axis));
    // The fade starts 30 mm before the end, or at the start of a shorter shaft. The two ends must
    // differ, since the axis length is a divisor.
    const Vec3 fadeStart = b.start + axis * std::max(0.0f, 1.0f - kFadeLength / length(axis));
    const Vec3 past = b.end + towardsJoint * kBeyondEnd;
    // For a shaft of 11.5 with a shell of 1 and a wall of 3, the canal radius is 7.5.
    const float canal = b.shaftRadius - b.shellThickness - b.wallThickness;
    const Shape core = unite({capsule(b.start, fadeStart, canal),
                              taperedCapsule(fadeStart, past, canal, b.metaphysisRadius + 4.0f),
                              halfSpace(past, towardsJoint * -1.0f)});
    add(subtract(offset(outer, -b.shellThickness), core), tissue.cortical);
    // The canal narrows into the metaphysis, where trabecular bone takes over.
    add(smoothUnite(capsule(b.start, fadeStart, canal), taperedCapsule(fadeStart, b.end, canal, 0.4f * canal), 4.0f),
        tissue.marrow);
}

// The pointers refer into m_layers, so adding a layer afterwards can invalidate them.
std::vector<const Layer*> Model::layersNear(const Bounds& region) const {
    std::vector<const Layer*> near;
    const Bounds reach = region.grown(Shape::kCullMargin);
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer)
        if (layer->shape.bounds().overlaps(reach)) near.push_back(&*layer);
    return near;
}

float Model::sample(const std::vector<const Layer*>& layers, Vec3 p, float* nearestSurface) const {
    float nearest = std::numeric_limits<float>::max();
    for (const Layer* layer : layers) {
        const float d = layer->shape.distance(p);
        // Surfaces of layers above the covering one count too, as crossing them would change the
        // result; those beneath it are hidden and never reached.
        nearest = std::min(nearest, std::fabs(d));
        if (d < 0) {
            *nearestSurface = nearest;
            return layer->texture > 0 ? layer->hu + layer->texture * trabecularTexture(p) : layer->hu;
        }
    }
    *nearestSurface = nearest;
    return m_background;
}

}  // namespace phantom
