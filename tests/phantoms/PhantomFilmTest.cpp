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

// Blue, the film's brightest channel, from the last film the session rendered; row 0 at the top.
std::vector<int> filmBlue(DrrSession& session) {
    cDRR_Engine& engine = session.engine();
    const UINT side = static_cast<UINT>(engine.m_targetWidth);
    std::vector<int> blue;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(engine.m_pDevice->CreateOffscreenPlainSurface(side, side, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                             nullptr)))
        return blue;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(engine.m_pDevice->GetRenderTargetData(engine.m_pTextureSurface4, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (UINT y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                     y * locked.Pitch);
            for (UINT x = 0; x < side; ++x) blue.push_back(static_cast<int>(row[x] & 0xFFu));
        }
        copy->UnlockRect();
    }
    copy->Release();
    return blue;
}

struct FilmShares {
    double body = 0;     // of the whole film: pixels the body darkens the film less than air does
    double plateau = 0;  // of the body's pixels: at the top of the film curve (blue 240 or more)
    double bone = 0;     // of the body's pixels: at least mid-grey (blue 96 or more)
};

FilmShares filmShares(const std::vector<int>& blue) {
    constexpr int kBody = 8, kBone = 96, kPlateau = 240;
    int body = 0, bone = 0, plateau = 0;
    for (int b : blue) {
        body += b >= kBody;
        bone += b >= kBone;
        plateau += b >= kPlateau;
    }
    if (body == 0) return {};
    return {static_cast<double>(body) / static_cast<double>(blue.size()), static_cast<double>(plateau) / body,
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
    DrrSettings settings;  // the program's defaults: 55 kV, intensity 50, 25 passes, film curve 5 to 250, Leaf 70 x 70
    settings.part = GetParam();
    DrrSession session(m_device, settings);
    session.renderAndWait();
    const std::vector<int> blue = filmBlue(session);
    ASSERT_EQ(blue.size(), 256u * 256u);

    const FilmShares shares = filmShares(blue);
    EXPECT_GT(shares.body, 0.05) << "the body barely shows on the film";
    EXPECT_LE(shares.plateau, 0.15) << "too much of the body is white";
    EXPECT_GE(shares.bone, 0.10) << "the bone does not stand out of the soft tissue";
}

INSTANTIATE_TEST_SUITE_P(Limbs, PhantomFilm, testing::Values("shoulder", "knee", "wrist"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
