// The version calls: find the executable file, take the version section out of it, and lay
// it out in the caller's memory with the wide copies of its strings beside it.
//
// Layout of the memory that GetFileVersionInfoW fills:
//   0   DWORD  kBlockMagic
//   4   DWORD  size of the raw block in bytes
//   8   the raw block as the section holds it, padded to 32 bits
//   ..  the wide area: raw size / 2 + 1 wchar_t, the copy of a string value at raw offset o
//       starting at index o / 2 (see widenTextValues)
#include "os/VersionInfo.h"

#include "os/Os.h"
#include "os/VersionInfoBlock.h"
#include "os/VersionInfoBytes.h"
#include "os/VersionInfoElf.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

using namespace versioninfo;

constexpr DWORD kBlockMagic = 0x4956584B;  // "KXVI"
constexpr std::size_t kHeaderSize = 8;
// A VS_VERSIONINFO root is at most 64 KiB long; a larger section is no version block.
constexpr std::size_t kMaxRawSize = 0x10000;

struct BlockHeader {
    DWORD magic;
    DWORD rawSize;
};
static_assert(sizeof(BlockHeader) == kHeaderSize);

std::size_t wideOffsetFor(std::size_t rawSize)
{
    return kHeaderSize + alignTo4(rawSize);
}

std::size_t blockSizeFor(std::size_t rawSize)
{
    return wideOffsetFor(rawSize) + (rawSize / 2 + 1) * sizeof(wchar_t);
}

std::string resolveFile(LPCWSTR fileName)
{
    const std::string name = ToUtf8(fileName);
    if (name.find('/') != std::string::npos)
        return name;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = exe.parent_path() / name;
        if (std::filesystem::is_regular_file(beside, error))
            return beside.string();
    }
    return name;
}

std::optional<std::vector<BYTE>> readVersionSection(LPCWSTR fileName)
{
    if (fileName == nullptr || fileName[0] == L'\0')
        return std::nullopt;
    return readElfSection(resolveFile(fileName), kVersionSectionName, kMaxRawSize);
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    const std::optional<std::vector<BYTE>> raw = readVersionSection(fileName);
    return raw ? static_cast<DWORD>(blockSizeFor(raw->size())) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD /*handle*/, DWORD size, void* block)
{
    if (block == nullptr || reinterpret_cast<std::uintptr_t>(block) % alignof(wchar_t) != 0)
        return FALSE;
    // The file is read afresh, so it is measured afresh: it may have changed since the size
    // was asked for.
    const std::optional<std::vector<BYTE>> raw = readVersionSection(fileName);
    if (!raw || blockSizeFor(raw->size()) > size)
        return FALSE;
    auto* bytes = static_cast<BYTE*>(block);
    std::memset(bytes, 0, blockSizeFor(raw->size()));
    const BlockHeader header{kBlockMagic, static_cast<DWORD>(raw->size())};
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + kHeaderSize, raw->data(), raw->size());
    widenTextValues(*raw, reinterpret_cast<wchar_t*>(bytes + wideOffsetFor(raw->size())));
    return TRUE;
}

BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length)
{
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr)
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(block);
    BlockHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.magic != kBlockMagic || header.rawSize > kMaxRawSize)
        return FALSE;
    const std::span<const BYTE> raw(bytes + kHeaderSize, header.rawSize);
    const std::optional<VersionNode> node = findVersionNode(raw, subBlock);
    if (!node)
        return FALSE;
    // As on the original platform, the results point into the caller's own block.
    if (!node->isText) {
        *buffer = const_cast<BYTE*>(raw.data() + node->valueOffset);
        *length = static_cast<UINT>(node->valueBytes);
        return TRUE;
    }
    auto* text = reinterpret_cast<const wchar_t*>(bytes + wideOffsetFor(header.rawSize)) + node->valueOffset / 2;
    *buffer = const_cast<wchar_t*>(text);
    *length = node->valueBytes == 0 ? 0 : static_cast<UINT>(std::wcslen(text) + 1);
    return TRUE;
}
