// The head-CT converter on tiny synthetic projects: metadata from the plist, slices turned
// head to foot, rows front to back and columns to start at the patient's left, CT numbers
// clamped, what lies apart from the head cleared, and unusable input refused with nothing
// written.
#include "HeadCt.h"

#include "TestSupport.h"
#include "gpu/DdsFile.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace ctimport;

// Wraps the given entries in a whole project plist. Both arguments go in verbatim, so callers pass
// ready-made XML elements and can leave out or spoil just one of them. The empty dictionary, the
// escaped ampersand, the XML comment and the unrelated window_level key are there for the reader
// to step over on its way to the shape and the spacing.
std::string plist(const std::string& matrixEntries, const std::string& spacing) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>annotations</key>\n\t<dict>\n\t</dict>\n"
           "\t<key>name</key>\n\t<string>Tiny &amp; synthetic</string>\n"
           "\t<!-- a comment -->\n"
           "\t<key>matrix</key>\n\t<dict>\n" + matrixEntries + "\t</dict>\n"
           "\t<key>spacing</key>\n\t<array>\n" + spacing + "\t</array>\n"
           "\t<key>window_level</key>\n\t<real>-18.0</real>\n"
           "</dict>\n</plist>\n";
}

// The sizes run slices, rows, columns, the reverse of x, y, z. At two bytes a voxel the matching
// matrix holds 2 * 3 * 4 * 2 = 48 bytes.
const std::string kShape234 =
    "\t\t<key>dtype</key>\n\t\t<string>int16</string>\n"
    "\t\t<key>shape</key>\n\t\t<array>\n\t\t\t<integer>2</integer>\n\t\t\t<integer>3</integer>\n"
    "\t\t\t<integer>4</integer>\n\t\t</array>\n";
// Three different values in x, y, z order, so that two swapped axes cannot pass.
const std::string kSpacing = "\t\t<real>0.5</real>\n\t\t<real>0.75</real>\n\t\t<real>1.5</real>\n";

// Raw int16 little-endian; value(slice, row, column) = slice * 100 + row * 10 + column, with two
// voxels beyond the 12-bit scale.
std::string matrix234() {
    std::string bytes;
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                std::int16_t v = static_cast<std::int16_t>(s * 100 + r * 10 + c);
                // These two replace the computed values 0 and 123, at the first and the last voxel
                // of the file.
                if (s == 0 && r == 0 && c == 0) v = -2000;
                if (s == 1 && r == 2 && c == 3) v = 4000;
                // The cast to unsigned comes before the split, so a negative value gives its
                // two's-complement bytes: -2000 is 0xF830 and is stored as 30 F8.
                bytes += static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
                bytes += static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
            }
    return bytes;
}

// Members initialise in declaration order, so dir must stay ahead of the three paths built from
// it. The out folder is only named here, never created, which lets a test take its existence as a
// sign that the importer wrote something.
struct Project {
    kxtest::TempDir dir;
    std::filesystem::path matrix = dir / "matrix.dat";
    std::filesystem::path plistPath = dir / "main.plist";
    std::filesystem::path out = dir / "data";

    Project(const std::string& plistText, const std::string& matrixBytes) {
        kxtest::writeFileBytes(plistPath, plistText);
        kxtest::writeFileBytes(matrix, matrixBytes);
    }
    bool import(std::string* error) { return importHeadCt(matrix, plistPath, out, "skull", error); }
};

TEST(HeadCt, ReadsShapeAndSpacingFromThePlist) {
    const CtMetadata m = readCtMetadata(plist(kShape234, kSpacing));
    EXPECT_EQ(m.slices, 2);
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.columns, 4);
    EXPECT_FLOAT_EQ(m.spacing.x, 0.5f);
    EXPECT_FLOAT_EQ(m.spacing.y, 0.75f);
    EXPECT_FLOAT_EQ(m.spacing.z, 1.5f);
}

