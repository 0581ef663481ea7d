// The head CT of InVesalius' example project (Cranium.inv3, fetched by scripts/fetch-head-ct)
// turned into the "skull" body part. main.plist gives the matrix's shape (slices, rows,
// columns) and spacing (x, y, z in mm); matrix.dat holds raw little-endian int16 CT numbers,
// slices from the bottom of the head up, rows from the back of the head to the face (seen in a
// lateral projection) and columns, as DICOM images store them, from the patient's right. The
// body part wants slices from head to foot, rows from front to back and columns from the
// patient's left (HuVolume.h), so all three orders are reversed.
#pragma once

#include "CtCommon.h"
#include "HuVolume.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ctimport {

struct CtMetadata {
    int slices = 0, rows = 0, columns = 0;
    phantom::Vec3 spacing;  // mm along x (columns), y (rows), z (slices)
};

// Throws CtImportError when the plist lacks the matrix's shape or spacing, or they make no sense.
CtMetadata readCtMetadata(std::string_view plistXml);

// Reads the matrix in the body part's layout, CT numbers clamped to -1024..3071. Throws
// CtImportError when the file cannot be read or its size is not what the shape says.
phantom::HuVolume loadHeadCt(const std::filesystem::path& matrixPath, const CtMetadata& metadata);

// Reads, converts, clears around the body (BodyMask.h) and writes <folder>/<stem>.dds and
// .dat. On failure returns false with the reason in *error, having written nothing.
bool importHeadCt(const std::filesystem::path& matrixPath, const std::filesystem::path& plistPath,
                  const std::filesystem::path& folder, const std::string& stem, std::string* error);

}  // namespace ctimport
