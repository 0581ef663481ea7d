// DDS volume files of 8- or 16-bit luminance, the body parts' voxel format. The reader stands
// behind D3DXCreateVolumeTextureFromFileExW (D3DFMT_FROM_FILE into system memory); the writer
// lets tools and tests make such files. Both use the standard library only: no device, no GL.
#pragma once

#include "gpu/Result.h"
#include "gpu/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// One volume's voxels, tightly packed: x fastest, then y, then z. D3DFMT_L8 takes one byte per
// voxel, D3DFMT_L16 two bytes, little-endian.
struct DdsVolume {
    D3DFORMAT format{};
    UINT width = 0, height = 0, depth = 0;
    std::vector<std::uint8_t> voxels;
};

// Reads the top level of an L8 or L16 volume file (a DX10 header with R8_UNORM or R16_UNORM is
// read as L8 or L16). On failure *out is untouched and *error (when given) says why: E_FAIL for a
// file that cannot be opened or read, D3DXERR_INVALIDDATA for content that is not such a
// volume or holds less than it declares, E_OUTOFMEMORY when the voxels cannot be allocated,
// D3DERR_INVALIDCALL for a null out.
HRESULT readDdsVolume(const std::string& utf8Path, DdsVolume* out, std::string* error);

// Writes `volume` as one-level L8 or L16 volume file, through a temporary file beside the target
// that replaces it only once complete. D3DERR_INVALIDCALL for a volume whose format is neither
// or whose voxel count does not match its dimensions, E_FAIL when the file cannot be written;
// the target is then left as it was.
HRESULT writeDdsVolume(const std::string& utf8Path, const DdsVolume& volume, std::string* error);
