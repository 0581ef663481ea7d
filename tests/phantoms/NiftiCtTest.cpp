// The NIfTI CT import on tiny files written by hand: each file's affine mapped onto the body
// part's axes (the orientations of the two bundled volumes, a permuted one, a qform), the
// spacing and the scaling kept, slices kept by range, and every unusable file refused with its
// reason and nothing written.
#include "NiftiCt.h"
#include "NiftiTestFile.h"

#include "TestSupport.h"
#include "gpu/DdsFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace ctimport;
using kxtest::NiftiTestFile;

constexpr int kNi = 4, kNj = 3, kNk = 2;

// value(i, j, k) = 100 k + 10 j + i: every voxel tells where it was stored.
std::vector<int> indexValues() {
    std::vector<int> values;
    for (int k = 0; k < kNk; ++k)
        for (int j = 0; j < kNj; ++j)
            for (int i = 0; i < kNi; ++i) values.push_back(100 * k + 10 * j + i);
    return values;
}

NiftiTestFile indexFile() {
    NiftiTestFile f;
    f.counts = {kNi, kNj, kNk};
    f.voxels = kxtest::int16Voxels(indexValues());
    return f;
}

struct Imported {
    bool ok = false;
    std::string error;
    DdsVolume dds;
    std::string dat;

    int hu(int x, int y, int z) const {
        const size_t at = 2 * ((static_cast<size_t>(z) * dds.height + y) * dds.width + x);
        return (dds.voxels[at] | dds.voxels[at + 1] << 8) / 16 - 1024;
    }
};

class NiftiImport : public testing::Test {
protected:
    Imported import(const std::string& bytes, const std::string& name = "ct.nii.gz",
                    std::optional<SliceRange> slices = std::nullopt) {
        const std::filesystem::path file = m_dir / name;
        kxtest::writeNiftiBytes(file, bytes);
        return importFile(file, slices);
    }
    Imported importFile(const std::filesystem::path& file, std::optional<SliceRange> slices = std::nullopt) {
        Imported r;
        std::filesystem::remove_all(out());
        r.ok = importNiftiCt(file, out(), "part", slices, &r.error);
        if (!r.ok) return r;
        std::string error;
        EXPECT_EQ(readDdsVolume((out() / "part.dds").string(), &r.dds, &error), S_OK) << error;
        r.dat = kxtest::readFileBytes(out() / "part.dat");
        return r;
    }
    std::filesystem::path out() const { return m_dir / "data"; }

    kxtest::TempDir m_dir;
};

// Where each body-part voxel (x columns from the patient's left, y rows from the front, z slices
// from the head) must come from in the file, worked out from the affine by hand.
using FileIndex = std::function<std::array<int, 3>(int x, int y, int z)>;

struct AxesCase {
    const char* what;
    NiftiTestFile file;
    std::array<unsigned, 3> size;
    std::string dat;
    FileIndex from;
};

NiftiTestFile withSform(std::array<std::array<float, 4>, 3> sform) {
    NiftiTestFile f = indexFile();
    f.sform = sform;
    return f;
}

NiftiTestFile withQformOnly(std::array<float, 3> quaternion) {
    NiftiTestFile f = indexFile();
    f.sformCode = 0;
    f.qformCode = 1;
    f.quaternion = quaternion;
    f.pixdim = {0.5f, 0.75f, 1.5f};
    return f;
}

