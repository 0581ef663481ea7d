// The .dds/.dat pair of one body part (BodyPartFiles.h). The DDS container itself is the
// graphics layer's writer, so the files match what its reader accepts.
#include "BodyPartFiles.h"

#include "gpu/DdsFile.h"
#include "os/ReplaceFile.h"

#include <system_error>

namespace phantom {

bool writeBodyPart(const std::filesystem::path& folder, const std::string& stem, const HuVolume& volume,
                   std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    DdsVolume dds{D3DFMT_L16, static_cast<UINT>(volume.width), static_cast<UINT>(volume.height),
                  static_cast<UINT>(volume.depth), encodeVoxels(volume)};
    std::string ddsError;
    const std::filesystem::path ddsPath = folder / (stem + ".dds");
    if (writeDdsVolume(ddsPath.string(), dds, &ddsError) != S_OK) {
        *error = "cannot write " + ddsPath.string() + ": " + ddsError;
        return false;
    }
    const std::filesystem::path dat = folder / (stem + ".dat");
    if (!ReplaceFile(dat, formatDat(volume), error)) {
        *error = dat.string() + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace phantom
