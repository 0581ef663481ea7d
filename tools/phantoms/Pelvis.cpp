// The pelvis, AP: L5 and the sacrum with its foramina and the coccyx, both iliac wings with
// their crests, the acetabula, the pubic and ischial rami around the obturator foramina, the
// pubic symphysis, and the proximal femora (heads, necks, trochanters, shafts), inside the
// hips' fat and muscle with the bladder and some bowel gas.
#include "Anatomy.h"
#include "BodyParts.h"

#include <array>

namespace phantom {

namespace {

constexpr Vec3 kFemoralHead{-92, -5, 40};  // the patient's right; the left mirrors it
constexpr float kHeadRadius = 24;

Shape bothSides(const Shape& rightSide) { return unite(rightSide, mirrored(rightSide)); }

void addSoftTissue(Model& m) {
    const Shape hips = ellipticColumn({0, 5, 0}, 152, 100, -200, 200);
    m.add(hips, hu::kFat);
    m.add(offset(hips, -16), hu::kMuscle);
    m.add(ellipsoid({0, 0, -30}, {95, 55, 60}), hu::kSoftTissue);  // the pelvic organs and bowel
    m.add(ellipsoid({0, -38, 42}, {38, 28, 26}), 10);             // bladder
    const std::array<Vec3, 6> gas{{{-45, -30, -85}, {30, -40, -60}, {-10, -20, -40}, {55, -15, -95},
                                   {-65, -10, -55}, {15, -45, -100}}};
    for (size_t i = 0; i < gas.size(); ++i)
        m.add(ellipsoid(gas[i], {12.0f + 3.0f * static_cast<float>(i % 3), 9, 8}), hu::kAir);
}

void addSacrumAndSpine(Model& m) {
    const VertebraSpec l5{{0, 35, -92}, 25, 17, 12.5f, 42, 60, 4};
    const VertebraSpec l4{{0, 27, -128}, 24, 16.5f, 13, 40, 62, 5};
    m.addBone(vertebra(l4), 1.5f);
    m.addBone(vertebra(l5), 1.5f);
    m.add(intervertebralDisc(l4, l5), 80);
    std::vector<Shape> segments;
    for (int k = 0; k < 5; ++k) {
        const float t = static_cast<float>(k);
        const Vec3 c{0, 45 + 6.0f * t, -62 + 19.0f * t};
        segments.push_back(ellipsoid(c, {48 - 9.0f * t, 15 - 1.5f * t, 15}, rotationXYZ(-20, 0, 0)));
    }
    segments.push_back(taperedCapsule({0, 72, 22}, {0, 70, 50}, 7, 3));  // coccyx
    m.add(intervertebralDisc(l5, {{0, 45, -62}, 24, 16, 10, 0, 0, 0}), 80);
    m.addBone(smoothUnite(segments, 14), 1.5f);
    // The foramina hold nerves, not a bony lining: soft tissue painted through the bone.
    for (int k = 0; k < 4; ++k) {
        const float t = static_cast<float>(k);
        const Shape foramen = capsule({-(22 - 3 * t), 20, -53 + 19 * t}, {-(22 - 3 * t), 80, -53 + 19 * t}, 4.0f);
        m.add(bothSides(foramen), hu::kSoftTissue);
    }
}

Shape hipBone() {
    const Shape wing = ellipsoid({-90, 10, -62}, {44, 9, 44}, rotationXYZ(0, -10, -25));
    const Shape iliacBody = taperedCapsule({-66, 32, -40}, {-94, 2, 18}, 11, 18);
    const Shape crest = tube({{-40, 55, -78}, {-80, 40, -104}, {-120, 10, -100}, {-128, -22, -78}, {-118, -38, -55}},
                             7.0f, 3.0f);
    const Shape sacroiliac = ellipsoid({-50, 40, -55}, {8, 10, 24});
    const Shape acetabularBlock = ellipsoid({-96, 2, 30}, {28, 32, 34});
    const Shape superiorRamus = tube({{-80, -18, 48}, {-50, -40, 55}, {-16, -52, 60}}, 8.0f, 3.0f);
    const Shape pubicBody = ellipsoid({-14, -52, 66}, {11, 9, 17});
    const Shape inferiorRamus = tube({{-12, -48, 80}, {-35, -25, 92}, {-58, 5, 96}}, 6.5f, 3.0f);
    const Shape ischium = tube({{-92, 15, 48}, {-82, 22, 78}, {-64, 15, 100}}, 11.0f, 4.0f);
    const Shape bone = smoothUnite({wing, iliacBody, crest, sacroiliac, acetabularBlock, superiorRamus, pubicBody, inferiorRamus,
                                    ischium},
                                   7);
    return subtract(bone, sphere(kFemoralHead, kHeadRadius + 3));
}

void addFemur(Model& m) {
    const Shape head = sphere(kFemoralHead, kHeadRadius);
    const Shape neck = taperedCapsule(kFemoralHead, {-124, 2, 76}, 15, 17);
    const Shape greaterTrochanter = ellipsoid({-132, 12, 70}, {14, 18, 22});
    const Shape lesserTrochanter = ellipsoid({-110, 16, 102}, {9, 8, 9});
    const Shape intertrochanteric = taperedCapsule({-128, 8, 72}, {-124, 6, 112}, 20, 15);
    const Shape shaft = capsule({-124, 6, 100}, {-118, 6, 220}, 14);
    const Shape femur = smoothUnite({head, neck, greaterTrochanter, lesserTrochanter, intertrochanteric, shaft}, 6);
    m.addLongBone(femur, {{-118, 6, 220}, {-124, 6, 118}, 14, 15, 1.5f, 4.5f});
    m.addLongBone(mirrored(femur), {{118, 6, 220}, {124, 6, 118}, 14, 15, 1.5f, 4.5f});
}

}  // namespace

Model buildPelvis() {
    Model m;
    addSoftTissue(m);
    addSacrumAndSpine(m);
    m.addBone(bothSides(hipBone()), 1.5f);
    addFemur(m);
    return m;
}

}  // namespace phantom
