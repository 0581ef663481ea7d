// The right shoulder, AP: the humeral head, tubercles and shaft, the glenoid on the scapula's
// neck, the scapular body with its spine, acromion and coracoid, the clavicle, the upper
// ribs with their cartilages and the thoracic spine at the field's medial edge (x = +110 is
// the midline), and the right lung inside the chest wall.
#include "Anatomy.h"
#include "BodyParts.h"

#include <cmath>

namespace phantom {

namespace {

constexpr float kMidline = 110;
constexpr Vec3 kHumeralHead{-72, 2, -58};

void addSoftTissue(Model& m) {
    const Shape trunk = ellipticColumn({kMidline, 0, 0}, 165, 100, -105, 300);
    const Shape neck = ellipticColumn({kMidline, 10, 0}, 62, 58, -300, -40);
    const Shape deltoid = ellipsoid(kHumeralHead + Vec3{-8, 0, 10}, {46, 52, 60});
    const Shape arm = taperedCapsule(kHumeralHead + Vec3{-6, 0, 20}, {-92, 8, 260}, 46, 40);
    const Shape body = smoothUnite({trunk, neck, deltoid, arm}, 30);
    m.add(body, hu::kFat);
    m.add(offset(body, -10), hu::kMuscle);
    m.add(ellipsoid({kMidline, -10, 140}, {60, 60, 90}), hu::kSoftTissue);  // mediastinum and heart
}

void addLung(Model& m) {
    const Shape lung = smoothUnite(ellipsoid({30, 5, 110}, {62, 70, 165}), ellipsoid({45, 5, -35}, {30, 32, 42}), 25);
    m.add(lung, hu::kLung);
}

void addRibs(Model& m) {
    struct Level {
        float z, scale, reach, drop;
    };
    const Level levels[] = {{-78, 0.45f, 0.86f, 40}, {-55, 0.66f, 0.82f, 70}, {-30, 0.80f, 0.80f, 90},
                            {-6, 0.88f, 0.78f, 100}, {18, 0.93f, 0.77f, 105}, {42, 0.97f, 0.76f, 110},
                            {66, 1.0f, 0.75f, 115},  {90, 1.0f, 0.74f, 118}, {114, 0.99f, 0.73f, 120}};
    for (const Level& l : levels) {
        const RibSpec spec{{kMidline, 62, l.z}, 150 * l.scale, 92 * l.scale + 10, l.reach, l.drop, 5.5f, -1};
        m.addBone(rib(spec), 1.3f);
        m.add(costalCartilage(spec, 5.0f), hu::kCartilage + 100);
    }
}

void addSpine(Model& m) {
    for (int i = 0; i < 11; ++i) {
        const float z = -118 + 25.0f * static_cast<float>(i);
        const VertebraSpec t{{kMidline, 45, z}, 14 + 0.4f * i, 12 + 0.4f * i, 9.5f, 30, 48, 14};
        m.addBone(vertebra(t), 1.3f);
    }
}

void addHumerus(Model& m) {
    const Shape head = sphere(kHumeralHead, 24);
    const Shape greaterTubercle = ellipsoid(kHumeralHead + Vec3{-20, -4, -2}, {12, 13, 15});
    const Shape lesserTubercle = ellipsoid(kHumeralHead + Vec3{-8, -20, 6}, {8, 7, 9});
    const Shape neck = taperedCapsule(kHumeralHead + Vec3{-6, 0, 8}, {-82, 4, -5}, 22, 14);
    const Shape shaft = capsule({-82, 4, -10}, {-90, 6, 260}, 12);
    m.addLongBone(smoothUnite({head, greaterTubercle, lesserTubercle, neck, shaft}, 6),
                  {{-90, 6, 260}, {-83, 4, 5}, 12, 13, 1.5f, 4.0f});
}

void addScapula(Model& m) {
    const Vec3 glenoid{-41, 4, -58};
    const Shape glenoidRim = ellipsoid(glenoid, {6, 15, 20});
    const Shape neck = taperedCapsule(glenoid + Vec3{6, 6, 0}, glenoid + Vec3{24, 16, 6}, 13, 9);
    const Shape body = ellipsoid({18, 52, 12}, {50, 3.5f, 88}, rotationXYZ(0, 8, 38));
    const Shape lateralBorder = tube({glenoid + Vec3{10, 10, 14}, {-6, 38, 40}, {30, 64, 98}}, 4.5f, 3);
    const Shape medialBorder = tube({{58, 82, -68}, {66, 86, 10}, {34, 68, 98}}, 3.5f, 3);
    const Shape superiorBorder = tube({glenoid + Vec3{16, 12, -16}, {20, 50, -70}, {58, 82, -68}}, 3.0f, 3);
    const Shape spine = tube({{62, 84, -45}, {20, 72, -60}, {-30, 45, -78}, {-52, 22, -86}}, 5.5f, 3);
    const Shape acromion = ellipsoid({-62, 8, -90}, {20, 14, 5.5f}, rotationXYZ(0, -12, 20));
    const Shape coracoid = tube({glenoid + Vec3{8, 0, -18}, {-30, -22, -80}, {-42, -34, -72}}, 5.0f, 3);
    m.addBone(smoothUnite({glenoidRim, neck, body, lateralBorder, medialBorder, superiorBorder, spine, acromion, coracoid},
                          5),
              1.2f);
    m.add(ellipsoid(glenoid + Vec3{-5, 0, 0}, {2.0f, 13, 18}), hu::kCartilage);
}

void addClavicle(Model& m) {
    const Shape clavicle = tube({{kMidline - 12, -72, -72}, {60, -78, -80}, {20, -66, -86}, {-20, -40, -90}, {-50, -10, -92}},
                                7.0f, 4);
    m.addBone(clavicle, 1.6f);
}

}  // namespace

Model buildShoulder() {
    Model m;
    addSoftTissue(m);
    addLung(m);
    addRibs(m);
    addSpine(m);
    addScapula(m);
    addHumerus(m);
    addClavicle(m);
    return m;
}

}  // namespace phantom
