// Little-endian field readers shared by the ELF reader and the version-block walker: both
// formats are read byte by byte, so neither alignment nor the host's byte order matters.
#pragma once

#include "os/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace versioninfo {

inline std::uint16_t readU16(const BYTE* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t readU32(const BYTE* p)
{
    return readU16(p) | (static_cast<std::uint32_t>(readU16(p + 2)) << 16);
}

inline std::uint64_t readU64(const BYTE* p)
{
    return readU32(p) | (static_cast<std::uint64_t>(readU32(p + 4)) << 32);
}

inline std::size_t alignTo4(std::size_t offset)
{
    return (offset + 3) & ~std::size_t{3};
}

}  // namespace versioninfo
