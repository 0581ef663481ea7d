// The lumbar spine: L1 to L5 with their discs, the lowest ribs and the tops of the iliac crests,
// inside the abdomen's fat, muscle and organs, with a little bowel gas in front.
#include "Anatomy.h"
#include "BodyParts.h"

#include <array>
#include <cmath>

namespace phantom {

namespace {

constexpr float kDisc = 80;

// From T12 (index 0) to S1 (index 6); L3 lies at the centre. The lordosis brings the middle
// vertebrae forward.
VertebraSpec lumbarLevel(int index) {
    const float offset = static_cast<float>(index - 3);
    const float z = offset * 37.0f;
    const float y = 28.0f - 7.0f * (1.0f - offset * offset / 9.0f);
    const float size = 1.0f + 0.03f * offset;
    return {{0, y, z}, 22.0f * size, 16.0f * size, 13.0f, 36.0f + 6.0f * (1.0f - std::fabs(offset) / 3.0f), 62.0f, 6.0f};
}

void addSoftTissue(Model& m) {
    const Shape abdomen = ellipticColumn({0, 0, 0}, 155, 110, -200, 200);
    m.add(abdomen, hu::kFat);
    m.add(offset(abdomen, -18), hu::kSoftTissue);
    const Shape psoas = taperedCapsule({28, 30, -90}, {52, 25, 120}, 10, 24);
    m.add(unite(psoas, mirrored(psoas)), hu::kMuscle);
    const Shape erector = ellipticColumn({30, 82, 0}, 22, 18, -200, 200);
    m.add(unite(erector, mirrored(erector)), hu::kMuscle);
    const Shape rectus = ellipticColumn({35, -95, 0}, 30, 8, -200, 200);
    m.add(unite(rectus, mirrored(rectus)), hu::kMuscle);
    const Shape kidney = ellipsoid({70, 40, -55}, {28, 22, 55}, rotationXYZ(0, 15, 0));
    m.add(unite(kidney, mirrored(kidney)), hu::kSoftTissue + 5);
}

void addBowelGas(Model& m) {
    const std::array<Vec3, 7> pockets{{{-60, -50, -70}, {45, -40, -30}, {-20, -60, 10}, {70, -30, 40},
                                       {-75, -35, 60}, {10, -55, 85}, {55, -60, -80}}};
    for (size_t i = 0; i < pockets.size(); ++i) {
        const float r = 9.0f + static_cast<float>(i % 3) * 4.0f;
        m.add(ellipsoid(pockets[i], {r * 1.4f, r, r * 0.9f}), hu::kAir);
    }
}

void addSpine(Model& m) {
    for (int i = 0; i < 7; ++i) {
        const VertebraSpec level = lumbarLevel(i);
        m.addBone(vertebra(level), 1.5f);
        if (i > 0) m.add(intervertebralDisc(lumbarLevel(i - 1), level), kDisc);
    }
}

void addRibsAndPelvis(Model& m) {
    for (int side : {-1, 1}) {
        const RibSpec twelfth{{0, 45, -112}, 105, 70, 0.35f, 130, 5.0f, side};
        m.addBone(rib(twelfth), 1.2f);
        const RibSpec eleventh{{0, 45, -135}, 125, 80, 0.45f, 140, 5.5f, side};
        m.addBone(rib(eleventh), 1.2f);
    }
    const Shape iliacWing = ellipsoid({95, 15, 150}, {48, 9, 55}, rotationXYZ(0, 0, 35));
    const Shape iliacCrest = tube({{55, 55, 105}, {100, 40, 96}, {128, 5, 100}, {122, -30, 112}}, 7.0f, 3.0f);
    const Shape ilium = smoothUnite(iliacWing, iliacCrest, 4.0f);
    m.addBone(unite(ilium, mirrored(ilium)), 2.0f);
}

}  // namespace

Model buildLumbarSpine() {
    Model m;
    addSoftTissue(m);
    addBowelGas(m);
    addSpine(m);
    addRibsAndPelvis(m);
    return m;
}

}  // namespace phantom
