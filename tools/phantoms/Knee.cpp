// The right knee, AP. The distal femur: its shaft leaning out towards the hip, the flaring
// metaphysis with the physeal scar, the medial and lateral condyles and epicondyles, the
// trochlear groove in front and the intercondylar notch behind. The patella over the trochlea.
// The tibia: its plateau with the two tubercles of the intercondylar eminence, the tuberosity in
// front, Gerdy's tubercle, the metaphysis narrowing into the shaft. The fibular head and neck on
// the lateral side (the patient's right, -x), behind. Articular cartilage and the menisci in the
// joint space; the quadriceps tendon, the patellar ligament, the fat pads in front of and behind
// the joint, muscle, subcutaneous fat and skin. The joint line lies at z = 0.
#include "BodyParts.h"
#include "Limb.h"
#include "Roughness.h"

namespace phantom {

namespace {

// The femur's anatomical axis leans out from the knee towards the hip (the knee's valgus, about
// six degrees): millimetres towards the patient's right per millimetre up.
constexpr float kFemoralLean = 0.1f;

// Half a voxel of the knee's grid.
constexpr float kRoughness = 0.5f;

Vec3 femoralAxis(float z) { return {kFemoralLean * z, 7, z}; }

Shape femur() {
    const Shape shaft = capsule(femoralAxis(-240), femoralAxis(-80), 14);
    const Shape metaphysis = ellipsoid({-3, 9, -52}, {27, 20, 38});
    const Shape lateralCondyle = ellipsoid({-21, 12, -23.5f}, {16, 30, 21});
    const Shape medialCondyle = ellipsoid({20, 13, -25}, {17, 29, 22.5f});
    const Shape lateralEpicondyle = ellipsoid({-30, 10, -31}, {7, 11, 9});
    const Shape medialEpicondyle = ellipsoid({30, 10, -35}, {8, 12, 10});
    const Shape adductorTubercle = ellipsoid({22, 11, -56}, {5, 6, 7});
    const Shape trochlea = ellipsoid({0, -4, -35}, {27, 13, 19});
    const Shape bone = smoothUnite({shaft, metaphysis, lateralCondyle, medialCondyle, lateralEpicondyle,
                                    medialEpicondyle, adductorTubercle, trochlea},
                                   12);
    const Shape trochlearGroove = capsule({0, -23, -62}, {0, -21, -20}, 7);
    const Shape notch = ellipsoid({0, 29, -7}, {10, 22, 22});
    return roughened(subtract(subtract(bone, trochlearGroove), notch), kRoughness);
}

Shape tibia() {
    const Shape plateau = intersect(ellipsoid({0, 9, 13}, {40, 26, 20}), halfSpace({0, 0, 2.5f}, {0, 0, -1}));
    const Shape lateralTubercle = taperedCapsule({-5, 9, 6}, {-4.5f, 9, -4}, 5, 2);
    const Shape medialTubercle = taperedCapsule({5, 8, 6}, {4.5f, 8, -5.5f}, 5.5f, 2);
    const Shape metaphysis = taperedCapsule({0, 10, 18}, {1, 13, 95}, 27, 14);
    const Shape shaft = capsule({1, 13, 80}, {4, 16, 240}, 13.5f);
    const Shape gerdyTubercle = ellipsoid({-27, -4, 14}, {7, 7, 6});
    const Shape tuberosity = ellipsoid({0, -12, 40}, {9, 5, 17});
    const Shape condyles = smoothUnite({plateau, lateralTubercle, medialTubercle, metaphysis, shaft, gerdyTubercle}, 5);
    return roughened(smoothUnite(condyles, tuberosity, 10), kRoughness);
}

Shape fibula() {
    const Shape head = ellipsoid({-38, 24, 26}, {11, 12, 12});
    const Shape apex = taperedCapsule({-40, 26, 20}, {-43, 28, 12}, 5, 2.5f);
    const Shape neck = taperedCapsule({-37, 24, 36}, {-36, 24, 62}, 8, 7);
    const Shape shaft = capsule({-36, 24, 56}, {-33, 26, 240}, 7);
    return roughened(smoothUnite({head, apex, neck, shaft}, 4), kRoughness);
}

Shape patella() {
    const Shape base = ellipsoid({0, -34, -38}, {22, 10.5f, 17});
    const Shape apex = ellipsoid({0, -33, -23}, {13, 9, 11});
    return roughened(smoothUnite(base, apex, 6), kRoughness);
}

// The closed growth plate of an adult leaves a thin plate of denser trabeculae across the
// metaphysis: a faint line on the film.
void addPhysealScar(Model& m, const Shape& bone, Vec3 centre) {
    constexpr float kScarHu = 330;
    m.add(intersect(offset(bone, -1.5f), roundedBox(centre, {50, 45, 0.7f}, 0.3f)), kScarHu);
}

void addSoftTissue(Model& m) {
    const Shape thigh = taperedCapsule({-16, 8, -240}, {0, 4, -40}, 64, 55);
    const Shape knee = ellipsoid({0, 3, -5}, {54, 56, 48});
    const Shape leg = taperedCapsule({0, 6, 30}, {4, 14, 240}, 53, 44);
    const Shape calf = ellipsoid({2, 30, 120}, {46, 40, 90});
    addEnvelope(m, smoothUnite({thigh, knee, leg, calf}, 25), 1.5f, 7);
    m.add(ellipsoid({0, 3, -4}, {47, 46, 36}), hu::kSoftTissue);    // capsule, ligaments, fluid
    m.add(ellipsoid({0, -22, -66}, {22, 7, 22}), hu::kFat);         // prefemoral fat
    m.add(ellipsoid({0, 44, -6}, {22, 13, 40}), hu::kFat);          // popliteal fat
    m.add(ellipsoid({0, -31, 8}, {20, 9, 13}), hu::kFat);           // infrapatellar fat pad
    m.add(capsule({0, -42, -115}, {0, -43, -58}, 6), hu::kTendon);  // quadriceps tendon
    m.add(capsule({0, -42, -14}, {0, -24, 34}, 5), hu::kTendon);    // patellar ligament
    m.add(torus({20, 9, 1}, 13, 3.2f), hu::kTendon);                // medial meniscus
    m.add(torus({-20, 9, 1}, 12, 3.2f), hu::kTendon);               // lateral meniscus
}

// Articular cartilage covers the bones' joint surfaces: the condyles, the plateau, the back of
// the patella.
void addCartilage(Model& m, const Shape& femurBone, const Shape& tibiaBone, const Shape& patellaBone) {
    m.add(intersect(offset(femurBone, 2.2f), halfSpace({0, 0, -30}, {0, 0, -1})), hu::kCartilage);
    m.add(intersect(offset(tibiaBone, 2.0f), halfSpace({0, 0, 10}, {0, 0, 1})), hu::kCartilage);
    m.add(intersect(offset(patellaBone, 2.5f), halfSpace({0, -35, 0}, {0, -1, 0})), hu::kCartilage);
}

}  // namespace

Model buildKnee() {
    Model m;
    addSoftTissue(m);
    const Shape femurBone = femur(), tibiaBone = tibia(), fibulaBone = fibula(), patellaBone = patella();
    addCartilage(m, femurBone, tibiaBone, patellaBone);
    m.addLongBone(femurBone, {femoralAxis(-240), femoralAxis(-100), 14, 18, 1.2f, 4.5f}, limb::kLongBone);
    addPhysealScar(m, femurBone, {0, 9, -40});
    m.addBone(patellaBone, 1.5f, limb::kLongBone);
    m.addLongBone(tibiaBone, {{4, 16, 240}, {1, 13, 95}, 13.5f, 15, 1.2f, 4.0f}, limb::kLongBone);
    addPhysealScar(m, tibiaBone, {0, 10, 19});
    m.addLongBone(fibulaBone, {{-33, 26, 240}, {-36, 24, 45}, 7, 8, 1.0f, 2.4f}, limb::kLongBone);
    return m;
}

}  // namespace phantom
