// Fuzzes the executable's version information as the program reads it at start-up: the version
// calls take the ".kx_version" section out of an ELF file and the version reader queries the
// first translation's six strings (readVersionBlockInto), then the fixed part ("\") is asked
// for. An even first byte makes the rest of the input the section's bytes, in a small ELF file
// of the version tests' own making; an odd one makes it the whole file. Whatever the bytes, the
// reader fills its record or leaves it empty, and never reads past the file or the block.
#include "FuzzSupport.h"

#include "ElfFixture.h"
#include "environment/AppEnvironmentVersion.h"
#include "os/Os.h"
#include "os/VersionInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string fileBytes(const std::uint8_t* data, std::size_t size)
{
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0)
        return rest;
    return elffixture::makeElf(std::make_pair(std::string(kVersionSectionName), rest)).bytes;
}

void queryFixedPart(const std::wstring& file)
{
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    void* value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfoW(file.c_str(), 0, size, block.data()) &&
        VerQueryValueW(block.data(), L"\\", &value, &length) && length > 0 &&
        (static_cast<const BYTE*>(value) < block.data() || static_cast<const BYTE*>(value) + length > block.data() + size))
        kxfuzz::violated("a value outside the block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes = fileBytes(data, size);
    const std::filesystem::path path =
        kxfuzz::writeInput("kestrelix", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const std::wstring file = FromUtf8(path.string());
    AppInfo info;
    readVersionBlockInto(info, wxString(file));
    queryFixedPart(file);
    return 0;
}
