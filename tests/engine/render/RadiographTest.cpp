// The rendered radiograph against the CPU reference, on phantoms built here: a uniform box (sum
// proportional to the chord), a flat box (steps weighted by physical length), a smooth dense
// sphere off the centre (moving and magnifying with OID), the maximum mode, round and
// rectangular fields, the film curve, and a head with the source inside its box or behind it.
#include "RadiographSupport.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kxengine {
namespace {

// A wider view shows the box's silhouette, and a turned box slanted ones: each pixel the box
// covers must get exactly one entry and one exit, or its sum leaves the chord.
TEST_F(RadiographTest, UniformBoxSumFollowsTheChord) {
    struct View {
        int fov;
        float yaw, pitch, roll;
    };
    for (const View& view : {View{25, 0, 0, 0}, View{50, 0, 0, 0}, View{50, 30, 20, 10}}) {
        SCOPED_TRACE(testing::Message() << "fov " << view.fov << " turned " << view.yaw);
        kxref::Setup setup;
        setup.intensity = 0.004f;
        setup.fov = view.fov;
        setup.volumeYaw = view.yaw;
        setup.volumePitch = view.pitch;
        setup.volumeRoll = view.roll;
        Rendered r = render(box(), setup);
        expectClose(compareAccumulation(r.accumulation, r.reference), 3, 0.3);
        expectClose(compareFilm(r.film, kxref::film(setup, r.reference)), 3, 0.6);

        // The sum per unit of chord is the same for every ray, to within one sample of the comb.
        const auto perChord = [&](int x, int y) {
            return r.accumulation[static_cast<size_t>(y) * setup.side + x] / kxref::chordLength(setup, x, y);
        };
        const double centre = perChord(128, 128);
        for (const auto& [x, y] : {std::pair{100, 100}, std::pair{150, 90}, std::pair{120, 160}})
            EXPECT_NEAR(perChord(x, y) / centre, 1.0, 0.015) << x << "," << y;
    }
}

TEST_F(RadiographTest, FlatBoxWeighsStepsByTheirPhysicalLength) {
    // Half as deep along the beam as it is wide: a ray straight through crosses one texture unit
    // but only half the box's largest side.
    kxref::Setup setup;
    setup.intensity = 0.004f;
    setup.boxExtent = setup.boxSize = {0.25, 0.125, 0.25};
    Rendered flat = render(box("0.25 0.125 0.25 0.25 0.125 0.25 0 0 0"), setup);
    expectClose(compareAccumulation(flat.accumulation, flat.reference), 3, 0.3);
    const float centre = flat.accumulation[128 * 256 + 128];
    const double unweighted = 0.004 * (199.0 / 255.0) * 300.0 / 1.7321;  // samples per texture unit
    EXPECT_NEAR(centre / unweighted, 0.5, 0.01);
}

TEST_F(RadiographTest, SphereMovesAndMagnifiesWithTheObjectDistance) {
    kxref::Setup setup;
    setup.intensity = 0.015f;
    // Centre of the blob's brightness, relative to the image centre.
    const auto offset = [](const FilmImage& film) {
        double sum = 0, sx = 0, sy = 0;
        for (int y = 0; y < film.side; ++y)
            for (int x = 0; x < film.side; ++x) {
                const double v = film.blue(x, y);
                sum += v;
                sx += v * (x + 0.5);
                sy += v * (y + 0.5);
            }
        return std::pair{sx / sum - film.side / 2.0, sy / sum - film.side / 2.0};
    };
    Rendered atDetector = render(sphere(), setup);
    expectClose(compareAccumulation(atDetector.accumulation, atDetector.reference), 3, 0.3);
    setup.oid = 30;
    Rendered raised = render(sphere(), setup);
    expectClose(compareAccumulation(raised.accumulation, raised.reference), 3, 0.3);
    expectClose(compareFilm(raised.film, kxref::film(setup, raised.reference)), 3, 0.6);

    // The ball's centre lies in the volume's middle plane, so OID 0 shows it at scale 1 and
    // OID 30 at SID / (SID - OID). Screen right is world -x: the ball (at +x) sits left.
    const auto [x0, y0] = offset(atDetector.film);
    const auto [x1, y1] = offset(raised.film);
    EXPECT_LT(x0, -20.0);
    EXPECT_LT(y0, -10.0);
    EXPECT_NEAR(x1 / x0, 100.0 / 70.0, 0.03);
    EXPECT_NEAR(y1 / y0, 100.0 / 70.0, 0.03);
}

TEST_F(RadiographTest, MaximumModeKeepsTheBrightestVoxel) {
    kxref::Setup setup;
    setup.accumulationMode = 2;
    setup.intensity = 1.0f;
    Rendered r = render(sphere(), setup);
    expectClose(compareAccumulation(r.accumulation, r.reference), 3, 0.3);
    const float brightest = *std::max_element(r.accumulation.begin(), r.accumulation.end());
    EXPECT_NEAR(brightest, 254.0f / 255.0f, 1.5 * kStep);
}

TEST_F(RadiographTest, CollimationMarchesOnlyInsideTheField) {
    for (int shape : {0, 1}) {
        SCOPED_TRACE(shape == 0 ? "round" : "rectangular");
        kxref::Setup setup;
        setup.intensity = 0.004f;
        setup.collimatorShape = shape;
        setup.collX = 0.08;
        setup.collY = 0.05;
        Rendered r = render(box(), setup);
        expectClose(compareAccumulation(r.accumulation, r.reference), 3, 0.3);
        int inside = 0, outside = 0;
        for (size_t i = 0; i < r.reference.size(); ++i) {
            if (r.reference[i].edge) continue;
            if (r.reference[i].inField) {
                ++inside;
                EXPECT_GT(r.accumulation[i], 0.3f);
            } else {
                ++outside;
                EXPECT_EQ(r.accumulation[i], 0.0f);
            }
        }
        // The field covers 0.16 x 0.1 of the 0.25 x 0.25 view, less for the ellipse.
        const double share = static_cast<double>(inside) / (inside + outside);
        EXPECT_NEAR(share, shape == 0 ? 0.7854 * 0.256 : 0.256, 0.02);
    }
}

TEST_F(RadiographTest, FilmCurveMapsTheExposure) {
    for (bool curve : {false, true}) {
        SCOPED_TRACE(curve ? "curve" : "linear");
        kxref::Setup setup;
        setup.intensity = 0.015f;
        setup.applyFilmCurve = curve;
        Rendered r = render(sphere(), setup);
        expectClose(compareFilm(r.film, kxref::film(setup, r.reference)), 3, 0.6);
    }
}

// Soft tissue at a low intensity adds less than half a film step per march pass. Summed in
// floats it still shows; 8-bit blending would have dropped every pass.
TEST_F(RadiographTest, FaintPassesStillAddUp) {
    kxref::Setup setup;
    setup.intensity = 0.0035608960f;  // intensity slider 25
    const std::wstring stem =
        writeBodyPart("soft", kVoxels, kVoxels, kVoxels, [](int, int, int) { return std::uint8_t{12}; }, kUnitBox);
    Rendered r = render(stem, setup);
    const float perPass = 12.0f * (11.0f / 255.0f) * setup.intensity;
    ASSERT_LT(perPass, 0.5 * kStep);
    expectClose(compareAccumulation(r.accumulation, r.reference), 0.5, 0.2);
    expectClose(compareFilm(r.film, kxref::film(setup, r.reference)), 1, 0.6);
    EXPECT_GE(r.film.blue(128, 128), 5);
}

// A head in the skull's box (0.245 x 0.245 x 0.162): an ellipsoidal bone shell round soft
// tissue, with two dense lumps off the centre (where a view from close by still sees them), so
// that two films correlate only where they show the same anatomy. Air fills the box's top 0.03,
// as round a real head.
constexpr int kHeadSide = 64, kHeadDepth = 42;
const std::string kHeadBox = "0.245 0.245 0.162 0.245 0.245 0.162 0 0 0";

std::uint8_t headValue(int x, int y, int z) {
    const double px = ((x + 0.5) / kHeadSide - 0.5) * 0.245, py = 0.1225 - (y + 0.5) / kHeadSide * 0.245,
                 pz = ((z + 0.5) / kHeadDepth - 0.5) * 0.162;
    const double r = std::hypot(px / 0.105, py / 0.0925, pz / 0.075);
    if (std::hypot(px - 0.012, py - 0.03, pz + 0.008) < 0.008 || std::hypot(px + 0.01, py + 0.02, pz - 0.012) < 0.01)
        return 180;
    return r > 1.0 ? 0 : r > 0.9 ? 220 : 60;
}

kxref::Setup headSetup(int sid, int oid) {
    kxref::Setup setup;
    setup.intensity = 0.01f;
    setup.sid = sid;
    setup.oid = oid;
    setup.boxExtent = setup.boxSize = {0.245, 0.245, 0.162};
    return setup;
}

double correlation(const FilmImage& a, const FilmImage& b) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const double n = static_cast<double>(a.side) * a.side;
    for (int y = 0; y < a.side; ++y)
        for (int x = 0; x < a.side; ++x) {
            const double va = a.blue(x, y), vb = b.blue(x, y);
            sa += va;
            sb += vb;
            saa += va * va;
            sbb += vb * vb;
            sab += va * vb;
        }
    return (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

class HeadTest : public RadiographTest {
protected:
    std::wstring head() { return writeBodyPart("head", kHeadSide, kHeadSide, kHeadDepth, headValue, kHeadBox); }
};

// With the source inside the box (less than half its depth from the centre), every front face
// lies behind it and no ray has an entry point: each ray that leaves the box integrates from the
// source, as the reference's rays do.
TEST_F(HeadTest, SourceInsideTheBoxIntegratesFromTheSource) {
    const std::wstring stem = head();
    struct Case {
        int oid;
        float yaw, pitch;
    };
    for (const Case& c : {Case{39, 0, 0}, Case{45, 30, 20}}) {
        SCOPED_TRACE(testing::Message() << "SID 50 OID " << c.oid << " turned " << c.yaw);
        kxref::Setup setup = headSetup(50, c.oid);
        setup.volumeYaw = c.yaw;
        setup.volumePitch = c.pitch;
        Rendered r = render(stem, setup);
        expectClose(compareAccumulation(r.accumulation, r.reference), 3, 0.3);
        EXPECT_GT(*std::max_element(r.accumulation.begin(), r.accumulation.end()), 0.3f);
    }
}

// Raising the object until the source passes the box's top face (into the air above the head)
// changes the radiograph step by step as the magnification grows: a step of OID across the face
// keeps the films as alike as the same step outside the box does.
TEST_F(HeadTest, FilmIsContinuousAsTheSourceEntersTheBox) {
    const std::wstring stem = head();
    std::map<int, FilmImage> films;  // by OID; from 38 on the source is inside the box
    for (int oid = 35; oid <= 39; ++oid) films[oid] = render(stem, headSetup(50, oid)).film;
    const auto alike = [&](int a, int b) { return correlation(films[a], films[b]); };
    EXPECT_GT(alike(37, 38), alike(36, 37) - 0.03);
    EXPECT_GT(alike(37, 39), alike(35, 37) - 0.03);
    EXPECT_GT(alike(37, 38), 0.8);
}

// With OID above SID the volume's centre, and with it the collimated field's plane, lies behind
// the source: no ray is marched, whether the box is wholly behind the source or holds it.
TEST_F(HeadTest, ObjectBehindTheSourceStaysBlack) {
    kxref::Setup flat;
    flat.intensity = 0.05f;
    flat.boxExtent = flat.boxSize = {0.25, 0.08, 0.25};
    const struct {
        const char* what;
        std::wstring stem;
        kxref::Setup setup;
    } cases[] = {{"flat box", box("0.25 0.08 0.25 0.25 0.08 0.25 0 0 0"), flat}, {"head", head(), headSetup(40, 50)}};
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        c.setup.sid = 40;
        c.setup.oid = 50;  // the source 0.1 below the volume's centre
        Rendered r = render(c.stem, c.setup);
        EXPECT_EQ(*std::max_element(r.accumulation.begin(), r.accumulation.end()), 0.0f);
        EXPECT_EQ(*std::max_element(r.film.pixels.begin(), r.film.pixels.end()), 0xFF000000u);
    }
}

}  // namespace
}  // namespace kxengine
