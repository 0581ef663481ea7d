// NIfTI CT reading and the body part made of it (NiftiCt.h). niftilib reads the header and the
// voxels (decompressing and byte-swapping as needed); the checks and the mapping are ours.
#include "NiftiCt.h"

#include "AxisMapping.h"
#include "BodyMask.h"
#include "BodyPartFiles.h"

#include <nifti2_io.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

namespace ctimport {

namespace {

// Lets unique_ptr release the image, header and voxels together, on every path, including the
// throws of the checks below.
struct NiftiImageFree {
    void operator()(nifti_image* image) const { nifti_image_free(image); }
};
using NiftiImage = std::unique_ptr<nifti_image, NiftiImageFree>;

// The defaults leave stored values unchanged.
struct Scaling {
    double slope = 1, intercept = 0;
};

// What the header says, checked, before any voxel is read.
struct NiftiLayout {
    // Counts and spacing stay in the file's index order; convertVoxels reorders them through
    // mapping.
    std::array<int, 3> counts{};  // along i, j, k
    std::array<float, 3> spacingMm{};
    AxisMapping mapping;
    Scaling scaling;
};

// The 0 passed to nifti_image_read leaves the voxels unread, so a file can be refused on its
// header alone. readNiftiCt loads them later into the same image.
NiftiImage readHeader(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw CtImportError("cannot open " + file.string());
    // This setting is global to niftilib and stays in force for the rest of the process.
    nifti_set_debug_level(0);  // its messages would precede ours, which say more
    NiftiImage image(nifti_image_read(file.c_str(), 0));
    if (!image) throw CtImportError("not a NIfTI file (no readable NIfTI-1 or NIfTI-2 header)");
    return image;
}

std::array<int, 3> voxelCounts(const nifti_image& image) {
    const std::array<int64_t, 3> n{image.nx, image.ny, image.nz};
    // Extra dimensions of 0 or 1 pass, so a single volume stored with four dimensions is still
    // accepted.
    for (int64_t extra : {image.nt, image.nu, image.nv, image.nw})
        if (extra > 1) throw CtImportError("holds a series of volumes, not one CT volume");
    // The counts are compared as 64-bit values, because a NIfTI-2 header can hold more than an
    // int; the casts below rely on this range.
    for (int64_t count : n)
        if (count < 1 || count > kMaxDimension)
            throw CtImportError("a volume of " + std::to_string(image.nx) + " x " + std::to_string(image.ny) + " x " +
                                std::to_string(image.nz) + " voxels; each axis must hold 1.." +
                                std::to_string(kMaxDimension));
    return {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2])};
}

// Must list the same types as the switch in convertVoxels, which has no default: a type added only
// here would pass the checks and have no voxels copied.
bool isCtNumberType(int datatype) {
    switch (datatype) {
    case DT_INT8: case DT_UINT8: case DT_INT16: case DT_UINT16: case DT_INT32: case DT_UINT32:
    case DT_FLOAT32: case DT_FLOAT64:
        return true;
    default:
        return false;
    }
}

// niftilib has already turned a slope that is no number into 0, which means "not scaled".
Scaling scalingOf(const nifti_image& image) {
    // With a slope of 0 the intercept is ignored as well. Otherwise slope 2 and intercept -1024
    // turn a stored 512 into 0 HU.
    if (image.scl_slope == 0) return {};
    return {image.scl_slope, image.scl_inter};
}

// Millimetres per unit of the affine; an unknown unit is taken as the millimetre CT uses.
double millimetresPerUnit(int xyzUnits) {
    switch (xyzUnits) {
    case NIFTI_UNITS_METER: return 1000.0;
    case NIFTI_UNITS_MICRON: return 0.001;
    default: return 1.0;
    }
}

// The sform wins when both are set. The result refers into image, which must outlive it.
const nifti_dmat44& affineOf(const nifti_image& image) {
    if (image.sform_code > 0) return image.sto_xyz;
    if (image.qform_code > 0) return image.qto_xyz;
    throw CtImportError("gives no orientation (neither its sform nor its qform is set)");
}

NiftiLayout checkedLayout(const nifti_image& image) {
    NiftiLayout layout;
    layout.counts = voxelCounts(image);
    if (!isCtNumberType(image.datatype))
        throw CtImportError(std::string("holds voxels of type ") + nifti_datatype_string(image.datatype) +
                            ", not CT numbers");
    layout.scaling = scalingOf(image);
    const nifti_dmat44& affine = affineOf(image);
    std::array<Direction, 3> indexAxes{};
    for (int n = 0; n < 3; ++n) {
        // Column n of the affine is the step in the patient for one step of index n. Its direction
        // gives the axis and its length the spacing: (-0.5, 0, 0) in millimetres is 0.5 mm along
        // -x. The unit matters only to the length, as mapAxes compares proportions.
        indexAxes[n] = {affine.m[0][n], affine.m[1][n], affine.m[2][n]};
        const double mm = std::hypot(affine.m[0][n], affine.m[1][n], affine.m[2][n]) * millimetresPerUnit(image.xyz_units);
        // The negated form also refuses NaN and infinity.
        if (!(mm > 0.001 && mm < 100))
            throw CtImportError("a voxel spacing of " + std::to_string(mm) + " mm along index axis " + "ijk"[n] +
                                " is not a CT's");
        layout.spacingMm[n] = static_cast<float>(mm);
    }
    layout.mapping = mapAxes(indexAxes);
    return layout;
}

