// The DDS volume reader and writer. Files are made by a small generator here that lays the
// header out field by field from the format's description, independently of the code under
// test, so both the reader's checks and the writer's output are held against it.
#include "gpu/DdsFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

// Header flags as the format documents them.
constexpr std::uint32_t kDefaultFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000 | 0x800000;
// Both bits are part of kDefaultFlags, so a test drops one with `flags &= ~k...` and leaves the
// rest of the header valid.
constexpr std::uint32_t kDepthFlag = 0x800000, kPitchFlag = 0x8;
constexpr std::uint32_t kLuminance = 0x20000, kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40;
constexpr std::uint32_t kVolumeCaps = 0x200000;

// The three extension fields that the tests vary. makeDds writes the extension's other two 32-bit
// words as zero, which makes 20 bytes in all.
struct Dx10Header {
    std::uint32_t format = 61;  // R8_UNORM
    std::uint32_t dimension = 4;  // 3-D texture
    std::uint32_t arraySize = 1;
};

// The defaults describe a valid L8 volume of 3 x 2 x 4 voxels, 24 bytes of data. A test changes
// just the fields it is about, so a refusal can be traced to that change.
struct HeaderFields {
    std::uint32_t magic = 0x20534444;  // "DDS "
    std::uint32_t headerSize = 124;
    std::uint32_t flags = kDefaultFlags;
    std::uint32_t width = 3, height = 2, depth = 4;
    std::optional<std::uint32_t> pitch;  // row bytes when not given
    std::uint32_t pixelFormatSize = 32;
    std::uint32_t pixelFormatFlags = kLuminance;
    std::uint32_t fourCc = 0;
    std::uint32_t bitCount = 8;
    std::uint32_t redMask = 0xFF;
    std::uint32_t caps2 = kVolumeCaps;
    std::optional<Dx10Header> dx10;

    // An extension header outranks bitCount: with dx10 set, format 56 means two bytes and other
    // formats one, whatever bitCount says. Formats the reader refuses also count as one byte here,
    // which is enough because those cases expect the format itself to be reported.
    std::uint32_t bytesPerVoxel() const { return (dx10 ? dx10->format == 56 : bitCount == 16) ? 2 : 1; }
    std::uint32_t rowBytes() const { return width * bytesPerVoxel(); }
    // An explicit pitch may be longer or shorter than a row. It goes into the header as given;
    // makeDds pads rows up to a longer one but never cuts them to a shorter one.
    std::uint32_t rowPitch() const { return pitch.value_or(rowBytes()); }
};

// Low byte first, whatever the byte order of the machine running the test: 0x20534444 becomes 44
// 44 53 20, which reads "DDS ".
void append32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// A file for `fields` whose voxels are `voxels` (tightly packed), each row stretched to the pitch
// with 0xEE bytes.
std::string makeDds(const HeaderFields& fields, const std::string& voxels) {
    std::string bytes;
    append32(bytes, fields.magic);
    append32(bytes, fields.headerSize);
    append32(bytes, fields.flags);
    // Height comes before width in this layout. Swapping the two lines would still give a
    // plausible file, but with 2 x 3 slices.
    append32(bytes, fields.height);
    append32(bytes, fields.width);
    // This field lies at byte 20 of the file, after five 32-bit words. Tests that overwrite the
    // pitch in a finished file rely on that offset.
    append32(bytes, fields.rowPitch());
    append32(bytes, fields.depth);
    append32(bytes, 1);  // mip levels
    // Eight words are 32 bytes, and these 44 reserved bytes place the pixel format at byte 76.
    bytes.append(44, '\0');
    append32(bytes, fields.pixelFormatSize);
    append32(bytes, fields.pixelFormatFlags);
    append32(bytes, fields.fourCc);
    append32(bytes, fields.bitCount);
    append32(bytes, fields.redMask);
    append32(bytes, 0);  // green, blue and alpha masks
    append32(bytes, 0);
    append32(bytes, 0);
    append32(bytes, 0x1000);  // DDSCAPS_TEXTURE
    append32(bytes, fields.caps2);
    // The last reserved words end the header at byte 128: 4 for the magic and the 124 that
    // headerSize states. With an extension the voxels start at 148 instead.
    bytes.append(12, '\0');
    if (fields.dx10) {
        append32(bytes, fields.dx10->format);
        append32(bytes, fields.dx10->dimension);
        append32(bytes, 0);
        append32(bytes, fields.dx10->arraySize);
        append32(bytes, 0);
    }
    const std::size_t row = fields.rowBytes();
    // A zero width makes `row` zero, and `at` would then never advance, so the loop is skipped and
    // the file ends after its header. When `row` exceeds what is left of `voxels`, append copies
    // only the remainder, so a header claiming a width of 65536 still yields a file with just 24
    // voxel bytes.
    for (std::size_t at = 0; row != 0 && at < voxels.size(); at += row) {
        bytes.append(voxels, at, row);
        // The test keeps the unsigned subtraction from wrapping when the pitch is shorter than a
        // row, as in the case with pitch 2 and rows of 3.
        if (fields.rowPitch() > row) {
            bytes.append(fields.rowPitch() - row, '\xEE');
        }
    }
    return bytes;
}

