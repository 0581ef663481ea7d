// The limb phantoms as a teacher first sees them: each rendered by the engine on the headless
// device from the data folder the build made, at the program's default settings, and its film
// looked at. A phantom whose bone has turned white on the film's top plateau hides its anatomy,
// as does one whose bone has faded into the soft tissue.
#include "DrrSession.h"
#include "gpu/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct FilmShares {
    double body = 0;     // of the whole film: pixels the body lifts above the black of air
    double plateau = 0;  // of the body's pixels: at the top of the film curve
    double bone = 0;     // of the body's pixels: at least mid-grey
};

// Judged by blue, the film's brightest channel, of its 0xAARRGGBB pixels.
FilmShares filmShares(const std::vector<std::uint32_t>& film) {
    constexpr std::uint32_t kBody = 8, kBone = 96, kPlateau = 240;
    int body = 0, bone = 0, plateau = 0;
    for (std::uint32_t pixel : film) {
        const std::uint32_t blue = pixel & 0xFFu;
        body += blue >= kBody;
        bone += blue >= kBone;
        plateau += blue >= kPlateau;
    }
    if (body == 0) return {};
    return {static_cast<double>(body) / static_cast<double>(film.size()), static_cast<double>(plateau) / body,
            static_cast<double>(bone) / body};
}

class PhantomFilm : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CreateHeadlessDevice(64, 64, &m_device))) << "no headless device"; }
    void TearDown() override {
        if (m_device) m_device->Release();
    }

    IDirect3DDevice9* m_device = nullptr;
};

TEST_P(PhantomFilm, AtTheDefaultsBoneReadsAndLittleOfTheBodyIsWhite) {
    // The program's defaults: 55 kV, intensity 50, 25 passes, film curve 5 to 250, Leaf 70 x 70.
    DrrSettings settings;
    settings.part = GetParam();
    DrrSession session(m_device, settings);
    session.renderAndWait();
    const std::vector<std::uint32_t> film = session.filmPixels();
    ASSERT_EQ(film.size(), 256u * 256u);

    const FilmShares shares = filmShares(film);
    EXPECT_GT(shares.body, 0.05) << "the body barely shows on the film";
    EXPECT_LE(shares.plateau, 0.15) << "too much of the body is white";
    EXPECT_GE(shares.bone, 0.10) << "the bone does not stand out of the soft tissue";
}

INSTANTIATE_TEST_SUITE_P(Limbs, PhantomFilm, testing::Values("shoulder", "knee", "wrist"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
