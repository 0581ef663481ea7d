// One small patient stored three ways, by each writer of the body parts: a block of soft
// tissue with a bone marker on the patient's right near the head. Voxelised from the phantoms'
// model, imported from a head CT's matrix in its DICOM order, and imported from NIfTI files
// in the two orientations of the bundled CT (R-A-S and L-P-S), it must render the same way: the
// marker on the film's left half (a radiograph is seen as if facing the patient) and in its
// upper half (the head at the top).
#include "FilmFixture.h"

#include "BodyPartFiles.h"
#include "HeadCt.h"
#include "Voxelise.h"
#ifdef KX_WITH_NIFTI
#include "NiftiCt.h"
#include "NiftiTestFile.h"
#endif

#include <cmath>

namespace {

using namespace kxorient;

// The patient: 80 mm across, 60 mm front to back, 100 mm head to foot, in 2 mm voxels; the
// marker's centre 25 mm to the patient's right of the middle and 35 mm towards the head.
constexpr int kColumns = 40, kRows = 30, kSlices = 50;
constexpr float kSpacingMm = 2;
constexpr float kRightMm = 25, kHeadwardMm = 35, kMarkerRadiusMm = 8;
constexpr int kSoftTissueHu = 40, kBoneHu = 1600;

// Whether a point, in millimetres from the middle towards the patient's right, front and
// head, lies in the marker.
bool inMarker(double right, double front, double head) {
    return std::hypot(right - kRightMm, front, head - kHeadwardMm) < kMarkerRadiusMm;
}

class MarkerTest : public FilmTest {
protected:
    void expectMarkerAtTheFilmsUpperLeft(const std::string& stem) {
        DrrSettings settings = wideFieldSettings(stem);
        settings.dataFolder = m_dir.path().string();
        const Film film = render(settings);
        ASSERT_FALSE(film.pixels.empty());
        const std::optional<FilmPoint> marker = film.brightCentre({}, 0.6);
        ASSERT_TRUE(marker) << stem << ": a flat film";
        EXPECT_LT(marker->x, 0.45) << stem << ": the patient's right must lie on the film's left";
        EXPECT_LT(marker->y, 0.45) << stem << ": the head must lie at the film's top";
    }
};

TEST_F(MarkerTest, PhantomVoxeliser) {
    phantom::Model model;
    // The model's frame: x towards the patient's left, y to the back, z to the feet.
    model.add(phantom::roundedBox({0, 0, 0}, {38, 28, 48}, 2), kSoftTissueHu);
    model.add(phantom::sphere({-kRightMm, 0, -kHeadwardMm}, kMarkerRadiusMm), kBoneHu);
    const phantom::HuVolume volume =
        phantom::voxelise(model, {kColumns, kRows, kSlices, {kSpacingMm, kSpacingMm, kSpacingMm}}, 2);
    std::string error;
    ASSERT_TRUE(phantom::writeBodyPart(m_dir.path(), "voxelised", volume, &error)) << error;
    expectMarkerAtTheFilmsUpperLeft("voxelised");
}

// The voxel's offset from the volume's middle, in voxels, along an axis of `count`.
double fromMiddle(int index, int count) { return index - (count - 1) / 2.0; }

TEST_F(MarkerTest, HeadCtMatrix) {
    // DICOM's order: columns from the patient's right to the left, rows from the back to the
    // face, slices from the feet up.
    std::string matrix;
    for (int slice = 0; slice < kSlices; ++slice)
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const bool marker = inMarker(-fromMiddle(column, kColumns) * kSpacingMm,
                                             fromMiddle(row, kRows) * kSpacingMm, fromMiddle(slice, kSlices) * kSpacingMm);
                const auto hu = static_cast<std::uint16_t>(marker ? kBoneHu : kSoftTissueHu);
                matrix += static_cast<char>(hu & 0xff);
                matrix += static_cast<char>(hu >> 8);
            }
    kxtest::writeFileBytes(m_dir / "matrix.dat", matrix);
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>matrix</key><dict><key>dtype</key><string>int16</string><key>shape</key><array><integer>" +
        std::to_string(kSlices) + "</integer><integer>" + std::to_string(kRows) + "</integer><integer>" +
        std::to_string(kColumns) + "</integer></array></dict>\n<key>spacing</key><array><real>2</real><real>2</real>"
        "<real>2</real></array>\n</dict>\n</plist>\n";
    kxtest::writeFileBytes(m_dir / "main.plist", plist);
    std::string error;
    ASSERT_TRUE(ctimport::importHeadCt(m_dir / "matrix.dat", m_dir / "main.plist", m_dir.path(), "headct", &error))
        << error;
    expectMarkerAtTheFilmsUpperLeft("headct");
}

#ifdef KX_WITH_NIFTI
// A NIfTI file whose affine flips the index axes by `signs` (RAS: +1 counts towards the
// patient's right, front and head); each voxel's place in the patient comes from the affine.
void writeNiftiPatient(const std::filesystem::path& path, std::array<float, 3> signs) {
    kxtest::NiftiTestFile file;
    file.counts = {kColumns, kRows, kSlices};
    file.setDiagonalSform(signs, {kSpacingMm, kSpacingMm, kSpacingMm});
    std::vector<int> values;
    for (int k = 0; k < kSlices; ++k)
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                const bool marker = inMarker(signs[0] * fromMiddle(i, kColumns) * kSpacingMm,
                                             signs[1] * fromMiddle(j, kRows) * kSpacingMm,
                                             signs[2] * fromMiddle(k, kSlices) * kSpacingMm);
                values.push_back(marker ? kBoneHu : kSoftTissueHu);
            }
    file.voxels = kxtest::int16Voxels(values);
    kxtest::writeNiftiBytes(path, kxtest::niftiBytes(file));
}

TEST_F(MarkerTest, NiftiFilesInBothOrientationsOfTheBundledCt) {
    const struct {
        const char* stem;
        std::array<float, 3> signs;
    } files[] = {{"ras", {1, 1, 1}}, {"lps", {-1, -1, 1}}};
    for (const auto& f : files) {
        const std::filesystem::path path = m_dir / (std::string(f.stem) + ".nii.gz");
        writeNiftiPatient(path, f.signs);
        std::string error;
        ASSERT_TRUE(ctimport::importNiftiCt(path, m_dir.path(), f.stem, std::nullopt, &error)) << error;
        expectMarkerAtTheFilmsUpperLeft(f.stem);
    }
}
#endif

}  // namespace
