// The orientation suite's fixture (FilmFixture.h).
#include "FilmFixture.h"

#include "DrrSession.h"
#include "engine/cDRR_Exception.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <algorithm>

namespace kxorient {

namespace {

// Half-open on both axes: `x1 - x0` is the width, and a span with equal ends makes the loops below
// run zero times.
struct PixelSpan {
    int x0, y0, x1, y1;  // x1, y1 past the end
};

// Rounds each edge to the nearest pixel boundary, so regions that share an edge share no pixel and
// leave no gap. On a film 512 wide, 0.3 gives 153.6 and becomes 154. Clamping keeps a region that
// reaches past the film from indexing outside `pixels`.
PixelSpan pixelsOf(const Film& film, Region r) {
    auto at = [&](double f) { return std::clamp(static_cast<int>(f * film.side + 0.5), 0, film.side); };
    return {at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

}  // namespace

// Fractions count within this region, not the film: for a region from 0.2 to 0.8, `rows(0.5, 1)`
// runs from 0.5 to 0.8.
Region Region::rows(double from, double to) const {
    const double height = bottom - top;
    return {left, top + from * height, right, top + to * height};
}

// Does no bounds check, so x and y must lie in 0..side-1. The alpha byte is ignored.
double Film::brightness(int x, int y) const {
    const std::uint32_t p = pixels[static_cast<size_t>(y) * side + x];
    return (((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu)) / 3.0;
}

double Film::meanBrightness(Region region) const {
    const PixelSpan s = pixelsOf(*this, region);
    double sum = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) sum += brightness(x, y);
    const int count = (s.x1 - s.x0) * (s.y1 - s.y0);
    // An empty region reads as 0, the same as a black one.
    return count > 0 ? sum / count : 0;
}

std::optional<FilmPoint> Film::brightCentre(Region region, double fraction) const {
    const PixelSpan s = pixelsOf(*this, region);
    double darkest = 255, most = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            darkest = std::min(darkest, brightness(x, y));
            most = std::max(most, brightness(x, y));
        }
    // Also catches an empty region, where darkest stays 255 and most stays 0. Past this line the
    // brightest pixel reaches the threshold for a fraction up to 1, so `count` cannot be zero
    // below.
    if (most <= darkest) return std::nullopt;
    // With darkest 10, brightest 210 and fraction 0.9, the threshold is 190.
    const double threshold = darkest + fraction * (most - darkest);
    double sumX = 0, sumY = 0, count = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            if (brightness(x, y) >= threshold) {
                // Half a pixel is added because a pixel's centre, not its left edge, is its
                // position.
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
    return FilmPoint{sumX / count / side, sumY / count / side};
}

// Only the band's top and bottom matter: the result has `side` entries whatever its left and
// right, and an empty band leaves them zero.
std::vector<double> Film::columnProfile(Region band) const {
    const PixelSpan s = pixelsOf(*this, band);
    std::vector<double> profile(static_cast<size_t>(side), 0.0);
    for (int x = 0; x < side; ++x) {
        for (int y = s.y0; y < s.y1; ++y) profile[x] += brightness(x, y);
        if (s.y1 > s.y0) profile[x] /= s.y1 - s.y0;
    }
    return profile;
}

Region Film::extent(double threshold) const {
    // Starts inside out, so the first bright pixel sets all four edges.
    int x0 = side, y0 = side, x1 = 0, y1 = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (brightness(x, y) > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    // With no pixel above the threshold this is the default Region, which spans the whole film.
    if (x1 <= x0) return {};
    const double s = side;
    return {x0 / s, y0 / s, x1 / s, y1 / s};
}

DrrSettings wideFieldSettings(const std::string& part) {
    DrrSettings settings;
    settings.part = part;
    settings.collX = settings.collY = 150;
    settings.repeat = 1;
    return settings;
}

// A failed assertion here makes GoogleTest skip the test body but still run TearDown, which is why
// that checks for a null device.
void FilmTest::SetUp() { ASSERT_TRUE(SUCCEEDED(CreateHeadlessDevice(64, 64, &m_device))) << "no headless device"; }

void FilmTest::TearDown() {
    if (m_device) m_device->Release();
    m_device = nullptr;
}

Film FilmTest::render(const DrrSettings& settings) {
    try {
        // The session is local to this block, so it is destroyed before TearDown releases the
        // device it was given.
        DrrSession session(m_device, settings);
        session.renderAndWait();
        Film film{session.engine().m_targetWidth, session.filmPixels()};
        EXPECT_EQ(film.pixels.size(), static_cast<size_t>(film.side) * film.side) << settings.part << ": no film";
        // EXPECT_EQ records the failure but carries on, so the size is tested again to keep a
        // mismatched film from being indexed.
        if (film.pixels.size() != static_cast<size_t>(film.side) * film.side) return {};
        return film;
    } catch (const cDRR_Exception& e) {
        ADD_FAILURE() << settings.part << ": " << ToUtf8(e.m_message) << " <" << ToUtf8(e.m_detail) << ">";
        return {};
    }
}

}  // namespace kxorient
