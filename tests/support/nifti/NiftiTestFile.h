// A NIfTI-1 file as a test writes it: the header fields the CT import reads, filled by hand
// (so a test can also write what niftilib itself would refuse to), then the voxels, plain or
// gzip-compressed through niftilib's own znzlib.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kxtest {

struct NiftiTestFile {
    std::array<int, 3> counts{2, 2, 2};  // nx, ny, nz
    int series = 1;                      // dim[4]
    int datatype = 4;                    // DT_INT16
    std::array<float, 3> pixdim{1, 1, 1};
    float slope = 1, intercept = 0;
    int qformCode = 0, sformCode = 1;
    std::array<float, 3> quaternion{0, 0, 0};  // b, c, d
    float qfac = 1;
    std::array<std::array<float, 4>, 3> sform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};  // rows x, y, z
    std::string voxels;  // raw little-endian bytes, i fastest

    // An affine that only scales and flips: index axis n along RAS axis n, with the given
    // signs and spacing.
    void setDiagonalSform(std::array<float, 3> signs, std::array<float, 3> spacingMm);
};

// The whole file: the 348-byte header, the four bytes that say "no extension", the voxels.
std::string niftiBytes(const NiftiTestFile& file);

// Writes bytes to path, gzip-compressed when it ends in ".gz".
void writeNiftiBytes(const std::filesystem::path& path, const std::string& bytes);

// Voxel values as the raw bytes of an integer type.
std::string int16Voxels(const std::vector<int>& values);
std::string uint16Voxels(const std::vector<int>& values);
std::string int32Voxels(const std::vector<int>& values);

}  // namespace kxtest
