// The cervical spine, AP: the skull base with the occipital condyles and mastoid processes,
// the mandible and teeth in front of C1 and C2, the atlas and the axis with its dens, C3 to
// C7 and the first thoracic vertebrae with their discs, the first ribs, the clavicles and the
// lung apices, inside the neck's soft tissue with the air of the pharynx and trachea.
#include "Anatomy.h"
#include "BodyParts.h"

#include <cmath>

namespace phantom {

namespace {

constexpr Vec3 kJawJoints{0, 8, -80};

// C2 (index 0) to T2 (index 7); the lordosis brings the middle of the neck forward.
VertebraSpec cervicalLevel(int index) {
    const float t = static_cast<float>(index);
    const float lordosis = -6.0f * std::sin(3.14159f * t / 7.0f);
    const bool thoracic = index >= 6;
    const float grow = 0.35f * t;
    return {{0, 4 + lordosis, -40 + 17.5f * t}, 10.5f + grow, 7.5f + 0.2f * t, 6.5f + 0.15f * t,
            thoracic ? 30.0f : 24.0f + t, 30.0f + 2.5f * t + (index == 5 ? 8.0f : 0.0f), 8.0f};
}

void addSoftTissue(Model& m) {
    const Shape neck = ellipticColumn({0, 2, 0}, 58, 56, -300, 300);
    const Shape head = ellipsoid({0, -10, -115}, {78, 92, 70});
    const Shape shoulders = ellipsoid({0, 8, 200}, {175, 95, 140});
    const Shape body = smoothUnite({neck, head, shoulders}, 35);
    m.add(body, hu::kFat);
    m.add(offset(body, -8), hu::kMuscle);
    m.add(ellipsoid({0, -40, -55}, {30, 30, 25}), hu::kSoftTissue);  // tongue and floor of the mouth
    m.add(ellipsoid({0, -38, 12}, {22, 10, 14}), hu::kSoftTissue + 30); // thyroid cartilage and gland
    const Shape airway = smoothUnite({capsule({0, -16, -95}, {0, -18, -20}, 8.5f), capsule({0, -18, -20}, {0, -26, 10}, 7.5f),
                                      capsule({0, -26, 10}, {0, -18, 140}, 8.0f)},
                                     4);
    m.add(airway, hu::kAir);
    const Shape lungApex = ellipsoid({48, 14, 158}, {40, 48, 100});
    m.add(unite(lungApex, mirrored(lungApex)), hu::kLung);
}

void addSkullBase(Model& m) {
    // The bottom of the cranial bowl and the floor of the posterior fossa, pierced by the
    // foramen magnum.
    const Shape vault = ellipsoid({0, 12, -150}, {72, 92, 78});
    const Shape bowl = subtract(vault, offset(vault, -6));
    const Shape floor = ellipsoid({0, 22, -92}, {50, 40, 5}, rotationXYZ(15, 0, 0));
    const Shape occiput = subtract(unite(bowl, floor), capsule({0, 16, -140}, {0, 16, -40}, 15));
    const Shape condyle = ellipsoid({13, 4, -71}, {6, 9, 4});
    const Shape mastoid = ellipsoid({46, 18, -78}, {9, 11, 15});
    const Shape petrous = taperedCapsule({52, 20, -96}, {18, 4, -100}, 9, 5);
    const Shape oneSide = unite({condyle, mastoid, petrous});
    m.addBone(smoothUnite(occiput, unite(oneSide, mirrored(oneSide)), 5), 2.0f);
}

void addSpine(Model& m) {
    m.addBone(atlas({0, 4, -59}), 1.2f);
    m.addBone(axisVertebra(cervicalLevel(0)), 1.2f);
    for (int i = 1; i < 8; ++i) {
        m.addBone(vertebra(cervicalLevel(i)), 1.2f);
        m.add(intervertebralDisc(cervicalLevel(i - 1), cervicalLevel(i)), 80);
    }
}

void addShoulderGirdle(Model& m) {
    for (int side : {-1, 1}) {
        const RibSpec first{{0, 24, 73}, 58, 46, 0.82f, 35, 5.0f, side};
        m.addBone(rib(first), 1.2f);
        const RibSpec second{{0, 28, 91}, 80, 62, 0.80f, 50, 5.0f, side};
        m.addBone(rib(second), 1.2f);
    }
    const Shape clavicle = tube({{10, -52, 84}, {40, -58, 88}, {70, -48, 94}, {100, -30, 98}}, 7.0f, 4);
    m.addBone(unite(clavicle, mirrored(clavicle)), 1.6f);
}

}  // namespace

Model buildCervicalSpine() {
    Model m;
    addSoftTissue(m);
    addSkullBase(m);
    m.addBone(mandible(kJawJoints), 2.0f);
    addTeeth(m, kJawJoints);
    addSpine(m);
    addShoulderGirdle(m);
    return m;
}

}  // namespace phantom
