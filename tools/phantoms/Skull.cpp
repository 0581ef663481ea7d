// The skull, AP: the cranial vault (outer and inner tables around the diploe) with the brain,
// the skull base with the petrous ridges and mastoids, the orbits with their rims and eyes,
// the frontal, ethmoid, sphenoid and maxillary sinuses and the nasal cavity (air), the maxilla,
// the zygomas and their arches, the mandible and both rows of teeth, and the scalp and face.
// The field is used by the phantom only when the real head CT is not at hand.
#include "Anatomy.h"
#include "BodyParts.h"

namespace phantom {

namespace {

constexpr Vec3 kVaultCentre{0, 10, -38};
constexpr Vec3 kVaultRadii{71, 92, 80};
constexpr float kVaultThickness = 7;
constexpr Vec3 kJawJoints{0, 10, 8};
constexpr Vec3 kOrbit{-33, -62, -4};  // the right orbit; the left mirrors it

Shape bothSides(const Shape& rightSide) { return unite(rightSide, mirrored(rightSide)); }

Shape vaultOuter() { return ellipsoid(kVaultCentre, kVaultRadii); }
Shape vaultInner() { return offset(vaultOuter(), -kVaultThickness); }
// The vault stops at the skull base, which slopes from the orbits' roofs down to the occiput.
Shape aboveBase() { return halfSpace({0, 0, 12}, {0, -0.34f, 0.94f}); }

void addSoftTissue(Model& m) {
    const Shape scalp = offset(vaultOuter(), 6);
    const Shape face = ellipsoid({0, -52, 38}, {62, 42, 62});
    const Shape neck = ellipticColumn({0, 28, 0}, 55, 55, 40, 300);
    const Shape head = smoothUnite({scalp, face, neck}, 25);
    m.add(head, hu::kSoftTissue);
    m.add(intersect(vaultInner(), aboveBase()), hu::kBrain);
    m.add(capsule({0, 5, 25}, {0, 15, 140}, 9), hu::kAir);        // pharynx
    m.add(ellipsoid({0, -45, 62}, {22, 20, 6}), hu::kAir);        // mouth, between the teeth
}

void addCranium(Model& m) {
    const Shape vault = intersect(subtract(vaultOuter(), vaultInner()), aboveBase());
    const Shape base = ellipsoid({0, 12, 14}, {60, 72, 8}, rotationXYZ(20, 0, 0));
    const Shape foramenMagnum = capsule({0, 40, -20}, {0, 40, 40}, 16);
    const Shape frontalThickening = ellipsoid({0, -74, -22}, {32, 12, 18});
    m.addBone(subtract(smoothUnite({vault, base, frontalThickening}, 6), foramenMagnum), 2.0f);
    const Shape petrous = taperedCapsule({-55, 25, 8}, {-18, 8, 0}, 9, 5);
    m.add(bothSides(petrous), hu::kDenseCortical);
    m.addBone(bothSides(ellipsoid({-52, 32, 22}, {8, 11, 14})), 1.5f);  // mastoid processes
}

void addFace(Model& m) {
    const Shape orbitalWall = offset(ellipsoid(kOrbit + Vec3{0, 14, 0}, {19, 26, 17}, rotationXYZ(0, 0, -18)), 2.5f);
    const Shape rim = torus(kOrbit + Vec3{0, -8, 0}, 18, 3.5f, rotationXYZ(90, 0, 0));
    const Shape zygoma = ellipsoid({-50, -52, 16}, {10, 16, 12});
    const Shape arch = capsule({-54, -44, 16}, {-62, 8, 12}, 4);
    const Shape maxilla = ellipsoid({0, -56, 36}, {40, 26, 24});
    const Shape nasal = taperedCapsule({0, -80, -6}, {0, -88, 18}, 5, 3);
    const Shape palate = roundedBox({0, -50, 49}, {26, 24, 3}, 2);
    m.addBone(smoothUnite({bothSides(orbitalWall), bothSides(rim), bothSides(zygoma), bothSides(arch), maxilla, nasal,
                           palate},
                          4),
              1.5f);
}

void addCavities(Model& m) {
    const Shape orbit = ellipsoid(kOrbit + Vec3{0, 14, 0}, {19, 26, 17}, rotationXYZ(0, 0, -18));
    m.add(bothSides(orbit), hu::kFat);
    m.add(bothSides(sphere(kOrbit + Vec3{0, -2, 0}, 12)), 15);  // eyes
    m.add(bothSides(ellipsoid({-22, -56, 30}, {14, 17, 16})), hu::kAir);  // maxillary sinuses
    m.add(roundedBox({0, -56, 26}, {9, 26, 20}, 4), hu::kAir);             // nasal cavity
    m.add(roundedBox({0, -52, -4}, {9, 18, 10}, 3), -600);                 // ethmoid cells
    m.add(bothSides(ellipsoid({-8, -77, -24}, {9, 5, 9})), hu::kAir);      // frontal sinuses
    m.add(ellipsoid({0, -18, 6}, {12, 9, 8}), hu::kAir);                   // sphenoid sinus
}

}  // namespace

Model buildSkull() {
    Model m;
    addSoftTissue(m);
    addCranium(m);
    addFace(m);
    addCavities(m);
    m.addBone(mandible(kJawJoints), 2.0f);
    addTeeth(m, kJawJoints);
    m.addBone(atlas({0, 38, 40}), 1.2f);
    m.addBone(axisVertebra({{0, 38, 60}, 10.5f, 8, 7, 24, 32, 8}), 1.2f);
    return m;
}

}  // namespace phantom
