// The right wrist as a PA view sees it: the back of the hand faces the source (y < 0), the
// thumb side (radius, scaphoid, trapezium) lies towards -x. From the top: distal radius with
// its styloid and the ulna's head and styloid, the proximal carpal row (scaphoid, lunate,
// triquetrum, pisiform), the distal row (trapezium, trapezoid, capitate, hamate with its hook)
// and the bases of the five metacarpals, in the forearm's and hand's soft tissue.
#include "Anatomy.h"
#include "BodyParts.h"

#include <array>

namespace phantom {

namespace {

constexpr float kCarpalShell = 0.8f;

void addSoftTissue(Model& m) {
    const Shape forearm = roundedBox({0, 2, -40}, {33, 21, 52}, 19);
    const Shape hand = roundedBox({0, 2, 46}, {45, 16, 40}, 15);
    const Shape thenar = ellipsoid({-30, 6, 45}, {14, 13, 24}, rotationXYZ(0, 20, 0));
    const Shape limb = smoothUnite({forearm, hand, thenar}, 14);
    m.add(limb, hu::kFat);
    m.add(offset(limb, -4), hu::kMuscle);
    m.add(ellipsoid({0, -4, 18}, {30, 10, 22}), hu::kSoftTissue);  // tendons over the carpus
}

void addForearm(Model& m) {
    const Shape radiusShaft = capsule({-11, 0, -110}, {-11, 0, -40}, 8.5f);
    const Shape radiusDistal = smoothUnite({taperedCapsule({-11, 0, -46}, {-10, 0, -14}, 9, 14),
                                            ellipsoid({-9, 0, -11}, {16, 10, 8}),
                                            taperedCapsule({-19, 0, -14}, {-24, 0, -3}, 6, 2.5f)},
                                           5);
    m.addLongBone(smoothUnite(radiusShaft, radiusDistal, 4), {{-11, 0, -110}, {-11, 0, -46}, 8.5f, 9, 1.0f, 2.5f});
    const Shape ulnaShaft = capsule({15, 3, -110}, {15, 3, -30}, 6.5f);
    const Shape ulnaDistal = smoothUnite({ellipsoid({14, 3, -17}, {8, 8, 7}),
                                          taperedCapsule({18, 4, -16}, {20, 4, -7}, 3, 1.8f)},
                                         3);
    m.addLongBone(smoothUnite(ulnaShaft, ulnaDistal, 4), {{15, 3, -110}, {15, 3, -32}, 6.5f, 7, 0.9f, 2.0f});
    m.add(ellipsoid({8, 2, -5}, {8, 7, 2.5f}), hu::kCartilage);  // triangular fibrocartilage
}

struct Carpal {
    Vec3 centre, radii;
    Rotation rotation;
};

void addCarpus(Model& m) {
    const std::array<Carpal, 9> bones{{
        {{-15, 1, 8}, {7, 7, 12}, rotationXYZ(0, 35, 0)},          // scaphoid
        {{-1.5f, 0, 6}, {7, 8, 6.5f}, {}},                        // lunate
        {{11, 2, 10}, {6.5f, 6, 6.5f}, rotationXYZ(0, -25, 0)},   // triquetrum
        {{12, 12, 10}, {5, 4.5f, 5}, {}},                         // pisiform, on the palm's side
        {{-21, 1, 25}, {7.5f, 7, 7}, rotationXYZ(0, 20, 0)},      // trapezium
        {{-10.5f, 0, 26}, {5, 6.5f, 6.5f}, {}},                   // trapezoid
        {{1, 0, 23}, {6, 8, 11}, {}},                             // capitate
        {{12, 1, 22.5f}, {6.5f, 7, 9.5f}, rotationXYZ(0, -12, 0)}, // hamate
        {{13, 10, 24}, {2.5f, 3.5f, 4}, {}},                      // hook of the hamate
    }};
    for (const Carpal& bone : bones) m.addBone(ellipsoid(bone.centre, bone.radii, bone.rotation), kCarpalShell);
}

void addMetacarpals(Model& m) {
    struct Ray {
        Vec3 base, towardHead;
        float radius;
    };
    const std::array<Ray, 5> rays{{
        {{-24, -1, 33}, {-36, -6, 75}, 5.0f},  // thumb
        {{-11, 0, 34}, {-14, -2, 90}, 4.5f},
        {{0, 0, 35}, {0, -2, 90}, 4.5f},
        {{10, 0, 35}, {12, -2, 90}, 4.0f},
        {{19, 1, 34}, {24, -1, 90}, 4.0f},
    }};
    for (const Ray& r : rays) {
        const Shape base = ellipsoid(r.base + Vec3{0, 0, 3}, {r.radius + 1.0f, r.radius + 1.0f, 4});
        const Shape shaft = capsule(r.base + Vec3{0, 0, 4}, r.towardHead, r.radius - 1.0f);
        m.addLongBone(smoothUnite(base, shaft, 3), {r.towardHead, r.base + Vec3{0, 0, 10}, r.radius - 1.0f,
                                                    r.radius, 0.8f, 1.4f});
    }
}

}  // namespace

Model buildWrist() {
    Model m;
    addSoftTissue(m);
    addForearm(m);
    addCarpus(m);
    addMetacarpals(m);
    return m;
}

}  // namespace phantom
