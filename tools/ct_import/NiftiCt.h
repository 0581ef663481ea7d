// A CT volume in a NIfTI file (NIfTI-1 or -2, .nii or .nii.gz, read with niftilib) turned into
// a body part. The file's affine (its sform, else its qform) places the index axes in the
// patient, and each is mapped onto the body part's (AxisMapping.h) with its own voxel spacing;
// stored values become CT numbers through the scaling fields (CT = slope x value + intercept,
// no scaling when the slope is 0), clamped to the 12-bit scale. Everything around the patient
// is cleared (BodyMask.h), and a range of slices may be kept.
#pragma once

#include "CtCommon.h"
#include "HuVolume.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ctimport {

// Body-part slices, counted from the head end, both ends kept.
struct SliceRange {
    int first = 0, last = 0;
};

// The file's voxels in the body part's layout. Throws CtImportError, naming the file, when it
// cannot be read, is truncated, or is not a single 3-D volume of numbers on axis-aligned axes
// with a sensible spacing.
phantom::HuVolume loadNiftiCt(const std::filesystem::path& file);

// The slices of `range`. Throws CtImportError when the range is empty or leaves the volume.
phantom::HuVolume keepSlices(const phantom::HuVolume& volume, SliceRange range);

// Reads, clears around the body, keeps the slices (all without a range) and writes
// <folder>/<stem>.dds and .dat. On failure returns false with the reason in *error, having
// written nothing.
bool importNiftiCt(const std::filesystem::path& file, const std::filesystem::path& folder, const std::string& stem,
                   std::optional<SliceRange> slices, std::string* error);

}  // namespace ctimport