// Gives 1, 8, 15 and so on, modulo 256. As 7 is odd, no value repeats within 256 bytes, so in the
// 24 and 48 byte volumes used here a swapped, skipped or repeated byte shows up in the comparison.
std::string countingBytes(std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) {
        bytes.push_back(static_cast<char>(i * 7 + 1));
    }
    return bytes;
}

// Depth and mask have to change together: 16 bits with the default mask of 0xFF is one of the
// files the reader must refuse.
HeaderFields l16Fields() {
    HeaderFields fields;
    fields.bitCount = 16;
    fields.redMask = 0xFFFF;
    return fields;
}

// Three bytes cannot fill 9 x 9 x 9 voxels, so no successful read could produce this value.
// Finding it unchanged after a failed read shows that the output was not touched, not even in
// part.
DdsVolume sentinelVolume() {
    return DdsVolume{D3DFMT_L16, 9, 9, 9, {1, 2, 3}};
}

void expectSameVolume(const DdsVolume& actual, const DdsVolume& expected) {
    EXPECT_EQ(actual.format, expected.format);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.depth, expected.depth);
    EXPECT_EQ(actual.voxels, expected.voxels);
}

// Lists folders as well as files, by name only. Comparing the whole set, rather than asking
// whether one file exists, also reveals temporary files left behind by the writer.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace

// ---- Reading well-formed files ---------------------------------------------------------------

TEST(DdsFileTest, WrittenVolumesReadBackAndMatchTheFormat) {
    kxtest::TempDir dir;
    struct Case {
        const char* name;
        HeaderFields fields;
        D3DFORMAT format;
    };
    const Case cases[] = {{"L8", HeaderFields{}, D3DFMT_L8}, {"L16", l16Fields(), D3DFMT_L16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 3 * 2 * 4 gives 24 bytes for L8; L16 rows are 6 bytes, which gives 48. The literal 3, 2,
        // 4 in the volume below must stay equal to the HeaderFields defaults, or the two files
        // would differ.
        const std::string voxels = countingBytes(c.fields.rowBytes() * c.fields.height * c.fields.depth);
        const DdsVolume volume{c.format, 3, 2, 4, {voxels.begin(), voxels.end()}};
        const std::string path = (dir / (std::string(c.name) + ".dds")).string();

        std::string error;
        ASSERT_EQ(writeDdsVolume(path, volume, &error), S_OK) << error;
        // Compared byte for byte before the file is read back. A round trip alone would pass if
        // writer and reader shared the same mistake about the layout.
        EXPECT_EQ(kxtest::readFileBytes(path), makeDds(c.fields, voxels));

        DdsVolume read;
        ASSERT_EQ(readDdsVolume(path, &read, &error), S_OK) << error;
        expectSameVolume(read, volume);
    }
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"L8.dds", "L16.dds"}));
}

