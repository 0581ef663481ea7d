// Each bundled body part, rendered from the data folder the build made, shows a known
// asymmetry of its own anatomy on the side where a radiograph shows it: the patient's right on
// the film's left, the head at the top. The phantoms are right-sided parts (shoulder, knee,
// wrist) and are judged by anatomy any rendition of them has; the parts made from real CT by
// what those patients have, where the build made them from the CT (else their symmetric
// phantoms stand in, and there is nothing to look for).
#include "FilmFixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using namespace kxorient;

bool builtFromRealCt(const std::string& part) {
    std::istringstream parts(KX_REAL_CT_PARTS);
    for (std::string stem; parts >> stem;)
        if (stem == part) return true;
    return false;
}

// The film's background is black: anything brighter is the part.
constexpr double kBackground = 2;

class BundledPart : public FilmTest {
protected:
    // The film of the part with the given settings, and where on it the part lies.
    Film renderPart(const DrrSettings& settings, Region* extent) {
        Film film = render(settings);
        if (!film.pixels.empty()) *extent = film.extent(kBackground);
        return film;
    }
};

// Beside the widest bone that runs down a band of rows (the tibia, the radius): the brightness
// of the columns to its left and to its right, from a little beyond its edge-to-edge middle to
// a fifth of the film away. Widths, not brightness, pick the bone: a thin bone seen through
// its cortex can outshine a broad one.
struct Flanks {
    double left = 0, right = 0;
};

Flanks flanksOfTheWidestBone(const Film& film, Region band) {
    const std::vector<double> profile = film.columnProfile(band);
    const double bone = 0.3 * *std::max_element(profile.begin(), profile.end());
    size_t widestStart = 0, widestEnd = 0;
    for (size_t x = 0; x < profile.size();) {
        size_t end = x;
        while (end < profile.size() && profile[end] >= bone) ++end;
        if (end - x > widestEnd - widestStart) {
            widestStart = x;
            widestEnd = end;
        }
        x = std::max(end, x + 1);
    }
    const double middle = (widestStart + widestEnd) / 2.0 / film.side;
    Flanks flanks;
    for (size_t x = 0; x < profile.size(); ++x) {
        const double offset = (x + 0.5) / film.side - middle;
        if (offset <= -0.06 && offset >= -0.2) flanks.left += profile[x];
        if (offset >= 0.06 && offset <= 0.2) flanks.right += profile[x];
    }
    return flanks;
}

// How much the film changes from row to row down the columns of a region, per pixel: the
// stripes of ribs crossing a column change it often, a bone running down it hardly.
double rowToRowChange(const Film& film, Region region) {
    const int x0 = static_cast<int>(region.left * film.side), x1 = static_cast<int>(region.right * film.side);
    const int y0 = static_cast<int>(region.top * film.side), y1 = static_cast<int>(region.bottom * film.side);
    double change = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y + 1 < y1; ++y) change += std::abs(film.brightness(x, y + 1) - film.brightness(x, y));
    return change / std::max(1, (x1 - x0) * (y1 - y0));
}

TEST_F(BundledPart, ShoulderRibsLieMedialOnTheFilmsRight) {
    DrrSettings settings;  // the program's own field
    settings.part = "shoulder";
    Region field;
    const Film film = renderPart(settings, &field);
    ASSERT_FALSE(film.pixels.empty());
    // Below the humeral head: the humerus and the soft tissue of the arm laterally, the ribs
    // crossing the lung medially.
    const Region lower = field.rows(0.5, 1.0);
    const Region lateral{lower.left, lower.top, lower.left + (lower.right - lower.left) / 3, lower.bottom};
    const Region medial{lower.right - (lower.right - lower.left) / 3, lower.top, lower.right, lower.bottom};
    const double lateralChange = rowToRowChange(film, lateral), medialChange = rowToRowChange(film, medial);
    EXPECT_GT(medialChange, 1.5 * lateralChange) << "the right shoulder's ribs must lie on the film's right: left "
                                                 << lateralChange << ", right " << medialChange;
}

TEST_F(BundledPart, KneeFibulaLiesLateralOfTheTibiaOnTheFilmsLeft) {
    Region part;
    const Film film = renderPart(wideFieldSettings("knee"), &part);
    ASSERT_FALSE(film.pixels.empty());
    const Flanks beside = flanksOfTheWidestBone(film, part.rows(0.8, 1.0));  // the leg below the joint
    EXPECT_GT(beside.left, 1.5 * beside.right) << "the right knee's fibula must lie left of its tibia: left "
                                               << beside.left << ", right " << beside.right;
}

