// The right knee: distal femur with its condyles and intercondylar notch, the patella in front,
// the tibial plateau with its eminence and tuberosity, the fibular head on the lateral side
// (the patient's right, -x), the infrapatellar fat pad, and the thigh's and leg's soft tissue.
// The joint line lies at z = 0.
#include "Anatomy.h"
#include "BodyParts.h"

namespace phantom {

namespace {

void addSoftTissue(Model& m) {
    const Shape limb = smoothUnite(taperedCapsule({0, 2, -160}, {0, 4, 0}, 64, 52),
                                   taperedCapsule({0, 4, 0}, {0, 10, 160}, 52, 44), 20);
    m.add(limb, hu::kFat);
    m.add(offset(limb, -7), hu::kMuscle);
    // The joint region: tendons, capsule and fluid read as soft tissue rather than muscle.
    m.add(ellipsoid({0, 0, -5}, {46, 42, 38}), hu::kSoftTissue);
    m.add(ellipsoid({0, -24, 8}, {16, 8, 12}), hu::kFat);                   // infrapatellar fat pad
    m.add(capsule({0, -38, -60}, {0, -42, -40}, 6), hu::kSoftTissue + 30);  // quadriceps tendon
    m.add(capsule({0, -36, -8}, {0, -22, 38}, 5), hu::kSoftTissue + 30);    // patellar ligament
}

void addFemur(Model& m) {
    const Shape shaft = capsule({0, 6, -200}, {0, 8, -62}, 14);
    const Shape metaphysis = taperedCapsule({0, 8, -80}, {0, 11, -28}, 15, 31);
    const Shape lateralCondyle = ellipsoid({-21, 12, -18}, {17, 27, 19});
    const Shape medialCondyle = ellipsoid({22, 12, -19}, {18, 28, 19});
    const Shape trochlea = ellipsoid({0, -10, -30}, {30, 14, 18});
    const Shape notch = ellipsoid({0, 26, -8}, {8, 18, 15});
    const Shape outer = subtract(smoothUnite({shaft, metaphysis, lateralCondyle, medialCondyle, trochlea}, 8), notch);
    m.addLongBone(outer, {{0, 6, -200}, {0, 8, -80}, 14, 15, 1.5f, 4.5f});
}

void addTibia(Model& m) {
    const Shape plateau = intersect(ellipsoid({0, 8, 24}, {38, 27, 20}), halfSpace({0, 0, 5.5f}, {0, 0, -1}));
    const Shape metaphysis = taperedCapsule({0, 9, 22}, {0, 12, 90}, 28, 15);
    const Shape shaft = capsule({0, 12, 72}, {0, 15, 200}, 14);
    const Shape eminence = unite(sphere({-5, 9, 6}, 4.5f), sphere({6, 9, 6}, 4.5f));
    const Shape tuberosity = ellipsoid({0, -14, 42}, {11, 7, 14});
    m.addLongBone(smoothUnite({plateau, metaphysis, shaft, eminence, tuberosity}, 6), {{0, 15, 200}, {0, 12, 88}, 14, 15, 1.5f, 4.0f});
}

void addFibula(Model& m) {
    const Shape shaft = capsule({-33, 21, 52}, {-30, 22, 200}, 7);
    const Shape head = ellipsoid({-34, 19, 36}, {10, 11, 13});
    m.addLongBone(smoothUnite(head, shaft, 5), {{-30, 22, 200}, {-33, 21, 60}, 7, 7, 1.2f, 1.8f});
}

}  // namespace

Model buildKnee() {
    Model m;
    addSoftTissue(m);
    addFemur(m);
    m.addBone(ellipsoid({0, -33, -28}, {21, 10, 24}, rotationXYZ(-10, 0, 0)), 1.5f);  // patella
    addTibia(m);
    addFibula(m);
    return m;
}

}  // namespace phantom
