// The generator's contract with the engine: the CT-number encoding, the .dat text, the voxel
// layout of the written files, anti-aliased edges, and that every bundled part holds bone.
#include "BodyPartFiles.h"
#include "BodyParts.h"
#include "HuVolume.h"
#include "Voxelise.h"

#include "TestSupport.h"
#include "gpu/DdsFile.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace phantom;

TEST(PhantomEncoding, CtNumbersMapToTheTwelveBitScaleTimesSixteen) {
    struct Case {
        int hu;
        std::uint16_t stored;
    };
    const Case cases[] = {{-1024, 0}, {-3000, 0}, {-1000, 24 * 16}, {0, 1024 * 16},
                          {40, 1064 * 16}, {3071, 4095 * 16}, {3072, 4095 * 16}, {30000, 4095 * 16}};
    for (const Case& c : cases) EXPECT_EQ(encodeHu(c.hu), c.stored) << "HU " << c.hu;
}

TEST(PhantomEncoding, VoxelsAreLittleEndianInVolumeOrder) {
    HuVolume v(2, 1, 1, {1, 1, 1});
    v.at(0, 0, 0) = 0;     // index 1024 -> 0x4000
    v.at(1, 0, 0) = -1009; // index 15 -> 0x00F0
    EXPECT_EQ(encodeVoxels(v), (std::vector<std::uint8_t>{0x00, 0x40, 0xF0, 0x00}));
}

TEST(PhantomDat, NineNumbersInMetresWhateverTheLocale) {
    // A decimal-comma locale must not leak into the file, when the machine has one.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    HuVolume v(256, 200, 100, {1.0f, 1.0f, 1.5f});
    const std::string text = formatDat(v);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(text, "0.256 0.2 0.15\n0.256 0.2 0.15\n0 0 0\n") << (german ? "under de_DE" : "C locale only");
}

// A marker at the patient's left, front or top must land at index 0 of that axis, on a grid
// whose axes all differ in length so a swap cannot pass.
TEST(PhantomLayout, MarkersAtLeftFrontTopLandAtIndexZero) {
    const GridSpec grid{10, 12, 14, {1, 1, 1}};
    struct Case {
        const char* where;
        Vec3 marker;
        int axis;
    };
    const Case cases[] = {{"patient's left", {4.5f, 0, 0}, 0}, {"front", {0, -5.5f, 0}, 1}, {"top", {0, 0, -6.5f}, 2}};
    for (const Case& c : cases) {
        Model model;
        model.add(sphere(c.marker, 0.9f), hu::kCortical);
        const HuVolume v = voxelise(model, grid, 2);
        int first[3] = {grid.width / 2, grid.height / 2, grid.depth / 2};
        int last[3] = {grid.width / 2, grid.height / 2, grid.depth / 2};
        first[c.axis] = 0;
        last[c.axis] = (c.axis == 0 ? grid.width : c.axis == 1 ? grid.height : grid.depth) - 1;
        EXPECT_GT(v.at(first[0], first[1], first[2]), 0) << c.where;
        EXPECT_EQ(v.at(last[0], last[1], last[2]), hu::kAir) << c.where;
    }
}

TEST(PhantomLayout, WrittenFilesKeepColumnsRowsAndSlices) {
    kxtest::TempDir dir;
    HuVolume v(3, 4, 5, {1, 1, 1});
    for (auto& h : v.hu) h = -1000;
    v.at(2, 0, 0) = 100;
    v.at(0, 3, 0) = 200;
    v.at(0, 0, 4) = 300;
    std::string error;
    ASSERT_TRUE(writeBodyPart(dir.path(), "part", v, &error)) << error;

    DdsVolume dds;
    ASSERT_EQ(readDdsVolume((dir / "part.dds").string(), &dds, &error), S_OK) << error;
    EXPECT_EQ(dds.format, D3DFMT_L16);
    EXPECT_EQ(dds.width, 3u);
    EXPECT_EQ(dds.height, 4u);
    EXPECT_EQ(dds.depth, 5u);
    EXPECT_EQ(dds.voxels, encodeVoxels(v));
    EXPECT_EQ(kxtest::readFileBytes(dir / "part.dat"), "0.003 0.004 0.005\n0.003 0.004 0.005\n0 0 0\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary left";
}

TEST(PhantomEdges, BoundaryVoxelsBlendBetweenTheTwoTissues) {
    const GridSpec grid{24, 24, 24, {1, 1, 1}};
    Model model;
    const Vec3 centre{0.3f, -0.2f, 0.1f};
    model.add(sphere(centre, 7.3f), hu::kCortical);
    const HuVolume v = voxelise(model, grid, 3);
    int blended = 0;
    for (int z = 0; z < grid.depth; ++z)
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                const float h = v.at(x, y, z);
                const float r = length(voxelCentre(grid, x, y, z) - centre);
                ASSERT_GE(h, hu::kAir);
                ASSERT_LE(h, hu::kCortical);
                if (r < 6.0f) {
                    ASSERT_EQ(h, hu::kCortical);
                }
                if (r > 8.6f) {
                    ASSERT_EQ(h, hu::kAir);
                }
                if (h > hu::kAir && h < hu::kCortical) ++blended;
            }
    // Only the shell of voxels cut by the surface is blended: roughly its area in voxels.
    EXPECT_GT(blended, 300);
}

// Every bundled part, sampled coarsely, holds cortical and cancellous bone and soft tissue:
// catches a recipe whose bones are painted over by a later layer or fall outside its field.
TEST(PhantomParts, EveryBundledPartHoldsBoneAndSoftTissue) {
    const std::vector<std::string> stems{"skull", "cspine", "shoulder", "lspine", "pelvis", "knee", "wrist"};
    ASSERT_EQ(bodyParts().size(), stems.size());
    for (const std::string& stem : stems) {
        const BodyPart* part = findBodyPart(stem);
        ASSERT_NE(part, nullptr) << stem;
        const float coarse = 3.0f;  // a few millimetres: enough to tell bone from soft tissue
        GridSpec grid = part->grid;
        grid.width = static_cast<int>(grid.width / coarse);
        grid.height = static_cast<int>(grid.height / coarse);
        grid.depth = static_cast<int>(grid.depth / coarse);
        grid.spacing = grid.spacing * coarse;
        const HuVolume v = voxelise(part->build(), grid);
        int cortical = 0, cancellous = 0, soft = 0;
        for (std::int16_t h : v.hu) {
            cortical += h >= 1200 && h <= 2600;
            cancellous += h >= 150 && h <= 700;
            soft += h >= 30 && h <= 60;
        }
        EXPECT_GT(cortical, 50) << stem;
        EXPECT_GT(cancellous, 50) << stem;
        EXPECT_GT(soft, static_cast<int>(v.hu.size() / 20)) << stem;
    }
}

}  // namespace
