// Writes a body part into the data folder as the engine reads it: <stem>.dds (an L16 volume)
// and <stem>.dat (its extent, box size and offset). Both go to a temporary name first and are
// renamed into place, so an interrupted run never leaves half a file under the real name.
#pragma once

#include "HuVolume.h"

#include <filesystem>
#include <string>

namespace phantom {

// On failure returns false with the reason in *error; a file already in place stays as it was.
bool writeBodyPart(const std::filesystem::path& folder, const std::string& stem, const HuVolume& volume,
                   std::string* error);

}  // namespace phantom
