// The body mask on a small CT-like volume: the body and the air it encloses keep their CT
// numbers; the couch, a speck of noise and the air around become -1024 HU.
#include "BodyMask.h"

#include <gtest/gtest.h>

namespace {

using ctimport::clearOutsideBody;

struct Box {
    int x0, x1, y0, y1, z0, z1;  // inclusive
};

void fill(phantom::HuVolume& v, Box b, std::int16_t hu) {
    for (int z = b.z0; z <= b.z1; ++z)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) v.at(x, y, z) = hu;
}

TEST(BodyMask, KeepsTheBodyWithWhatItEnclosesAndClearsTheRest) {
    phantom::HuVolume v(20, 16, 12, {1, 1, 1});
    fill(v, {0, 19, 0, 15, 0, 11}, -1000);
    fill(v, {4, 15, 2, 11, 0, 11}, 40);        // the body, cut by the first and last slice
    fill(v, {8, 10, 6, 8, 4, 6}, -1000);       // gas enclosed on every side
    fill(v, {6, 8, 4, 6, 0, 3}, -850);         // a lung base open to the first slice
    fill(v, {10, 12, 2, 3, 8, 9}, -1000);      // air at the skin, open to the outside in its slices
    fill(v, {0, 19, 13, 15, 0, 11}, 300);      // the couch, an air gap below the body
    fill(v, {1, 1, 0, 0, 5, 5}, -400);         // a speck of noise
    clearOutsideBody(v);

    EXPECT_EQ(v.at(5, 5, 5), 40) << "body";
    EXPECT_EQ(v.at(9, 7, 5), -1000) << "enclosed gas";
    EXPECT_EQ(v.at(7, 5, 0), -850) << "lung in the first slice";
    EXPECT_EQ(v.at(11, 2, 8), -1024) << "air open to the outside";
    EXPECT_EQ(v.at(5, 14, 5), -1024) << "couch";
    EXPECT_EQ(v.at(1, 0, 5), -1024) << "noise";
    EXPECT_EQ(v.at(0, 0, 0), -1024) << "air around";
}

TEST(BodyMask, AVolumeWithoutABodyIsRefused) {
    phantom::HuVolume v(4, 4, 4, {1, 1, 1});
    for (auto& h : v.hu) h = -900;
    EXPECT_THROW(clearOutsideBody(v), ctimport::CtImportError);
}

}  // namespace
