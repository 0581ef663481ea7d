// The shape and tissue helpers the limb phantoms are built with: a roughened surface stays
// within its amplitude of the smooth one, a small outward offset keeps the sign and the lower
// bound its callers rely on, and a limb's envelope layers skin over fat over muscle.
#include "Limb.h"
#include "Roughness.h"
#include "Sdf.h"
#include "Tissue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace phantom;

// Points on a sphere of the given radius about the origin, spread over its surface.
std::vector<Vec3> pointsAtRadius(float radius) {
    std::vector<Vec3> points;
    for (int i = 0; i < 40; ++i)
        for (int j = 1; j < 20; ++j) {
            const float phi = 2 * std::numbers::pi_v<float> * i / 40, theta = std::numbers::pi_v<float> * j / 20;
            points.push_back(Vec3{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)} *
                             radius);
        }
    return points;
}

TEST(PhantomShapes, RoughenedSurfaceStaysWithinItsAmplitudeAndDoesMove) {
    const Shape rough = roughened(sphere({0, 0, 0}, 10), 0.5f);
    for (bool exact : {false, true}) {
        for (const Vec3& p : pointsAtRadius(9.4f)) ASSERT_LT(rough.distance(p, exact), 0) << "inside, exact " << exact;
        for (const Vec3& p : pointsAtRadius(10.6f))
            ASSERT_GT(rough.distance(p, exact), 0) << "outside, exact " << exact;
    }
    int inside = 0, outside = 0;
    for (const Vec3& p : pointsAtRadius(10)) (rough.distance(p) < 0 ? inside : outside)++;
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 50);
    // Far from it, the answer is still a lower bound of the distance to the moved surface.
    const float far = rough.distance({40, 0, 0});
    EXPECT_GT(far, 0);
    EXPECT_LE(far, 30.5f);
}

TEST(PhantomShapes, SmallOutwardOffsetKeepsItsSignAndLowerBoundFarAway) {
    const Shape grown = offset(unite(sphere({-6, 0, 0}, 4), sphere({6, 0, 0}, 4)), 1.5f);
    struct Case {
        Vec3 p;
        float distance;  // to the grown pair of spheres
    };
    const Case cases[] = {{{0, 0, 0}, 0.5f},
                          {{-6, 5, 0}, -0.5f},
                          {{6, 0, 5.4f}, -0.1f},
                          {{30, 0, 0}, 18.5f},
                          {{0, 40, 0}, std::hypot(6.0f, 40.0f) - 5.5f}};
    for (const Case& c : cases) {
        const float exact = grown.distance(c.p, true), quick = grown.distance(c.p);
        EXPECT_NEAR(exact, c.distance, 1e-4f);
        EXPECT_EQ(quick < 0, c.distance < 0);
        EXPECT_LE(quick, c.distance + 1e-4f);
    }
}

TEST(PhantomShapes, LimbEnvelopeIsSkinOverFatOverMuscle) {
    Model model;
    addEnvelope(model, sphere({0, 0, 0}, 30), 1.5f, 6);
    const auto layers = model.layersNear({{-31, -1, -1}, {31, 1, 1}});
    struct Case {
        float radius, hu;
    };
    const Case cases[] = {{29.5f, hu::kSkin}, {25, hu::kFat}, {21, hu::kMuscle}, {0, hu::kMuscle}, {31, hu::kAir}};
    for (const Case& c : cases) {
        float nearest = 0;
        EXPECT_EQ(model.sample(layers, {c.radius, 0, 0}, &nearest), c.hu) << "at " << c.radius << " mm";
    }
}

}  // namespace