TEST(HeadCt, WritesSlicesHeadToFootRowsFrontToBackAndColumnsFromTheLeftWithClampedCtNumbers) {
    Project p(plist(kShape234, kSpacing), matrix234());
    std::string error;
    ASSERT_TRUE(p.import(&error)) << error;

    DdsVolume dds;
    ASSERT_EQ(readDdsVolume((p.out / "skull.dds").string(), &dds, &error), S_OK) << error;
    ASSERT_EQ(dds.width, 4u);
    ASSERT_EQ(dds.height, 3u);
    ASSERT_EQ(dds.depth, 2u);
    // Undoes the stored encoding: joins the two little-endian bytes, divides by 16 and takes off
    // the offset of 1024. x runs fastest, then y, then z. A stored 18320 gives 1145 and so 121,
    // which is slice 1, row 2, column 1 of the file.
    auto stored = [&](int x, int y, int z) {
        const size_t i = 2 * ((static_cast<size_t>(z) * 3 + y) * 4 + x);
        return (dds.voxels[i] | dds.voxels[i + 1] << 8) / 16 - 1024;
    };
    EXPECT_EQ(stored(2, 0, 0), 121) << "the top slice is the file's last, the front row its last";
    EXPECT_EQ(stored(2, 0, 1), 21) << "the bottom slice is the file's first";
    EXPECT_EQ(stored(2, 2, 0), 101) << "the back row is the file's first";
    EXPECT_EQ(stored(0, 1, 0), 113) << "the patient's left, the first column, is the file's last";
    EXPECT_EQ(stored(3, 1, 0), 110) << "the patient's right is the file's first column";
    EXPECT_EQ(stored(3, 2, 1), -1024) << "clamped below";
    EXPECT_EQ(stored(0, 0, 0), 3071) << "clamped above";
    // Each extent is count times spacing, turned from millimetres into metres: 4 * 0.5, 3 * 0.75
    // and 2 * 1.5.
    EXPECT_EQ(kxtest::readFileBytes(p.out / "skull.dat"), "0.002 0.00225 0.003\n0.002 0.00225 0.003\n0 0 0\n");
}

TEST(HeadCt, ClearsWhatLiesApartFromTheHead) {
    // This shape comes without a dtype entry, and the import must still succeed.
    const std::string shape =
        "<key>shape</key><array><integer>2</integer><integer>3</integer><integer>6</integer></array>";
    std::string matrix;
    for (int voxel = 0; voxel < 2 * 3 * 6; ++voxel) {
        const int column = voxel % 6;
        // Every row repeats this pattern, so the air column parts the head from the ring through
        // the whole volume. The ring is denser than the head, so its value alone does not mark it
        // as something to clear.
        const std::int16_t hu = column < 3 ? 40 : column == 3 ? -1000 : 300;  // head, air, the scanner's ring
        matrix += static_cast<char>(static_cast<std::uint16_t>(hu) & 0xff);
        matrix += static_cast<char>(static_cast<std::uint16_t>(hu) >> 8);
    }
    Project p(plist(shape, kSpacing), matrix);
    std::string error;
    ASSERT_TRUE(p.import(&error)) << error;
    DdsVolume dds;
    ASSERT_EQ(readDdsVolume((p.out / "skull.dds").string(), &dds, &error), S_OK) << error;
    // Reads the first row of the first slice only, where x alone gives the byte offset. Columns
    // are mirrored, so x = 0 is the file's column 5 and x = 5 its column 0.
    auto stored = [&](int x) { return (dds.voxels[2 * x] | dds.voxels[2 * x + 1] << 8) / 16 - 1024; };
    EXPECT_EQ(stored(0), -1024) << "the ring, in the file's last columns";
    EXPECT_EQ(stored(5), 40) << "the head, in the file's first columns";
}

TEST(HeadCt, UnusableInputIsRefusedAndNothingIsWritten) {
    // Two bytes short of the full 48, so exactly one voxel is missing.
    const std::string shortMatrix = matrix234().substr(0, 46);
    struct Case {
        const char* what;
        std::string plistText, matrixBytes, expected;
    };
    // Each case spoils one thing and keeps the rest usable, and expected is a fragment its error
    // must contain. The float32 case cuts the int16 entry off kShape234 so that only one dtype
    // remains, and the last case ends the text before its closing tags.
    const Case cases[] = {
        {"matrix shorter than its shape", plist(kShape234, kSpacing), shortMatrix, "46 bytes"},
        {"matrix longer than its shape", plist(kShape234, kSpacing), matrix234() + "xx", "50 bytes"},
        {"no shape", plist("\t\t<key>dtype</key><string>int16</string>\n", kSpacing), matrix234(), "\"shape\""},
        {"other voxel type", plist("<key>dtype</key><string>float32</string>\n" + kShape234.substr(kShape234.find("\t\t<key>shape")), kSpacing),
         matrix234(), "float32"},
        {"two spacings", plist(kShape234, "<real>0.5</real><real>0.5</real>"), matrix234(), "spacing"},
        {"zero spacing", plist(kShape234, "<real>0.5</real><real>0</real><real>1</real>"), matrix234(), "y spacing"},
        {"text for a size", plist("<key>shape</key><array><integer>2</integer><string>3</string><integer>4</integer></array>", kSpacing),
         matrix234(), "row count"},
        {"broken XML", plist(kShape234, kSpacing).substr(0, 300), matrix234(), "plist"},
    };
    for (const Case& c : cases) {
        // A new project for each case, so output from one cannot be mistaken for output of the
        // next.
        Project p(c.plistText, c.matrixBytes);
        std::string error;
        EXPECT_FALSE(p.import(&error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(p.out)) << c.what;
    }
}

}  // namespace
