// The .dds/.dat pair of one body part (BodyPartFiles.h). The DDS container itself is the
// graphics layer's writer, so the files match what its reader accepts.
#include "BodyPartFiles.h"

#include "gpu/DdsFile.h"

#include <fstream>
#include <system_error>

namespace phantom {

namespace {

bool writeTextAtomically(const std::filesystem::path& path, const std::string& text, std::string* error) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            *error = "cannot write " + temporary.string();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        *error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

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
    return writeTextAtomically(folder / (stem + ".dat"), formatDat(volume), error);
}

}  // namespace phantom
