// Fuzzes the DDS volume reader with whole files. Whatever the bytes, readDdsVolume either gives
// an L8 or L16 volume whose voxels fill exactly the dimensions its header declares and that the
// file holds, or refuses with a reason; it never reads past the file nor allocates for voxels
// the file does not have.
#include "FuzzSupport.h"

#include "gpu/DdsFile.h"

#include <cstdint>
#include <string>

namespace {

std::uint64_t bytesPerVoxel(D3DFORMAT format)
{
    return format == D3DFMT_L8 ? 1 : format == D3DFMT_L16 ? 2 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = kxfuzz::writeInput("input.dds", data, size);
    DdsVolume volume;
    std::string error;
    if (FAILED(readDdsVolume(path.string(), &volume, &error))) {
        if (error.empty())
            kxfuzz::violated("a refused file without a reason");
        return 0;
    }
    const std::uint64_t voxelBytes = bytesPerVoxel(volume.format);
    if (voxelBytes == 0)
        kxfuzz::violated("a volume of a format other than L8 and L16");
    if (std::uint64_t{volume.width} * volume.height * volume.depth * voxelBytes != volume.voxels.size())
        kxfuzz::violated("voxels that do not fill the declared dimensions");
    if (volume.voxels.size() > size)
        kxfuzz::violated("more voxel bytes than the file holds");
    return 0;
}