TEST_F(NiftiImport, AxesFollowTheAffine) {
    const std::string dat452 = "0.002 0.00225 0.003\n0.002 0.00225 0.003\n0 0 0\n";
    NiftiTestFile sformOverQform = withSform({{{0.5f, 0, 0, 0}, {0, 0.75f, 0, 0}, {0, 0, 1.5f, 0}}});
    sformOverQform.qformCode = 1;
    sformOverQform.quaternion = {0, 0, 1};
    const AxesCase cases[] = {
        // i to the right, j to the front, k to the head: column i, rows and slices reversed.
        {"R-A-S", withSform({{{0.5f, 0, 0, 0}, {0, 0.75f, 0, 0}, {0, 0, 1.5f, 0}}}), {4, 3, 2}, dat452,
         [](int x, int y, int z) { return std::array{x, kNj - 1 - y, kNk - 1 - z}; }},
        // i to the left, j to the back, k to the head: columns and slices reversed, rows kept.
        {"L-P-S", withSform({{{-0.5f, 0, 0, 0}, {0, -0.75f, 0, 0}, {0, 0, 1.5f, 0}}}), {4, 3, 2}, dat452,
         [](int x, int y, int z) { return std::array{kNi - 1 - x, y, kNk - 1 - z}; }},
        // i to the right, j to the feet (1.5 mm), k to the back (0.75 mm): j gives the slices, k the rows.
        {"coronal", withSform({{{0.5f, 0, 0, 0}, {0, 0, -0.75f, 0}, {0, -1.5f, 0, 0}}}), {4, 2, 3},
         "0.002 0.0015 0.0045\n0.002 0.0015 0.0045\n0 0 0\n", [](int x, int y, int z) { return std::array{x, z, y}; }},
        // A half turn about the head-foot axis: L-P-S, spacing from pixdim.
        {"qform", withQformOnly({0, 0, 1}), {4, 3, 2}, dat452,
         [](int x, int y, int z) { return std::array{kNi - 1 - x, y, kNk - 1 - z}; }},
        {"sform before qform", sformOverQform, {4, 3, 2}, dat452,
         [](int x, int y, int z) { return std::array{x, kNj - 1 - y, kNk - 1 - z}; }},
    };
    for (const AxesCase& c : cases) {
        const Imported r = import(kxtest::niftiBytes(c.file));
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        ASSERT_EQ((std::array{r.dds.width, r.dds.height, r.dds.depth}), c.size) << c.what;
        EXPECT_EQ(r.dat, c.dat) << c.what;
        for (unsigned z = 0; z < c.size[2]; ++z)
            for (unsigned y = 0; y < c.size[1]; ++y)
                for (unsigned x = 0; x < c.size[0]; ++x) {
                    const auto [i, j, k] = c.from(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
                    ASSERT_EQ(r.hu(x, y, z), 100 * k + 10 * j + i) << c.what << " at " << x << ", " << y << ", " << z;
                }
    }
}

TEST_F(NiftiImport, StoredValuesBecomeCtNumbersThroughTheScaling) {
    struct Case {
        const char* what;
        int datatype;
        float slope, intercept;
        std::vector<int> stored, hu;
    };
    const Case cases[] = {
        {"slope and intercept", 512 /* DT_UINT16 */, 0.5f, -1024, {2048, 100, 10000, 0, 2100, 3000, 4000, 5000},
         {0, -974, 3071, -1024, 26, 476, 976, 1476}},
        {"slope 0: no scaling", 8 /* DT_INT32 */, 0, 55, {-3000, -1024, 0, 40, 1500, 3071, 3072, 70000},
         {-1024, -1024, 0, 40, 1500, 3071, 3071, 3071}},
    };
    for (const Case& c : cases) {
        NiftiTestFile f;
        f.datatype = c.datatype;
        f.slope = c.slope;
        f.intercept = c.intercept;
        f.setDiagonalSform({1, -1, -1}, {1, 1, 1});  // stored in the body part's own order
        f.voxels = c.datatype == 8 ? kxtest::int32Voxels(c.stored) : kxtest::uint16Voxels(c.stored);
        const std::filesystem::path file = m_dir / "scaled.nii";
        kxtest::writeNiftiBytes(file, kxtest::niftiBytes(f));
        const phantom::HuVolume v = loadNiftiCt(file);
        for (int n = 0; n < 8; ++n) EXPECT_EQ(v.hu[n], c.hu[n]) << c.what << " voxel " << n;
    }
}

TEST_F(NiftiImport, KeepsTheSlicesOfItsRangeCountedFromTheHead) {
    NiftiTestFile f;
    f.counts = {2, 2, 3};
    f.setDiagonalSform({1, -1, -1}, {1, 1, 2});  // k runs to the feet: slice z is k
    f.voxels = kxtest::int16Voxels({0, 1, 2, 3, 100, 101, 102, 103, 200, 201, 202, 203});
    const Imported r = import(kxtest::niftiBytes(f), "three.nii.gz", SliceRange{1, 2});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dds.depth, 2u);
    EXPECT_EQ(r.hu(1, 1, 0), 103);
    EXPECT_EQ(r.hu(0, 0, 1), 200);
    EXPECT_EQ(r.dat, "0.002 0.002 0.004\n0.002 0.002 0.004\n0 0 0\n");
}

