// What the radiograph suites share (see RadiographSupport.h).
#include "RadiographSupport.h"

#include <algorithm>
#include <cmath>

namespace kxengine {

// Reduces a rendered image and its CPU reference to a worst and a mean absolute error, and
// supplies the renders and phantoms to compare. Errors are kept as fractions of full scale; kStep
// converts them to steps only for printing and for setting limits. render() gathers both sides, a
// compare function folds them into a Difference, and expectClose judges it.
std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << "worst " << d.worst / kStep << " steps, mean " << d.mean / kStep << " steps over " << d.compared
               << " pixels";
}

Difference compareAccumulation(const std::vector<float>& gpu, const std::vector<kxref::AccumulatedPixel>& reference) {
    Difference d;
    double total = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        if (reference[i].edge) continue;
        const double e = std::abs(gpu[i] - reference[i].value);
        d.worst = std::max(d.worst, e);
        total += e;
        ++d.compared;
    }
    // The divisor of at least 1 avoids 0 / 0 when every pixel is an edge; compared then stays 0,
    // which expectClose rejects.
    d.mean = total / std::max(d.compared, 1);
    return d;
}

Difference compareFilm(const FilmImage& gpu, const std::vector<kxref::FilmPixel>& reference) {
    Difference d;
    double total = 0;
    for (int y = 0; y < gpu.side; ++y) {
        for (int x = 0; x < gpu.side; ++x) {
            const kxref::FilmPixel& r = reference[static_cast<size_t>(y) * gpu.side + x];
            if (r.edge) continue;
            // Each pixel counts once, by the worse of its two channels.
            const double e = std::max(std::abs(gpu.red(x, y) * kStep - r.grey * 0.95),
                                      std::abs(gpu.blue(x, y) * kStep - r.grey));
            d.worst = std::max(d.worst, e);
            total += e;
            ++d.compared;
        }
    }
    d.mean = total / std::max(d.compared, 1);
    return d;
}

void expectClose(const Difference& d, double worstSteps, double meanSteps) {
    EXPECT_GT(d.compared, 0);
    EXPECT_LE(d.worst, worstSteps * kStep) << d;
    EXPECT_LE(d.mean, meanSteps * kStep) << d;
}

std::uint8_t sphereValue(int x, int y, int z) {
    const double r = std::sqrt((x - 40.0) * (x - 40.0) + (y - 32.0) * (y - 32.0) + (z - 22.0) * (z - 22.0));
    // Full value up to 8.5 voxels from the centre, zero from 11.5 and linear between: r = 10 gives
    // 0.5, and 127.5 rounds to 128.
    return static_cast<std::uint8_t>(std::lround(255.0 * std::clamp((10.0 - r) / 3.0 + 0.5, 0.0, 1.0)));
}

RadiographTest::Rendered RadiographTest::render(const std::wstring& stem, kxref::Setup setup) {
    Rendered out;
    out.engine = createLoadedEngine(stem, setup);
    // The table is read from the loaded engine and must be in setup before accumulate() gets it;
    // setup is a copy, so the caller's stays unchanged.
    setup.stepTable = readStepTable(*out.engine);
    out.reference = kxref::accumulate(setup, readUploadedVolume(*out.engine));
    out.engine->render();
    out.accumulation = readAccumulation(*out.engine);
    out.film = readFilm(*out.engine);
    return out;
}

std::wstring RadiographTest::box(const std::string& dat) {
    return writeBodyPart("box", kVoxels, kVoxels, kVoxels, [](int, int, int) { return std::uint8_t{200}; }, dat);
}

std::wstring RadiographTest::sphere() {
    return writeBodyPart("sphere", kVoxels, kVoxels, kVoxels, sphereValue, kUnitBox);
}

}  // namespace kxengine
