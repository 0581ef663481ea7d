// What the radiograph suites share: a render of a phantom on the engine with its CPU reference
// beside it, the phantoms themselves, and comparisons counted in steps of 1/255, the film's
// resolution.
#pragma once

#include "EngineFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace kxengine {

constexpr int kVoxels = 64;
constexpr double kStep = 1.0 / 255.0;

struct Difference {
    double worst = 0, mean = 0;
    int compared = 0;
};
std::ostream& operator<<(std::ostream& out, const Difference& d);

// Pixels that the reference marks as edges of the collimated field are left out.
Difference compareAccumulation(const std::vector<float>& gpu, const std::vector<kxref::AccumulatedPixel>& reference);
// The film's red channel carries the grey times the tint 0.95, its blue channel the grey itself.
Difference compareFilm(const FilmImage& gpu, const std::vector<kxref::FilmPixel>& reference);
void expectClose(const Difference& d, double worstSteps, double meanSteps);

// A ball of radius 10 voxels at (40, 32, 22), off the centre in x and z, with a soft edge of
// about three voxels so that trilinear sampling sees no step.
std::uint8_t sphereValue(int x, int y, int z);

class RadiographTest : public EngineTest {
protected:
    struct Rendered {
        EnginePtr engine;
        std::vector<kxref::AccumulatedPixel> reference;
        std::vector<float> accumulation;
        FilmImage film;
    };

    // Renders the body part with `setup`, reads both targets back and computes the reference
    // accumulation beside them.
    Rendered render(const std::wstring& stem, kxref::Setup setup);

    std::wstring box(const std::string& dat = kUnitBox);
    std::wstring sphere();
};

}  // namespace kxengine
