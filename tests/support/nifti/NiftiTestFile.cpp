// The NIfTI-1 test files (NiftiTestFile.h).
#include "NiftiTestFile.h"

#include <nifti1.h>
#include <znzlib.h>

#include <cstring>
#include <stdexcept>

namespace kxtest {

void NiftiTestFile::setDiagonalSform(std::array<float, 3> signs, std::array<float, 3> spacingMm) {
    // Signs {-1, 1, 1} with a spacing of 0.5 mm give the first row -0.5, 0, 0, 0. Column 3, the
    // offset, never equals a row number and so stays 0.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) sform[row][column] = row == column ? signs[row] * spacingMm[row] : 0;
    // pixdim takes the spacing without the signs; only the affine carries the flips.
    pixdim = spacingMm;
}

namespace {

int bitsPerVoxel(int datatype) {
    switch (datatype) {
    case DT_INT8: case DT_UINT8: return 8;
    case DT_INT16: case DT_UINT16: return 16;
    case DT_INT32: case DT_UINT32: case DT_FLOAT32: return 32;
    default: return 64;
    }
}

// Values are narrowed to T without a range check, then copied in the host's byte order.
template <typename T>
std::string rawVoxels(const std::vector<int>& values) {
    std::string bytes(values.size() * sizeof(T), '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        const T v = static_cast<T>(values[i]);
        std::memcpy(&bytes[i * sizeof(T)], &v, sizeof(T));
    }
    return bytes;
}

}  // namespace

std::string niftiBytes(const NiftiTestFile& file) {
    nifti_1_header h{};
    h.sizeof_hdr = 348;
    h.dim[0] = file.series > 1 ? 4 : 3;
    for (int n = 0; n < 3; ++n) h.dim[n + 1] = static_cast<short>(file.counts[n]);
    // Unused dimensions count 1. This loop also sets dim[4], so the series count must be written
    // after it.
    for (int n = 4; n < 8; ++n) h.dim[n] = 1;
    h.dim[4] = static_cast<short>(file.series);
    h.datatype = static_cast<short>(file.datatype);
    h.bitpix = static_cast<short>(bitsPerVoxel(file.datatype));
    // The format keeps qfac, the handedness of the qform, in the otherwise unused pixdim[0].
    h.pixdim[0] = file.qfac;
    for (int n = 0; n < 3; ++n) h.pixdim[n + 1] = file.pixdim[n];
    // 348 header bytes plus the 4 extension bytes appended below; the voxels must start exactly
    // there.
    h.vox_offset = 352;
    h.scl_slope = file.slope;
    h.scl_inter = file.intercept;
    h.xyzt_units = NIFTI_UNITS_MM;
    h.qform_code = static_cast<short>(file.qformCode);
    h.sform_code = static_cast<short>(file.sformCode);
    h.quatern_b = file.quaternion[0];
    h.quatern_c = file.quaternion[1];
    h.quatern_d = file.quaternion[2];
    std::memcpy(h.srow_x, file.sform[0].data(), sizeof h.srow_x);
    std::memcpy(h.srow_y, file.sform[1].data(), sizeof h.srow_y);
    std::memcpy(h.srow_z, file.sform[2].data(), sizeof h.srow_z);
    // The fourth byte copied is the terminating null, which is part of the magic.
    std::memcpy(h.magic, "n+1", 4);
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(4, '\0');
    return bytes + file.voxels;
}

void writeNiftiBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Only the last extension counts, so "scan.nii.gz" is compressed and "scan.nii" is not.
    const bool gzip = path.extension() == ".gz";
    znzFile out = znzopen(path.c_str(), "wb", gzip ? 1 : 0);
    if (znz_isnull(out)) throw std::runtime_error("cannot create " + path.string());
    const size_t written = znzwrite(bytes.data(), 1, bytes.size(), out);
    // Closed before the count is checked, so that the throw below does not leak the handle.
    Xznzclose(&out);
    if (written != bytes.size()) throw std::runtime_error("cannot write " + path.string());
}

std::string int16Voxels(const std::vector<int>& values) { return rawVoxels<std::int16_t>(values); }
std::string uint16Voxels(const std::vector<int>& values) { return rawVoxels<std::uint16_t>(values); }
std::string int32Voxels(const std::vector<int>& values) { return rawVoxels<std::int32_t>(values); }

}  // namespace kxtest
