// The film stage on a pitched and rolled detector, against the geometry: the film compared with
// the reference's film (each film pixel's point on the detector, the ray from the source through
// it), a bead on the central ray that must stay at the film's centre, a grid of beads whose
// images show the keystone that the detector's tilt predicts, and a box whose saturated edges
// must not bleed when the film resamples them.
#include "RadiographSupport.h"

#include <algorithm>
#include <cmath>

namespace kxengine {
namespace {

struct Tilt {
    int fov, sid, pitch, roll;
};

std::ostream& operator<<(std::ostream& out, const Tilt& t) {
    return out << "FOV " << t.fov << " SID " << t.sid << " pitch " << t.pitch << " roll " << t.roll;
}

// A soft ball around each of `centres` (voxel coordinates, voxel i's centre at i), of `radius`
// voxels with an edge about two voxels wide.
std::function<std::uint8_t(int, int, int)> beads(std::vector<kxref::Vec3> centres, double radius) {
    return [centres = std::move(centres), radius](int x, int y, int z) {
        double nearest = 1e9;
        for (const kxref::Vec3& c : centres)
            nearest = std::min(nearest, std::hypot(x - c.x, y - c.y, z - c.z));
        return static_cast<std::uint8_t>(std::lround(255.0 * std::clamp((radius - nearest) / 2.0 + 0.5, 0.0, 1.0)));
    };
}

// The world point of a voxel coordinate of the 64-voxel unit box.
kxref::Vec3 voxelInWorld(const kxref::Setup& setup, const kxref::Vec3& voxel) {
    return kxref::worldPoint(setup, {(voxel.x + 0.5) / kVoxels, (voxel.y + 0.5) / kVoxels, (voxel.z + 0.5) / kVoxels});
}

// The centre of the bright spot near `guess` (film pixels, pixel i spans i to i + 1): the
// brightest pixel within `radius`, then the centroid of the pixels around it brighter than half
// of it, each weighted by how much brighter.
kxref::Point2 spotCentre(const FilmImage& film, const kxref::Point2& guess, int radius) {
    const int gx = static_cast<int>(guess.u), gy = static_cast<int>(guess.v);
    const auto inWindow = [&](int x, int y, int cx, int cy) {
        return x >= 0 && y >= 0 && x < film.side && y < film.side && std::abs(x - cx) <= radius &&
               std::abs(y - cy) <= radius;
    };
    int px = gx, py = gy, peak = -1;
    for (int y = gy - radius; y <= gy + radius; ++y)
        for (int x = gx - radius; x <= gx + radius; ++x)
            if (inWindow(x, y, gx, gy) && film.blue(x, y) > peak) {
                peak = film.blue(x, y);
                px = x;
                py = y;
            }
    double sum = 0, sx = 0, sy = 0;
    for (int y = py - radius; y <= py + radius; ++y)
        for (int x = px - radius; x <= px + radius; ++x) {
            if (!inWindow(x, y, px, py)) continue;
            const double w = std::max(film.blue(x, y) - peak * 0.5, 0.0);
            sum += w;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
        }
    return sum > 0 ? kxref::Point2{sx / sum, sy / sum} : kxref::Point2{-1e9, -1e9};
}

double distance(const kxref::Point2& a, const kxref::Point2& b) { return std::hypot(a.u - b.u, a.v - b.v); }

class TiltedFilmTest : public RadiographTest {
protected:
    // Turns the engine's detector and sets its geometry as `tilt` says, renders, reads the film.
    static FilmImage renderTilted(cDRR_Engine& engine, kxref::Setup& setup, const Tilt& tilt) {
        setup.fov = tilt.fov;
        setup.sid = tilt.sid;
        setup.detectorPitch = tilt.pitch;
        setup.detectorRoll = tilt.roll;
        engine.setGeometry(setup.fov, setup.sid, setup.oid);
        engine.setDetectorRotation(0, setup.detectorPitch, setup.detectorRoll);
        engine.render();
        return readFilm(engine);
    }
};

// The accumulated image depends on FOV and SID only, so each pair is accumulated once and then
// seen through several tilts.
TEST_F(TiltedFilmTest, FilmFollowsTheDetectorGeometry) {
    struct View {
        int fov, sid;
        std::vector<std::pair<int, int>> tilts;  // pitch, roll
    };
    const View views[] = {
        {25, 100, {{10, 0}, {20, 0}, {30, 0}, {45, 0}, {0, 10}, {0, 30}, {0, 45}, {-30, 20}}},
        {60, 60, {{20, -20}, {-45, 0}}},
        {100, 40, {{45, 0}, {30, 30}, {45, 45}}},
    };
    kxref::Setup setup;
    setup.intensity = 0.015f;
    const std::wstring stem = sphere();
    for (const View& view : views) {
        setup.fov = view.fov;
        setup.sid = view.sid;
        setup.detectorPitch = setup.detectorRoll = 0;
        Rendered r = render(stem, setup);
        expectClose(compareAccumulation(r.accumulation, r.reference), 3, 0.3);
        for (const auto& [pitch, roll] : view.tilts) {
            const Tilt tilt{view.fov, view.sid, pitch, roll};
            SCOPED_TRACE(testing::Message() << tilt);
            const FilmImage film = renderTilted(*r.engine, setup, tilt);
            expectClose(compareFilm(film, kxref::film(setup, r.reference)), 1.5, 0.2);
        }
    }
}

// A bead at the volume's centre lies on the central ray, which meets the detector at its centre
// however the detector is turned: its image stays at the film's centre.
TEST_F(TiltedFilmTest, CentredBeadStaysAtTheFilmCentre) {
    const Tilt tilts[] = {{25, 100, 0, 0},  {25, 100, 30, 0},  {25, 100, 45, 0},  {25, 100, 0, 30},
                          {25, 100, -20, 35}, {100, 40, 45, 0}, {100, 40, 30, -30}, {60, 60, 0, 0}};
    kxref::Setup setup;
    setup.intensity = 0.02f;
    const std::wstring stem = writeBodyPart("bead", kVoxels, kVoxels, kVoxels, beads({{31.5, 31.5, 31.5}}, 4.0), kUnitBox);
    EnginePtr engine = createLoadedEngine(stem, setup);
    const kxref::Point2 centre{setup.side / 2.0, setup.side / 2.0};
    for (const Tilt& tilt : tilts) {
        SCOPED_TRACE(testing::Message() << tilt);
        const FilmImage film = renderTilted(*engine, setup, tilt);
        const kxref::Point2 spot = spotCentre(film, centre, 24);
        EXPECT_LE(distance(spot, centre), 0.5) << "bead at " << spot.u << ", " << spot.v;
    }
}

// Beads at the nodes of a square grid in the volume's middle plane. A tilted detector sees the
// grid in perspective: each node lands where the ray from the source through it meets the
// detector, and the rows nearer the source come out wider apart than the far ones.
TEST_F(TiltedFilmTest, GridShowsTheKeystoneTheGeometryPredicts) {
    constexpr int kNodes = 5;
    constexpr double kSpacing = 10.0;  // voxels
    std::vector<kxref::Vec3> nodes;
    for (int j = 0; j < kNodes; ++j)
        for (int i = 0; i < kNodes; ++i)
            nodes.push_back({31.5 + (i - 2) * kSpacing, 31.5, 31.5 + (j - 2) * kSpacing});
    kxref::Setup setup;
    setup.intensity = 0.06f;
    const std::wstring stem = writeBodyPart("grid", kVoxels, kVoxels, kVoxels, beads(nodes, 1.5), kUnitBox);
    EnginePtr engine = createLoadedEngine(stem, setup);

    for (const Tilt& tilt : {Tilt{25, 100, 30, 0}, Tilt{50, 60, 0, -30}, Tilt{60, 60, -25, 20}}) {
        SCOPED_TRACE(testing::Message() << tilt);
        const FilmImage film = renderTilted(*engine, setup, tilt);
        std::vector<kxref::Point2> predicted, seen;
        for (const kxref::Vec3& node : nodes) {
            predicted.push_back(kxref::filmPosition(setup, voxelInWorld(setup, node)));
            seen.push_back(spotCentre(film, predicted.back(), 8));
            EXPECT_LE(distance(seen.back(), predicted.back()), 0.5)
                << "node predicted at " << predicted.back().u << ", " << predicted.back().v << ", seen at "
                << seen.back().u << ", " << seen.back().v;
        }
        // The grid's first and last rows (or columns, for a roll) as the film shows them.
        const auto width = [&](const std::vector<kxref::Point2>& p, int first, int last) { return distance(p[first], p[last]); };
        const bool rolled = tilt.pitch == 0;
        const int a0 = 0, a1 = rolled ? kNodes * (kNodes - 1) : kNodes - 1;
        const int b0 = rolled ? kNodes - 1 : kNodes * (kNodes - 1), b1 = kNodes * kNodes - 1;
        const double predictedRatio = width(predicted, a0, a1) / width(predicted, b0, b1);
        EXPECT_GT(std::abs(predictedRatio - 1.0), 0.04) << "the case shows no keystone";
        EXPECT_NEAR(width(seen, a0, a1) / width(seen, b0, b1), predictedRatio, 0.005);
    }
}

// A dense box far over the film's range: its outline must stay as sharp on a tilted film as the
// accumulated image has it, each accumulated texel saturating before the film interpolates.
TEST_F(TiltedFilmTest, SaturatedEdgesDoNotBleedWhenTheFilmResamples) {
    kxref::Setup setup;
    setup.intensity = 0.3f;  // about 30 times the film's range inside the box
    setup.fov = 50;
    setup.detectorPitch = 30;
    setup.detectorRoll = 20;
    Rendered r = render(box(), setup);
    ASSERT_GT(*std::max_element(r.accumulation.begin(), r.accumulation.end()), 20.0f);
    const std::vector<kxref::FilmPixel> reference = kxref::film(setup, r.reference);
    expectClose(compareFilm(r.film, reference), 1.5, 0.3);
    int bled = 0;
    for (int y = 0; y < r.film.side; ++y)
        for (int x = 0; x < r.film.side; ++x)
            if (r.film.blue(x, y) * kStep - reference[static_cast<size_t>(y) * r.film.side + x].grey >= 20 * kStep) ++bled;
    EXPECT_EQ(bled, 0) << "film pixels at least 20 steps brighter than the saturated reference";
}

}  // namespace
}  // namespace kxengine
