// Builds the version fixtures of VersionFixtures.h.
#include "VersionFixtures.h"

#include "TestSupport.h"
#include "os/VersionInfo.h"

#include <stdexcept>

namespace versionfixture {

VersionBlockContent kestrelixContent()
{
    VersionBlockContent content;
    content.fileVersion = {2, 1, 2, 0};
    content.productVersion = {2, 1, 0, 0};
    // The two numbers also form the table's key in query paths, as four hex digits each:
    // "040904b0". The translation below has to repeat the pair, since it tells the reader which
    // table to open.
    content.stringTables.push_back({0x0409, 0x04B0,
                                    {{L"ProductName", L"Kestrelix"},
                                     {L"ProductVersion", L"2, 1"},
                                     {L"FileDescription", L"Kestrelix"},
                                     {L"FileVersion", L"2, 1, 2, 0"},
                                     {L"BuildDate", L"2026-12-18"},
                                     {L"InternalName", L"20261218"}}});
    content.translations = {{{0x0409, 0x04B0}}};
    return content;
}

// The key is encoded as UTF-16 little-endian with its terminator, so a longer key that merely
// starts the same does not match. Three 16-bit fields come before the key, hence the step back of
// 6 bytes; a match nearer to the start than that is refused, because the subtraction would wrap.
std::size_t nodeOffset(const std::string& block, const std::wstring& key)
{
    std::string encoded;
    for (const wchar_t c : key + L'\0') {
        encoded += static_cast<char>(c & 0xFF);
        encoded += static_cast<char>((c >> 8) & 0xFF);
    }
    const std::size_t at = block.find(encoded);
    if (at == std::string::npos || at < 6)
        throw std::invalid_argument("no node with that key in the block");
    return at - 6;
}

std::filesystem::path writeExecutable(const std::filesystem::path& path, const std::string& block)
{
    kxtest::writeFileBytes(path, elffixture::makeElf(std::make_pair(std::string(kVersionSectionName), block)).bytes);
    return path;
}

}  // namespace versionfixture