TEST(DdsFileTest, ReadsTheTopLevelOfFilesOtherWritersMake) {
    kxtest::TempDir dir;
    const std::string l8 = countingBytes(3 * 2 * 4);
    const std::string l16 = countingBytes(6 * 2 * 4);
    HeaderFields padded;
    // Each row becomes 3 voxel bytes and 5 filler bytes. A reader that ignored the pitch would
    // take 0xEE bytes for voxels.
    padded.pitch = 8;
    HeaderFields pitchWithoutFlag;
    pitchWithoutFlag.flags &= ~kPitchFlag;
    HeaderFields dx10r8;
    // The extension counts only when the pixel format is marked as a four-character code and that
    // code is "DX10". The luminance bit is replaced, not added to.
    dx10r8.pixelFormatFlags = kFourCc;
    dx10r8.fourCc = 0x30315844;  // "DX10"
    dx10r8.dx10 = Dx10Header{};
    HeaderFields dx10r16 = dx10r8;
    dx10r16.dx10->format = 56;  // R16_UNORM

    struct Case {
        const char* name;
        std::string file;
        D3DFORMAT format;
        std::string voxels;
    };
    // Each file must yield the same 3 x 2 x 4 volume. The pitch written without its flag is 0x63,
    // or 99, which would ask for far more data than the file has if it were believed. For the cut
    // file, eight rows at pitch 8 need only seven full rows and 3 bytes, 59 after the header. The
    // explicit length 4 in replace is needed because the literal contains zero bytes.
    const Case cases[] = {
        {"row padding is skipped", makeDds(padded, l8), D3DFMT_L8, l8},
        // Without DDSD_PITCH the pitch field means nothing and rows are tight.
        {"pitch field without its flag", makeDds(pitchWithoutFlag, l8).replace(20, 4, "\x63\0\0\0", 4), D3DFMT_L8, l8},
        {"smaller mip levels after the top", makeDds(HeaderFields{}, l8) + std::string(6, 'm'), D3DFMT_L8, l8},
        {"last row without padding", makeDds(padded, l8).substr(0, 128 + 7 * 8 + 3), D3DFMT_L8, l8},
        {"DX10 R8_UNORM", makeDds(dx10r8, l8), D3DFMT_L8, l8},
        {"DX10 R16_UNORM", makeDds(dx10r16, l16), D3DFMT_L16, l16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "volume.dds";
        kxtest::writeFileBytes(path, c.file);
        DdsVolume read;
        std::string error;
        ASSERT_EQ(readDdsVolume(path.string(), &read, &error), S_OK) << error;
        expectSameVolume(read, DdsVolume{c.format, 3, 2, 4, {c.voxels.begin(), c.voxels.end()}});
    }
}

// ---- Refusing what is not an L8 or L16 volume ------------------------------------------------

TEST(DdsFileTest, RefusesMalformedFilesWithAClearReasonAndLeavesTheOutputAlone) {
    const std::string voxels = countingBytes(3 * 2 * 4);
    const std::string good = makeDds(HeaderFields{}, voxels);
    // Only the header follows the change; the voxels stay the same 24 bytes. That is why the size
    // messages below report 24 bytes held, however large the stated dimensions are.
    const auto with = [&](auto change) {
        HeaderFields fields;
        change(fields);
        return makeDds(fields, voxels);
    };
    HeaderFields dx10;
    dx10.pixelFormatFlags = kFourCc;
    dx10.fourCc = 0x30315844;
    dx10.dx10 = Dx10Header{};
    const auto withDx10 = [&](auto change) {
        HeaderFields fields = dx10;
        change(fields);
        return makeDds(fields, voxels);
    };

    struct Case {
        const char* name;
        std::string file;
        // A part of the expected message, not the whole of it; the path is looked for separately.
        const char* reason;
    };
    // The size cases are chosen around the limits of the arithmetic. 65536 cubed is 2^48 bytes,
    // which fits in 64 bits and is reported as a number, while 4294967295 cubed at two bytes a
    // voxel does not fit and has to be caught before it wraps to something small. Raising the
    // pitch to 8 in a tightly packed file asks for 7 * 8 + 3 = 59 bytes. The cut extension keeps
    // 12 of its 20 bytes, so the file has 140 of 148.
    const Case cases[] = {
        {"empty file", "", "truncated: the header needs 128 bytes, the file has 0"},
        {"header cut short", good.substr(0, 100), "truncated: the header needs 128 bytes, the file has 100"},
        {"bad magic", with([](HeaderFields& s) { s.magic = 0x21534444; }), "not a DDS file"},
        {"header size", with([](HeaderFields& s) { s.headerSize = 123; }), "header size 123, expected 124"},
        {"pixel-format size", with([](HeaderFields& s) { s.pixelFormatSize = 31; }), "pixel-format size 31, expected 32"},
        {"no depth flag", with([](HeaderFields& s) { s.flags &= ~kDepthFlag; }), "not a volume texture"},
        {"a 2-D texture", with([](HeaderFields& s) { s.caps2 = 0; }), "not a volume texture"},
        {"DXT1", with([](HeaderFields& s) { s.pixelFormatFlags = kFourCc; s.fourCc = 0x31545844; }), "unsupported pixel format"},
        {"RGB", with([](HeaderFields& s) { s.pixelFormatFlags = kRgb; s.bitCount = 32; }), "unsupported pixel format"},
        {"L8 with a partial mask", with([](HeaderFields& s) { s.redMask = 0xF0; }), "unsupported pixel format"},
        {"A8L8", with([](HeaderFields& s) { s.pixelFormatFlags = kLuminance | kAlphaPixels; s.bitCount = 16; }),
         "unsupported pixel format"},
        {"16 bits with an 8-bit mask", with([](HeaderFields& s) { s.bitCount = 16; }), "unsupported pixel format"},
        {"zero width", with([](HeaderFields& s) { s.width = 0; }), "zero dimension (0 x 2 x 4)"},
        {"zero height", with([](HeaderFields& s) { s.height = 0; }), "zero dimension (3 x 0 x 4)"},
        {"zero depth", with([](HeaderFields& s) { s.depth = 0; }), "zero dimension (3 x 2 x 0)"},
        {"overflowing dimensions",
         with([](HeaderFields& s) { s = l16Fields(); s.flags &= ~kPitchFlag; s.width = s.height = s.depth = 0xFFFFFFFF; }),
         "dimensions 4294967295 x 4294967295 x 4294967295 are too large"},
        {"huge dimensions", with([](HeaderFields& s) { s.width = s.height = s.depth = 65536; }),
         "65536 x 65536 x 65536 voxels need 281474976710656 bytes, the file holds 24"},
        {"voxels one byte short", good.substr(0, good.size() - 1), "3 x 2 x 4 voxels need 24 bytes, the file holds 23"},
        {"pitch shorter than a row", with([](HeaderFields& s) { s.pitch = 2; }), "row pitch 2 is shorter than a row of 3"},
        {"padding the file lacks", makeDds(HeaderFields{}, voxels).replace(20, 4, "\x08\0\0\0", 4),
         "3 x 2 x 4 voxels need 59 bytes, the file holds 24"},
        {"DX10 header cut short", makeDds(dx10, "").substr(0, 140),
         "truncated: the DX10 header extension needs 148 bytes, the file has 140"},
        {"DX10 2-D texture", withDx10([](HeaderFields& s) { s.dx10->dimension = 3; }), "not a volume texture"},
        {"DX10 texture array", withDx10([](HeaderFields& s) { s.dx10->arraySize = 2; }), "not a volume texture"},
        {"DX10 RGBA", withDx10([](HeaderFields& s) { s.dx10->format = 28; }), "unsupported DX10 format 28"},
    };

    kxtest::TempDir dir;
    const auto path = dir / "bad.dds";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::writeFileBytes(path, c.file);
        // Made afresh for each case, so that damage done by one file cannot be blamed on the next.
        DdsVolume out = sentinelVolume();
        std::string error;
        EXPECT_EQ(readDdsVolume(path.string(), &out, &error), D3DXERR_INVALIDDATA);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        expectSameVolume(out, sentinelVolume());
    }
}

