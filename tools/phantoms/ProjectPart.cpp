// kx_project_part: a quick radiograph of one body part of a data folder, as a PNG.
//   kx_project_part <folder>/<stem> <out.png>
// Reads <stem>.dds (L8 or L16) and <stem>.dat (for the voxel size), and sums attenuation along
// the beam (see Projection.h). A developer's check that a part reads as anatomy.
#include "PngFile.h"
#include "Projection.h"

#include "gpu/DdsFile.h"

#include <cstdio>
#include <fstream>
#include <locale>
#include <string>

namespace {

std::vector<std::uint16_t> ctIndices(const DdsVolume& volume) {
    const size_t count = static_cast<size_t>(volume.width) * volume.height * volume.depth;
    std::vector<std::uint16_t> index(count);
    for (size_t i = 0; i < count; ++i)
        index[i] = volume.format == D3DFMT_L8
                       ? static_cast<std::uint16_t>(volume.voxels[i] * 16)
                       : static_cast<std::uint16_t>((volume.voxels[2 * i] | volume.voxels[2 * i + 1] << 8) >> 4);
    return index;
}

// Voxel size in millimetres from the .dat's box size (metres); one millimetre when unreadable.
phantom::Vec3 voxelSize(const std::string& datPath, const DdsVolume& volume) {
    std::ifstream in(datPath);
    in.imbue(std::locale::classic());
    float extent[3] = {0, 0, 0}, size[3] = {0, 0, 0};
    if (!(in >> extent[0] >> extent[1] >> extent[2] >> size[0] >> size[1] >> size[2]) || size[0] <= 0 ||
        size[1] <= 0 || size[2] <= 0)
        return {1, 1, 1};
    return {1000 * size[0] / volume.width, 1000 * size[1] / volume.height, 1000 * size[2] / volume.depth};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kx_project_part <folder>/<stem> <out.png>\n");
        return 2;
    }
    const std::string stem = argv[1];
    DdsVolume volume;
    std::string error;
    if (readDdsVolume(stem + ".dds", &volume, &error) != S_OK) {
        std::fprintf(stderr, "kx_project_part: %s.dds: %s\n", stem.c_str(), error.c_str());
        return 1;
    }
    const phantom::Vec3 spacing = voxelSize(stem + ".dat", volume);
    const phantom::GreyImage image = phantom::projectAlongY(ctIndices(volume), static_cast<int>(volume.width),
                                                            static_cast<int>(volume.height),
                                                            static_cast<int>(volume.depth), spacing);
    if (!phantom::writeGreyPng(argv[2], image, &error)) {
        std::fprintf(stderr, "kx_project_part: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
