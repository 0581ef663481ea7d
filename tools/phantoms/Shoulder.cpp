// The right shoulder, AP, centred on the glenohumeral joint. The humerus: its head, the
// anatomical and surgical necks, the greater and lesser tuberosities, the proximal shaft. The
// scapula in its plane, turned 35 degrees from the coronal plane: the glenoid facing the head,
// the neck, the thin body between its thick lateral border and the medial border, the spine
// rising to the acromion above the head, the coracoid reaching forward under the clavicle. The
// lateral two thirds of the clavicle, meeting the acromion at the acromioclavicular joint. The
// upper ribs with their costal cartilages round the right lung, whose apex rises above the
// clavicle. Muscle (the deltoid capping the joint), the axilla's fat, subcutaneous fat and skin.
// The lateral side is -x; the midline lies beyond the field at x = +150.
#include "Anatomy.h"
#include "BodyParts.h"
#include "Limb.h"
#include "Roughness.h"

#include <array>

namespace phantom {

namespace {

constexpr float kMidline = 150;
constexpr Vec3 kHumeralHead{-20, 2, -15};
constexpr float kHeadRadius = 23.5f;
constexpr float kJointSpace = 4;  // the head's and the glenoid's cartilage
// Half a voxel of the shoulder's grid.
constexpr float kRoughness = 0.5f;

// The scapula's plane runs from the glenoid medially and backwards at this angle to the coronal
// plane; the glenoid faces the opposite way, forwards and out, across the joint space.
constexpr float kScapularAngle = 35;

Rotation scapularPlane() { return rotationXYZ(0, 0, kScapularAngle); }

// The plane's axes in the patient's frame: along the body towards the medial border, and behind.
Vec3 alongScapula() {
    const Rotation r = scapularPlane();
    return {r.r0.x, r.r1.x, r.r2.x};
}

Vec3 behindScapula() {
    const Rotation r = scapularPlane();
    return {r.r0.y, r.r1.y, r.r2.y};
}

// The centre of the glenoid's joint surface.
Vec3 glenoid() { return kHumeralHead + alongScapula() * (kHeadRadius + kJointSpace); }

// A point of the scapula: u millimetres along its body from the glenoid towards the medial
// border, v behind its plane, at height z.
Vec3 scapular(float u, float v, float z) {
    const Vec3 g = glenoid();
    return Vec3{g.x, g.y, z} + alongScapula() * u + behindScapula() * v;
}

void addSoftTissue(Model& m) {
    const Shape trunk = ellipticColumn({kMidline, 0, 0}, 168, 104, -62, 400);
    const Shape neck = ellipticColumn({kMidline, 12, 0}, 62, 58, -300, -40);
    const Shape trapezius = ellipsoid({kMidline - 60, 30, -62}, {95, 55, 38});
    const Shape deltoid = ellipsoid(kHumeralHead + Vec3{-10, 0, 6}, {46, 50, 62});
    const Shape arm = taperedCapsule(kHumeralHead + Vec3{-10, 2, 30}, {-42, 10, 260}, 46, 40);
    addEnvelope(m, smoothUnite({trunk, neck, trapezius, deltoid, arm}, 30), 1.5f, 9);
    m.add(ellipsoid({-2, 8, 62}, {24, 36, 42}), hu::kFat);  // the axilla
}

void addLung(Model& m) {
    const Shape lung = smoothUnite(ellipsoid({kMidline - 75, 2, 80}, {68, 80, 160}),
                                   ellipsoid({kMidline - 60, 10, -62}, {34, 36, 34}), 30);
    m.add(lung, hu::kLung);
}

void addRibs(Model& m) {
    struct Level {
        float z, halfWidth, halfDepth, drop;
    };
    const std::array<Level, 8> levels{{{-100, 55, 45, 30},
                                       {-78, 85, 62, 55},
                                       {-55, 105, 75, 75},
                                       {-32, 118, 84, 90},
                                       {-8, 126, 91, 100},
                                       {16, 130, 95, 105},
                                       {40, 132, 97, 110},
                                       {64, 132, 97, 112}}};
    for (const Level& l : levels) {
        const RibSpec spec{{kMidline, 0, l.z}, l.halfWidth, l.halfDepth, 0.74f, l.drop, 4, -1};
        m.add(costalCartilage(spec, 3.5f), hu::kCartilage + 60);
        m.addBone(roughened(rib(spec), kRoughness), 0.9f, limb::kLongBone);
    }
}

void addScapula(Model& m) {
    const Shape glenoidRim = subtract(ellipsoid(glenoid() + alongScapula() * 5, {6, 13, 18}, scapularPlane()),
                                      sphere(kHumeralHead, kHeadRadius + kJointSpace));
    const Shape neck = taperedCapsule(glenoid() + alongScapula() * 8, scapular(24, 0, -10), 12, 8);
    const Shape body = ellipsoid(scapular(58, 0, 25), {50, 1.8f, 85}, scapularPlane());
    const Shape lateralBorder = tube({scapular(10, 1, 8), scapular(40, 1, 62), scapular(76, 1, 118)}, 4.5f, 3);
    const Shape medialBorder = tube({scapular(96, 1, -60), scapular(108, 1, 10), scapular(78, 1, 118)}, 3, 3);
    const Shape superiorBorder = tube({scapular(14, 0, -38), scapular(50, 0, -52), scapular(96, 1, -60)}, 2.5f, 3);
    // The spine rises across the back of the scapula and sweeps round the top of the head into
    // the acromion, a flat blade whose front end meets the clavicle.
    const Shape spine = tube(
        {scapular(104, 4, -32), scapular(60, 10, -38), scapular(24, 18, -46), {-10, 34, -53}, {-28, 20, -56}}, 4.5f, 3);
    const Shape acromion = ellipsoid({-24, 6, -56}, {17, 13, 5.5f}, rotationXYZ(-30, 0, -53));
    const Shape coracoid = tube({scapular(12, -4, -36), {12, -8, -46}, {4, -24, -46}, {-6, -32, -40}}, 5, 3);
    m.addBone(roughened(smoothUnite({glenoidRim, neck, body, lateralBorder, medialBorder, superiorBorder, spine,
                                     acromion, coracoid},
                                    4),
                        kRoughness),
              0.9f, limb::kShortBone);
}

void addHumerus(Model& m) {
    const Shape head = sphere(kHumeralHead, kHeadRadius);
    const Shape greaterTuberosity = ellipsoid(kHumeralHead + Vec3{-20, -2, 2}, {11, 14, 17});
    const Shape lesserTuberosity = ellipsoid(kHumeralHead + Vec3{-8, -19, 8}, {7, 6, 9});
    const Shape neck = taperedCapsule(kHumeralHead + Vec3{-8, 2, 10}, {-32, 6, 40}, 20, 13);
    const Shape shaft = capsule({-32, 6, 30}, {-40, 9, 240}, 11.5f);
    m.add(sphere(kHumeralHead, kHeadRadius + 1.8f), hu::kCartilage);
    m.addLongBone(roughened(smoothUnite({head, greaterTuberosity, lesserTuberosity, neck, shaft}, 6), kRoughness),
                  {{-40, 9, 240}, {-32, 6, 40}, 11.5f, 14, 1.0f, 3.0f}, limb::kLongBone);
}

void addClavicle(Model& m) {
    // Bowed forwards medially and backwards laterally, thinning from the sternal end to the
    // acromial end.
    struct Point {
        Vec3 at;
        float radius;
    };
    const std::array<Point, 6> path{{{{kMidline - 10, -74, -50}, 8},
                                     {{100, -78, -54}, 7.5f},
                                     {{62, -66, -60}, 6.5f},
                                     {{32, -44, -62}, 6},
                                     {{6, -18, -60}, 5.5f},
                                     {{-9, -8, -58}, 5.5f}}};
    std::vector<Shape> pieces;
    for (size_t i = 1; i < path.size(); ++i)
        pieces.push_back(taperedCapsule(path[i - 1].at, path[i].at, path[i - 1].radius, path[i].radius));
    m.addBone(roughened(smoothUnite(pieces, 4), kRoughness), 1.8f, limb::kLongBone);
}

}  // namespace

Model buildShoulder() {
    Model m;
    addSoftTissue(m);
    addLung(m);
    addRibs(m);
    addScapula(m);
    addHumerus(m);
    addClavicle(m);
    return m;
}

}  // namespace phantom