template <typename Stored>
void copyVoxels(const Stored* stored, const NiftiLayout& layout, phantom::HuVolume& out) {
    const auto [ni, nj, nk] = layout.counts;
    const AxisMapping& m = layout.mapping;
    // Follows the stored order, i fastest and k slowest, so it must advance with the innermost
    // loop and never restart.
    size_t at = 0;
    std::array<int, 3> index{}, target{};
    for (index[2] = 0; index[2] < nk; ++index[2])
        for (index[1] = 0; index[1] < nj; ++index[1])
            for (index[0] = 0; index[0] < ni; ++index[0], ++at) {
                // niftilib has already set float voxels that are no number to 0.
                const double hu = layout.scaling.slope * static_cast<double>(stored[at]) + layout.scaling.intercept;
                // With 512 voxels along a reversed index axis, index 0 goes to 511 and 511 to 0.
                // mapAxes gives each index axis a different body axis, so all three targets are
                // set and no two voxels share a place.
                for (int n = 0; n < 3; ++n)
                    target[m.axis[n]] = m.reversed[n] ? layout.counts[n] - 1 - index[n] : index[n];
                out.at(target[0], target[1], target[2]) = ctNumberOnScale(hu);
            }
}

phantom::HuVolume convertVoxels(const nifti_image& image, const NiftiLayout& layout) {
    std::array<int, 3> size{};
    phantom::Vec3 spacing;
    // Lets the spacing's named fields be picked by axis number, in step with size.
    float* spacingAlong[3] = {&spacing.x, &spacing.y, &spacing.z};
    for (int n = 0; n < 3; ++n) {
        // Counts {512, 40, 512} with axes {0, 2, 1} give a volume of 512 columns, 512 rows and 40
        // slices; the spacing moves along with them.
        size[layout.mapping.axis[n]] = layout.counts[n];
        *spacingAlong[layout.mapping.axis[n]] = layout.spacingMm[n];
    }
    phantom::HuVolume volume(size[0], size[1], size[2], spacing);
    const void* data = image.data;
    switch (image.datatype) {
    case DT_INT8: copyVoxels(static_cast<const std::int8_t*>(data), layout, volume); break;
    case DT_UINT8: copyVoxels(static_cast<const std::uint8_t*>(data), layout, volume); break;
    case DT_INT16: copyVoxels(static_cast<const std::int16_t*>(data), layout, volume); break;
    case DT_UINT16: copyVoxels(static_cast<const std::uint16_t*>(data), layout, volume); break;
    case DT_INT32: copyVoxels(static_cast<const std::int32_t*>(data), layout, volume); break;
    case DT_UINT32: copyVoxels(static_cast<const std::uint32_t*>(data), layout, volume); break;
    case DT_FLOAT32: copyVoxels(static_cast<const float*>(data), layout, volume); break;
    case DT_FLOAT64: copyVoxels(static_cast<const double*>(data), layout, volume); break;
    }
    return volume;
}

// All checks run on the header before the voxels are loaded, so an unsuitable file is refused
// without decompressing them.
phantom::HuVolume readNiftiCt(const std::filesystem::path& file) {
    NiftiImage image = readHeader(file);
    const NiftiLayout layout = checkedLayout(*image);
    if (nifti_image_load(image.get()) != 0 || !image->data)
        throw CtImportError("its voxel data ends early or cannot be decompressed (a truncated or damaged file)");
    return convertVoxels(*image, layout);
}

// Runs `convert` with the file's name put before any reason it gives for failing.
template <typename Convert>
phantom::HuVolume namingTheFile(const std::filesystem::path& file, Convert convert) {
    // Use it once per call chain, or the name appears twice. That is why importNiftiCt calls
    // readNiftiCt and not loadNiftiCt, which already adds the name.
    try {
        return convert();
    } catch (const CtImportError& e) {
        throw CtImportError(file.string() + ": " + e.what());
    }
}

}  // namespace

phantom::HuVolume loadNiftiCt(const std::filesystem::path& file) {
    return namingTheFile(file, [&] { return readNiftiCt(file); });
}

// Both ends are included and count in the body part's order, from the head down, whatever the
// file's own order: 10 to 19 keeps ten slices.
phantom::HuVolume keepSlices(const phantom::HuVolume& volume, SliceRange range) {
    if (range.first < 0 || range.last < range.first || range.last >= volume.depth)
        throw CtImportError("slices " + std::to_string(range.first) + " to " + std::to_string(range.last) +
                            " are not within the volume's " + std::to_string(volume.depth));
    phantom::HuVolume kept(volume.width, volume.height, range.last - range.first + 1, volume.spacing);
    // Slices are the slowest axis of hu, so a range of them is one contiguous block. In a 512 x
    // 512 volume, slice 10 starts at voxel 2621440.
    const auto from = volume.hu.begin() + static_cast<std::ptrdiff_t>(volume.index(0, 0, range.first));
    std::copy(from, from + static_cast<std::ptrdiff_t>(kept.hu.size()), kept.hu.begin());
    return kept;
}

bool importNiftiCt(const std::filesystem::path& file, const std::filesystem::path& folder, const std::string& stem,
                   std::optional<SliceRange> slices, std::string* error) {
    try {
        // The body is found in the whole volume before slices are cut, since within a short range
        // another region, such as the couch, could be the largest. A range outside the volume is
        // also reported with the file's name.
        const phantom::HuVolume volume = namingTheFile(file, [&] {
            phantom::HuVolume all = readNiftiCt(file);
            clearOutsideBody(all);
            return slices ? keepSlices(all, *slices) : all;
        });
        // Outside namingTheFile, because a failure to write concerns the output and not the CT
        // file.
        return phantom::writeBodyPart(folder, stem, volume, error);
    } catch (const CtImportError& e) {
        *error = e.what();
        return false;
    }
}

}  // namespace ctimport
