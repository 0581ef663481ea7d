// The right wrist, AP, as in the anatomical position: the palm faces the source (y < 0), the
// thumb side (radius, scaphoid, trapezium) lies towards the patient's right (-x). The distal
// radius with its articular surface sloping up from the styloid to the ulnar notch and tilted
// towards the palm, Lister's tubercle behind; the ulnar head and styloid with the triangular
// fibrocartilage beyond them. The proximal carpal row (scaphoid with its waist, lunate cupping
// the capitate's head, triquetrum, and the pisiform in front of it), the distal row
// (trapezium, trapezoid, capitate, hamate with its hook reaching towards the palm), each a
// joint space from its neighbours, and the bases and proximal shafts of the five metacarpals;
// tendons, muscle, subcutaneous fat and skin. The radiocarpal joint lies at z = 0.
#include "Anatomy.h"
#include "BodyParts.h"
#include "Limb.h"
#include "Roughness.h"

#include <array>

namespace phantom {

namespace {

// Half a voxel of the wrist's grid.
constexpr float kRoughness = 0.3f;
constexpr float kCarpalShell = 0.7f;
// The cartilage between neighbouring bones: their joint spaces on the film.
constexpr float kJointSpace = 1.5f;

// Where two bones meet, the later one is carved to the earlier one's surface, a joint space
// away, so the joints are congruent: a convex pole in a concave facet.
Shape carved(const Shape& bone, const std::vector<Shape>& neighbours) {
    return subtract(bone, offset(unite(neighbours), kJointSpace));
}

Shape ulnarHead() { return ellipsoid({13, 3, -8}, {8.5f, 8.5f, 7.5f}); }

void addSoftTissue(Model& m) {
    const Shape forearm = ellipticColumn({-1, -2, 0}, 32, 19.5f, -200, 20);
    const Shape hand = ellipticColumn({0, -2, 0}, 43, 15, 30, 200);
    const Shape thenar = ellipsoid({-28, -9, 60}, {16, 13, 26}, rotationXYZ(0, -20, 0));
    const Shape hypothenar = ellipsoid({31, -7, 62}, {11, 10, 28});
    addEnvelope(m, smoothUnite({forearm, hand, thenar, hypothenar}, 12), 1.2f, 3);
    m.add(ellipsoid({-2, -11, 22}, {14, 4, 32}), hu::kTendon);   // flexor tendons in the carpal tunnel
    m.add(ellipsoid({-3, 13, 5}, {20, 2.5f, 50}), hu::kTendon);  // extensor tendons
    m.add(ellipsoid({10, 3, 2}, {8, 7, 2.5f}), hu::kCartilage);  // triangular fibrocartilage
}

// The carpal bones as rounded solids, before their joints are carved.
struct Carpus {
    Shape scaphoid, lunate, triquetrum, pisiform, capitate, hamate, trapezoid, trapezium;
};

Carpus rawCarpus() {
    // The scaphoid's long axis leans from the lunate out towards the thumb, its distal pole
    // towards the palm. The blocky bones of the distal row are boxes with well rounded edges and corners.
    const Shape hamateBody = roundedBox({13.5f, 1, 29.5f}, {6.5f, 8, 9}, 5.5f, rotationXYZ(0, -15, 0));
    return {taperedCapsule({-13.5f, 1, 10}, {-21.5f, -4, 22.5f}, 6.5f, 6),
            roundedBox({1, 1, 9.5f}, {8, 9, 7.5f}, 6.5f),
            ellipsoid({15, 3, 13.5f}, {7, 7, 7}, rotationXYZ(0, -25, 0)),
            ellipsoid({16, -8.5f, 16}, {5, 4.5f, 5.5f}),
            smoothUnite(sphere({-1, 1, 20}, 7), roundedBox({-1, 1, 31}, {7.5f, 8.5f, 9}, 6.5f), 4),
            smoothUnite(hamateBody, capsule({14, -6, 31}, {15, -13, 32}, 3), 2),
            roundedBox({-12.5f, 0, 34}, {5.5f, 6.5f, 6}, 5),
            roundedBox({-22.5f, -3, 35.5f}, {7.5f, 7, 6.5f}, 5.5f, rotationXYZ(0, 30, 0))};
}

// The convex poles keep their shape (the scaphoid's, the capitate's head); each other bone is
// carved to the raw neighbours it meets. Carving with the raw shapes keeps each bone's shape a
// shallow tree.
Carpus carvedCarpus(const Carpus& raw) {
    return {raw.scaphoid,
            carved(raw.lunate, {raw.scaphoid, raw.capitate}),
            carved(raw.triquetrum, {raw.lunate}),
            carved(raw.pisiform, {raw.triquetrum}),
            raw.capitate,
            carved(raw.hamate, {raw.capitate, raw.triquetrum}),
            carved(raw.trapezoid, {raw.capitate, raw.scaphoid}),
            carved(raw.trapezium, {raw.trapezoid, raw.scaphoid})};
}

void addRadius(Model& m, const Carpus& raw) {
    const Shape shaft = capsule({-12, 2, -150}, {-12, 1.5f, -45}, 9);
    const Shape metaphysis = taperedCapsule({-12, 1.5f, -50}, {-11, 1, -14}, 9.5f, 15);
    const Shape distal = ellipsoid({-11, 1, -6}, {17, 11, 14});
    const Shape listerTubercle = ellipsoid({-12, 11, -14}, {3, 2.5f, 8});
    // The articular surface: 22 degrees of radial inclination, 11 of palmar tilt.
    const Shape articular = halfSpace({-3, 0, 1}, {0.37f, -0.19f, 0.91f});
    const Shape bone = intersect(smoothUnite({shaft, metaphysis, distal, listerTubercle}, 5), articular);
    m.addLongBone(roughened(carved(bone, {raw.scaphoid, raw.lunate, ulnarHead()}), kRoughness),
                  {{-12, 2, -150}, {-12, 1.5f, -32}, 9, 12, 0.9f, 2.6f}, limb::kLongBone);
}

void addUlna(Model& m) {
    const Shape shaft = capsule({15, 4, -150}, {14, 4, -12}, 6.5f);
    const Shape styloid = taperedCapsule({17, 7, -8}, {18, 8, 4}, 3.2f, 1.6f);
    m.addLongBone(roughened(smoothUnite({shaft, ulnarHead(), styloid}, 3), kRoughness),
                  {{15, 4, -150}, {14, 4, -28}, 6.5f, 8, 0.8f, 1.8f}, limb::kLongBone);
}

void addCarpus(Model& m, const Carpus& c) {
    for (const Shape& bone :
         {c.scaphoid, c.lunate, c.triquetrum, c.pisiform, c.capitate, c.hamate, c.trapezoid, c.trapezium})
        m.addBone(roughened(bone, kRoughness), kCarpalShell, limb::kShortBone);
}

// The bases of the metacarpals sit in the distal row's facets; their shafts run on out of the
// field towards the heads.
void addMetacarpals(Model& m, const Carpus& raw) {
    struct Ray {
        Vec3 base, baseRadii, head;
        float radius;
    };
    const std::array<Ray, 5> rays{{
        {{-28, -8, 46}, {7, 7, 6}, {-42, -20, 85}, 5.0f},  // thumb
        {{-13, 0, 45}, {7, 7, 5.5f}, {-16, -3, 110}, 4.5f},
        {{-1, 0, 44.5f}, {7.5f, 7, 5.5f}, {0, -3, 110}, 4.5f},
        {{10.5f, 0, 44}, {6, 6.5f, 5}, {13, -3, 105}, 4.0f},
        {{19, 1, 43.5f}, {6, 6, 5}, {25, -2, 100}, 4.0f},
    }};
    const std::vector<Shape> distalRow{raw.trapezium, raw.trapezoid, raw.capitate, raw.hamate};
    for (const Ray& r : rays) {
        const Shape bone =
            carved(smoothUnite(ellipsoid(r.base, r.baseRadii), capsule(r.base, r.head, r.radius), 3), distalRow);
        m.addLongBone(roughened(bone, kRoughness),
                      {r.head, r.base + Vec3{0, 0, 8}, r.radius, r.radius + 1.5f, 0.7f, 1.3f}, limb::kLongBone);
    }
}

}  // namespace

Model buildWrist() {
    Model m;
    addSoftTissue(m);
    const Carpus raw = rawCarpus();
    addRadius(m, raw);
    addUlna(m);
    addCarpus(m, carvedCarpus(raw));
    addMetacarpals(m, raw);
    return m;
}

}  // namespace phantom
