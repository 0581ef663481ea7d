// The orientation suite's fixture: a headless device, a temporary folder, a body part rendered
// as the program renders it (DrrSession, with the program's settings unless a test changes
// them), and what a test looks for on the film: how bright a region is, and where the brightest
// pixels of a region lie. Film positions are fractions of the film's side from its top left.
#pragma once

#include "DrrSettings.h"
#include "TestSupport.h"
#include "gpu/Direct3D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kxorient {

struct Region {
    double left = 0, top = 0, right = 1, bottom = 1;

    // The rows from `from` to `to` of this region's height, across its width.
    Region rows(double from, double to) const;
    // The same region seen in a mirror down the film's middle.
    Region mirrored() const { return {1 - right, top, 1 - left, bottom}; }
};

struct FilmPoint {
    double x = 0, y = 0;
};

struct Film {
    int side = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row 0 at the top

    // The mean of the red, green and blue channels, 0..255.
    double brightness(int x, int y) const;
    double meanBrightness(Region region) const;
    // The centre of the pixels of `region` at least `fraction` of the way from the region's
    // darkest to its brightest pixel; nothing when the region is one flat grey.
    std::optional<FilmPoint> brightCentre(Region region, double fraction) const;
    // The mean brightness of each pixel column of the film over the rows of `band`.
    std::vector<double> columnProfile(Region band) const;
    // The smallest region holding every pixel brighter than `threshold`: where the part is.
    Region extent(double threshold) const;
};

// The program's settings with the field opened wide, so the whole part is on the film.
DrrSettings wideFieldSettings(const std::string& part);

class FilmTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fails the test (and returns an empty film) when the part cannot be rendered.
    Film render(const DrrSettings& settings);

    IDirect3DDevice9* m_device = nullptr;
    kxtest::TempDir m_dir;
};

}  // namespace kxorient