// A file of 16 x 16 x 16 voxels whose bytes do not compress away, so that cutting the
// compressed file short cuts into its voxels, not its header.
NiftiTestFile noisyFile() {
    NiftiTestFile f;
    f.counts = {16, 16, 16};
    std::vector<int> values(16 * 16 * 16);
    unsigned seed = 12345;
    for (int& v : values) v = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 2000;
    f.voxels = kxtest::int16Voxels(values);
    return f;
}

TEST_F(NiftiImport, UnusableFilesAreRefusedWithTheirReasonAndNothingIsWritten) {
    const NiftiTestFile good = noisyFile();
    auto changed = [&](const std::function<void(NiftiTestFile&)>& change) {
        NiftiTestFile f = good;
        change(f);
        return kxtest::niftiBytes(f);
    };
    std::string noMagic = kxtest::niftiBytes(good);
    noMagic.replace(344, 4, std::string(4, '\0'));
    const float angle = 0.5236f;  // 30 degrees
    struct Case {
        const char* what;
        std::string bytes, name, expected;
        std::optional<SliceRange> slices = std::nullopt;
    };
    const Case cases[] = {
        {"not NIfTI at all", std::string(600, 'x'), "text.nii", "not a NIfTI file"},
        {"header cut short", kxtest::niftiBytes(good).substr(0, 200), "short.nii", "not a NIfTI file"},
        {"no NIfTI magic (an ANALYZE header)", noMagic, "analyze.nii", "no orientation"},
        {"voxels cut short", kxtest::niftiBytes(good).substr(0, 352 + 8000), "cut.nii", "ends early"},
        {"a series of volumes", changed([](NiftiTestFile& f) {
             f.series = 2;
             f.voxels += f.voxels;
         }), "series.nii",
         "series"},
        {"complex voxels", changed([](NiftiTestFile& f) {
             f.datatype = 32;
             f.voxels.append(f.voxels.size() * 3, '\0');
         }),
         "complex.nii", "not CT numbers"},
        {"colour voxels", changed([](NiftiTestFile& f) {
             f.datatype = 128;
             f.voxels.resize(16 * 16 * 16 * 3);
         }),
         "rgb.nii", "not CT numbers"},
        {"no orientation", changed([](NiftiTestFile& f) {
             f.sformCode = 0;
             f.qformCode = 0;
         }), "plain.nii",
         "no orientation"},
        {"oblique axes", changed([&](NiftiTestFile& f) {
             f.sform[0] = {std::cos(angle), -std::sin(angle), 0, 0};
             f.sform[1] = {std::sin(angle), std::cos(angle), 0, 0};
         }),
         "oblique.nii", "30 degrees off"},
        {"two axes along one", changed([](NiftiTestFile& f) {
             f.sform[0] = {1, 1, 0, 0};
             f.sform[1] = {0, 0.01f, 0, 0};
         }), "twice.nii",
         "same patient axis"},
        {"no spacing", changed([](NiftiTestFile& f) { f.sform[2] = {0, 0, 0, 0}; }), "flat.nii", "voxel spacing"},
        {"slices beyond the volume", kxtest::niftiBytes(good), "range.nii", "not within", SliceRange{10, 16}},
        {"slices the wrong way round", kxtest::niftiBytes(good), "range.nii", "not within", SliceRange{5, 4}},
    };
    for (const Case& c : cases) {
        const Imported r = import(c.bytes, c.name, c.slices);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.name), std::string::npos) << c.what << " names no file: " << r.error;
        EXPECT_FALSE(std::filesystem::exists(out())) << c.what;
    }
}

TEST_F(NiftiImport, ACompressedFileCutShortIsRefused) {
    const std::filesystem::path whole = m_dir / "whole.nii.gz";
    kxtest::writeNiftiBytes(whole, kxtest::niftiBytes(noisyFile()));
    const std::string compressed = kxtest::readFileBytes(whole);
    const std::filesystem::path cut = m_dir / "cut.nii.gz";
    kxtest::writeFileBytes(cut, compressed.substr(0, compressed.size() * 3 / 4));
    const Imported r = importFile(cut);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("ends early"), std::string::npos) << r.error;
    EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(NiftiImport, AMissingFileIsRefused) {
    const Imported r = importFile(m_dir / "absent.nii.gz");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot open"), std::string::npos) << r.error;
    EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
