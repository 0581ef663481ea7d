// kx_nifti_import: converts a CT volume in a NIfTI file into a body part of the data folder.
//   kx_nifti_import <file.nii[.gz]> <folder> <stem> [<first slice> <last slice>]
// The slices are the body part's, counted from the head end, both kept; without them every
// slice is. Exits 1 with the reason on standard error when the input is unusable; nothing is
// written then.
#include "NiftiCt.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool parseSlice(const char* text, int* slice) {
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, *slice);
    return parsed.ec == std::errc() && parsed.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
    ctimport::SliceRange range;
    if ((argc != 4 && argc != 6) ||
        (argc == 6 && (!parseSlice(argv[4], &range.first) || !parseSlice(argv[5], &range.last)))) {
        std::fprintf(stderr, "usage: kx_nifti_import <file.nii[.gz]> <folder> <stem> [<first slice> <last slice>]\n");
        return 2;
    }
    std::string error;
    const std::optional<ctimport::SliceRange> slices = argc == 6 ? std::optional(range) : std::nullopt;
    if (!ctimport::importNiftiCt(argv[1], argv[2], argv[3], slices, &error)) {
        std::fprintf(stderr, "kx_nifti_import: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