TEST_F(BundledPart, WristUlnaLiesMedialOfTheRadiusOnTheFilmsRight) {
    Region part;
    const Film film = renderPart(wideFieldSettings("wrist"), &part);
    ASSERT_FALSE(film.pixels.empty());
    const Flanks beside = flanksOfTheWidestBone(film, part.rows(0, 0.25));  // the distal forearm
    EXPECT_GT(beside.right, 1.5 * beside.left) << "the right wrist's ulna must lie right of its radius: left "
                                               << beside.left << ", right " << beside.right;
}

TEST_F(BundledPart, PelvisNailInTheLeftFemurLiesAtTheFilmsLowerRight) {
    if (!builtFromRealCt("pelvis")) GTEST_SKIP() << "the pelvis is the symmetric phantom";
    Region part;
    const Film film = renderPart(wideFieldSettings("pelvis"), &part);
    ASSERT_FALSE(film.pixels.empty());
    const std::optional<FilmPoint> nail = film.brightCentre({}, 0.9);  // metal outshines bone
    ASSERT_TRUE(nail);
    EXPECT_GT(nail->x, 0.6) << "the nail in the patient's left femur must lie on the film's right";
    EXPECT_GT(nail->y, 0.6) << "the femora must lie at the film's bottom";
}

TEST_F(BundledPart, LumbarSpineLiverOnThePatientsRightBrightensTheFilmsUpperLeft) {
    if (!builtFromRealCt("lspine")) GTEST_SKIP() << "the lumbar spine is the symmetric phantom";
    Region part;
    const Film film = renderPart(wideFieldSettings("lspine"), &part);
    ASSERT_FALSE(film.pixels.empty());
    // Beside the upper lumbar spine: the liver on the patient's right, the gas of the stomach
    // and the colon's left flexure on the left.
    const Region upperLeft{0.05, part.top, 0.35, part.top + 0.25 * (part.bottom - part.top)};
    const double liverSide = film.meanBrightness(upperLeft), otherSide = film.meanBrightness(upperLeft.mirrored());
    EXPECT_GT(liverSide, 2 * otherSide) << "the liver must lie on the film's left: left " << liverSide << ", right "
                                        << otherSide;
}

TEST_F(BundledPart, CervicalSpineHeadTiltedRightSideUpShowsOnTheFilmsLeft) {
    if (!builtFromRealCt("cspine")) GTEST_SKIP() << "the cervical spine is the symmetric phantom";
    DrrSettings settings = wideFieldSettings("cspine");
    settings.intensity = 35;  // keeps the skull base off the film's top plateau
    Region part;
    const Film film = renderPart(settings, &part);
    ASSERT_FALSE(film.pixels.empty());
    // The head lies tilted, its right side up (the right's fillings sit in the upper teeth,
    // the left's in the lower): the volume's top cuts more skull on the patient's right, and
    // just below it the skull base reaches lower on the left.
    const Region cut{0.2, part.top, 0.5, part.top + 0.1 * (part.bottom - part.top)};
    const Region base{0.2, part.top + 0.15 * (part.bottom - part.top), 0.5, part.top + 0.35 * (part.bottom - part.top)};
    const double cutLeft = film.meanBrightness(cut), cutRight = film.meanBrightness(cut.mirrored());
    const double baseLeft = film.meanBrightness(base), baseRight = film.meanBrightness(base.mirrored());
    EXPECT_GT(cutLeft, 1.25 * cutRight) << "top of the volume: left " << cutLeft << ", right " << cutRight;
    EXPECT_LT(baseLeft, 0.9 * baseRight) << "skull base: left " << baseLeft << ", right " << baseRight;
}

TEST_F(BundledPart, SkullGapInTheRightFrontalBoneDarkensTheFilmsUpperLeft) {
    if (!builtFromRealCt("skull")) GTEST_SKIP() << "the skull is the symmetric phantom";
    Region part;
    const Film film = renderPart(wideFieldSettings("skull"), &part);
    ASSERT_FALSE(film.pixels.empty());
    // The example head CT lacks bone over the right frontal lobe (its low DICOM columns).
    const Region gap{0.32, part.top + 0.2 * (part.bottom - part.top), 0.44, part.top + 0.45 * (part.bottom - part.top)};
    const double gapSide = film.meanBrightness(gap), otherSide = film.meanBrightness(gap.mirrored());
    EXPECT_LT(gapSide, 0.8 * otherSide) << "the gap must lie on the film's left: left " << gapSide << ", right "
                                        << otherSide;
}

}  // namespace