TEST(DdsFileTest, ReportsFilesThatCannotBeOpened) {
    kxtest::TempDir dir;
    const std::string missing = (dir / "missing.dds").string();
    // The second path is the folder itself. It exists but is no file, and it must be reported like
    // a missing one rather than as an empty or truncated volume.
    for (const std::string& path : {missing, dir.path().string()}) {
        SCOPED_TRACE(path);
        DdsVolume out = sentinelVolume();
        std::string error;
        // E_FAIL stands for a file that could not be opened, D3DXERR_INVALIDDATA for one whose
        // contents were refused.
        EXPECT_EQ(readDdsVolume(path, &out, &error), E_FAIL);
        EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
        expectSameVolume(out, sentinelVolume());
    }
    std::string error;
    // The path is missing too, yet the result is not E_FAIL: a null output is refused ahead of the
    // failure to open. The second call shows that the error string may be null on this route as
    // well.
    EXPECT_EQ(readDdsVolume(missing, nullptr, &error), D3DERR_INVALIDCALL);
    EXPECT_EQ(readDdsVolume(missing, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// ---- Writing safely --------------------------------------------------------------------------

TEST(DdsFileTest, RefusesToWriteInconsistentVolumesAndKeepsTheOldFile) {
    kxtest::TempDir dir;
    const auto path = dir / "part.dds";
    kxtest::writeFileBytes(path, "old contents");

    struct Case {
        const char* name;
        DdsVolume volume;
        const char* reason;
    };
    // Each volume breaks one rule. The RGB voxel has its full four bytes, so only its format can
    // be at fault; the L16 volume needs 2 * 2 = 4 bytes and has 3; the last one needs 1 and has 2.
    const Case cases[] = {
        {"RGB format", {D3DFMT_A8R8G8B8, 1, 1, 1, {0, 0, 0, 0}}, "only L8 and L16"},
        {"zero depth", {D3DFMT_L8, 1, 1, 0, {}}, "zero dimension (1 x 1 x 0)"},
        {"one voxel byte short", {D3DFMT_L16, 2, 1, 1, {1, 2, 3}}, "3 voxel bytes do not fill 2 x 1 x 1 voxels of 2 bytes"},
        {"too many voxel bytes", {D3DFMT_L8, 1, 1, 1, {1, 2}}, "2 voxel bytes do not fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(writeDdsVolume(path.string(), c.volume, &error), D3DERR_INVALIDCALL);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Checked after the four refusals: a writer that opened the target before validating the
    // volume would have emptied it by now.
    EXPECT_EQ(kxtest::readFileBytes(path), "old contents");
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"part.dds"});
}

TEST(DdsFileTest, AFailedWriteLeavesNoFileBehind) {
    kxtest::TempDir dir;
    const DdsVolume volume{D3DFMT_L8, 1, 1, 1, {42}};
    std::string error;

    // The writer is expected to fail here rather than create the missing parent folder.
    EXPECT_EQ(writeDdsVolume((dir / "no-such-folder" / "part.dds").string(), volume, &error), E_FAIL);
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;

    // A folder in the target's place cannot be replaced by the finished file.
    std::filesystem::create_directories(dir / "part.dds" / "inside");
    error.clear();
    EXPECT_EQ(writeDdsVolume((dir / "part.dds").string(), volume, &error), E_FAIL);
    EXPECT_NE(error.find("cannot replace it"), std::string::npos) << error;
    // Only the folder itself may remain. A finished temporary file that could not be moved into
    // place would appear as a second name.
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"part.dds"});
    EXPECT_TRUE(std::filesystem::is_directory(dir / "part.dds" / "inside"));
}

TEST(DdsFileTest, WritingReplacesAnExistingFile) {
    kxtest::TempDir dir;
    const auto path = (dir / "part.dds").string();
    // The volumes differ in format, in each dimension and in their voxels, so reading the first
    // one back in place of the second would fail each check.
    const DdsVolume first{D3DFMT_L8, 2, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    const DdsVolume second{D3DFMT_L16, 1, 1, 1, {0x34, 0x12}};
    ASSERT_EQ(writeDdsVolume(path, first, nullptr), S_OK);
    ASSERT_EQ(writeDdsVolume(path, second, nullptr), S_OK);
    DdsVolume read;
    ASSERT_EQ(readDdsVolume(path, &read, nullptr), S_OK);
    expectSameVolume(read, second);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"part.dds"});
}
