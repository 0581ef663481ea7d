// The version reader: it asks the version calls for the executable's block, takes the first
// translation's language and code page, and reads six strings of that table into AppInfo.
#include "environment/AppEnvironmentVersion.h"

#include "environment/AppEnvironment.h"
#include "os/VersionInfo.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The enumerators index both kVersionKeys and the array that readStrings returns, so they must
// stay in the order of the names below. Moving one on its own side alone would file a text under
// the wrong field.
enum VersionKey { kProductName, kProductVersion, kFileDescription, kFileVersion, kBuildDate, kInternalName };
constexpr std::array<const wchar_t*, 6> kVersionKeys = {L"ProductName", L"ProductVersion", L"FileDescription",
                                                        L"FileVersion", L"BuildDate",      L"InternalName"};

// Mirrors one entry of the Translation value, two 16-bit words with the language first, because
// firstTranslation copies the raw bytes straight into it.
struct Translation {
    WORD language;
    WORD codePage;
};

std::optional<Translation> firstTranslation(const std::vector<BYTE>& block)
{
    void* value = nullptr;
    UINT length = 0;
    // The length test turns away an empty or cut-off value before four bytes are copied from it.
    // Any later translations are ignored.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation))
        return std::nullopt;
    Translation first;
    std::memcpy(&first, value, sizeof first);
    return first;
}

wxString queryString(const std::vector<BYTE>& block, const Translation& translation, const wchar_t* key)
{
    // Both numbers are written as four hex digits: language 0x0409 with code page 0x04B0 gives
    // \StringFileInfo\040904b0\ProductName.
    const wxString path = wxString::Format(L"\\StringFileInfo\\%04x%04x\\%ls", translation.language,
                                           translation.codePage, key);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.wc_str(), &value, &length))
        return wxString();
    // The value points into block, which readStrings frees on return, so the text is copied out
    // here, up to its terminating null.
    return wxString(static_cast<const wchar_t*>(value));
}

// All six texts, each empty when it could not be read.
std::array<wxString, 6> readStrings(const wxString& versionFile, DWORD size)
{
    std::array<wxString, 6> texts;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(versionFile.wc_str(), 0, size, block.data()))
        return texts;
    const std::optional<Translation> translation = firstTranslation(block);
    if (!translation)
        return texts;
    for (std::size_t key = 0; key < kVersionKeys.size(); ++key)
        texts[key] = queryString(block, *translation, kVersionKeys[key]);
    return texts;
}

}  // namespace

AppInfo::~AppInfo()
{
    // Left to themselves, the members would go in reverse order of declaration, with the built-in
    // file record before the resource product record. The explicit resets give the order that the
    // header promises.
    m_pResourceProductFileRecord.reset();
    m_pResourceProductRecord.reset();
    m_pProductFileRecord.reset();
    m_pProductRecord.reset();
}

void readVersionBlockInto(AppInfo& info, const wxString& versionFile)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(versionFile.wc_str(), &handle);
    // Nothing in info has been touched yet, so a record that was filled earlier would keep its old
    // values.
    if (size == 0)
        return;
    const std::array<wxString, 6> texts = readStrings(versionFile, size);
    info.m_buildDate = texts[kBuildDate];
    info.m_internalName = texts[kInternalName];
    // A text that does not parse, the empty one included, gives the number 0.
    if (!ParseULong32(texts[kInternalName], &info.m_internalNumber))
        info.m_internalNumber = 0;
    const auto [major, minor] = ParseProductVersion(texts[kProductVersion]);
    info.m_pResourceProductRecord =
        std::make_unique<ProductRecord>(texts[kProductName], major, minor, texts[kProductName]);
    const auto fileVersion = ParseFileVersion(texts[kFileVersion]);
    info.m_pResourceProductFileRecord =
        std::make_unique<ProductFileRecord>(texts[kFileDescription], fileVersion[0], fileVersion[1], fileVersion[2],
                                            fileVersion[3], texts[kFileDescription]);
}

void ReadVersionInfo(ProductRecord productRecord, ProductFileRecord productFileRecord)
{
    // g_pAppInfo and g_pAppPaths must both be set before this call, as they are used without a
    // test.
    g_pAppInfo->m_pProductRecord = std::make_unique<ProductRecord>(productRecord);
    g_pAppInfo->m_pProductFileRecord = std::make_unique<ProductFileRecord>(productFileRecord);
    readVersionBlockInto(*g_pAppInfo, g_pAppPaths->m_exeFile.GetFullName());
}
