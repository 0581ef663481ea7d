// Head-CT conversion (HeadCt.h): metadata from main.plist, voxels from matrix.dat.
#include "HeadCt.h"

#include "BodyMask.h"
#include "BodyPartFiles.h"
#include "Plist.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ctimport {

namespace {

// The reference points into dict, so the parsed tree must outlive it.
const PlistValue& required(const PlistValue& dict, std::string_view key, std::string_view where) {
    const PlistValue* v = dict.find(key);
    if (!v) throw CtImportError("main.plist: no \"" + std::string(key) + "\" in " + std::string(where));
    return *v;
}

const PlistValue& threeItems(const PlistValue& array, std::string_view what) {
    if (array.kind != PlistValue::Kind::Array || array.items.size() != 3)
        throw CtImportError("main.plist: \"" + std::string(what) + "\" is not an array of three numbers");
    return array;
}

// NaN passes both range tests but differs from its own floor, so it is refused along with
// fractions such as 512.5.
int dimension(const PlistValue& v, std::string_view what) {
    const double n = v.number(what);
    if (n < 1 || n > kMaxDimension || n != std::floor(n))
        throw CtImportError("main.plist: " + std::string(what) + " " + v.text + " is not a size of 1.." +
                            std::to_string(kMaxDimension));
    return static_cast<int>(n);
}

float spacingValue(const PlistValue& v, std::string_view what) {
    const double mm = v.number(what);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(mm > 0 && mm < 100)) throw CtImportError("main.plist: " + std::string(what) + " " + v.text + " mm is not a voxel size");
    return static_cast<float>(mm);
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CtImportError("cannot open " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes are joined as unsigned and only then read as signed: lo 0x18 and hi 0xFC make 0xFC18,
// which is -1000. A stored -2000 comes out as -1024 after the clamp.
std::int16_t clampedHu(std::uint8_t lo, std::uint8_t hi) {
    return ctNumberOnScale(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8)));
}

}  // namespace

// Parser errors are rethrown as CtImportError, the one type importHeadCt catches. The references
// taken here all point into root, so the metadata is copied out before it goes.
CtMetadata readCtMetadata(std::string_view plistXml) {
    try {
        const PlistValue root = parsePlist(plistXml);
        const PlistValue& matrix = required(root, "matrix", "the project");
        // A plist without a dtype is accepted; only one that names another type is refused.
        if (const PlistValue* dtype = matrix.find("dtype"); dtype && dtype->text != "int16")
            throw CtImportError("main.plist: matrix type \"" + dtype->text + "\" is not int16");
        const PlistValue& shape = threeItems(required(matrix, "shape", "\"matrix\""), "shape");
        const PlistValue& spacing = threeItems(required(root, "spacing", "the project"), "spacing");
        CtMetadata m;
        // shape runs from the slowest axis to the fastest while spacing runs x, y, z, so shape's
        // item 2 (columns) belongs with spacing's item 0.
        m.slices = dimension(shape.items[0], "slice count");
        m.rows = dimension(shape.items[1], "row count");
        m.columns = dimension(shape.items[2], "column count");
        m.spacing = {spacingValue(spacing.items[0], "x spacing"), spacingValue(spacing.items[1], "y spacing"),
                     spacingValue(spacing.items[2], "z spacing")};
        return m;
    } catch (const PlistError& e) {
        throw CtImportError(std::string("main.plist: ") + e.what());
    }
}

namespace {

// The matrix's bytes, after checking its size against the shape before reading anything.
std::string readMatrix(const std::filesystem::path& path, const CtMetadata& m) {
    // The cast comes first so that the whole product is computed in size_t. At the largest shape,
    // 4096 along each axis, it is 137438953472 bytes, far beyond an int.
    const size_t expected = static_cast<size_t>(m.slices) * m.rows * m.columns * 2;
    std::error_code ec;
    const std::uintmax_t actual = std::filesystem::file_size(path, ec);
    if (ec) throw CtImportError("cannot read " + path.string() + ": " + ec.message());
    if (actual != expected)
        throw CtImportError(path.string() + " holds " + std::to_string(actual) + " bytes, but a " +
                            std::to_string(m.slices) + " x " + std::to_string(m.rows) + " x " +
                            std::to_string(m.columns) + " int16 matrix needs " + std::to_string(expected));
    const std::string bytes = readText(path);
    // The size was taken from the file system before reading; a read that fails midway or a file
    // that changed since is caught here, so loadHeadCt can index without further checks.
    if (bytes.size() != expected) throw CtImportError("cannot read all of " + path.string());
    return bytes;
}

}  // namespace

phantom::HuVolume loadHeadCt(const std::filesystem::path& matrixPath, const CtMetadata& m) {
    const std::string bytes = readMatrix(matrixPath, m);
    phantom::HuVolume volume(m.columns, m.rows, m.slices, m.spacing);
    // Read as unsigned bytes; a signed char with its top bit set would fill the upper bits when
    // clampedHu joins the pair.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (int slice = 0; slice < m.slices; ++slice) {
        const int z = m.slices - 1 - slice;  // stored from the bottom of the head up
        for (int row = 0; row < m.rows; ++row) {
            const int y = m.rows - 1 - row;  // stored from the back of the head forward
            for (int column = 0; column < m.columns; ++column) {
                const int x = m.columns - 1 - column;  // stored from the patient's right
                // Columns run fastest and slices slowest, two bytes to a voxel. With 2 slices, 3
                // rows and 4 columns, the last voxel (1, 2, 3) is at 2 * ((1 * 3 + 2) * 4 + 3) =
                // 46 of 48 bytes and lands at x, y, z = 0, 0, 0.
                const size_t at = 2 * ((static_cast<size_t>(slice) * m.rows + row) * m.columns + column);
                volume.at(x, y, z) = clampedHu(raw[at], raw[at + 1]);
            }
        }
    }
    return volume;
}

// Writing comes last, after every step that can refuse the input. Only CtImportError becomes a
// false result; other exceptions, such as a failed allocation, pass through. error must not be
// null, since the handler writes to it unchecked.
bool importHeadCt(const std::filesystem::path& matrixPath, const std::filesystem::path& plistPath,
                  const std::filesystem::path& folder, const std::string& stem, std::string* error) {
    try {
        const CtMetadata metadata = readCtMetadata(readText(plistPath));
        phantom::HuVolume volume = loadHeadCt(matrixPath, metadata);
        clearOutsideBody(volume);
        return phantom::writeBodyPart(folder, stem, volume, error);
    } catch (const CtImportError& e) {
        *error = e.what();
        return false;
    }
}

}  // namespace ctimport
