// Reads one named section's bytes out of an ELF executable file, for the version calls
// (VersionInfo.h). Only 64-bit little-endian files are understood, which covers the desktop
// platforms Kestrelix builds for; so are files with the section count in the ELF header
// (fewer than 65280 sections), which every executable of ours is.
#pragma once

#include "os/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace versioninfo {

// The bytes of the first section called sectionName. Empty when the file cannot be read,
// any header or table the search needs is malformed or lies outside the file, the section is
// missing, has no file content (a section of zero bytes included), or it is larger than
// maxSize. Nothing past the file's end is read.
std::optional<std::vector<BYTE>> readElfSection(const std::string& path,
                                                std::string_view sectionName,
                                                std::size_t maxSize);

}  // namespace versioninfo
