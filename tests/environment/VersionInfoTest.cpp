// The version calls of the platform layer: a block written by the build's own writer reads
// back through an ELF file, the test executable's own block is there, and malformed files or
// blocks give "no version information" or a failed query, never a read past their end.
#include "os/Os.h"
#include "os/VersionInfo.h"

#include "ScopedWorkingFolder.h"
#include "TestSupport.h"
#include "VersionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using namespace elffixture;
using namespace versionfixture;

namespace {

// Runs the two calls in their required order: ask for the size, then fill a buffer of exactly that
// size. A failure of either gives nullopt.
std::optional<std::vector<BYTE>> loadBlock(const std::wstring& fileName)
{
    // Starting at 1 shows that the size call really writes 0 to the handle, even when it finds no
    // version information.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(fileName.c_str(), 0, size, block.data()))
        return std::nullopt;
    return block;
}

// Copies the text out, so the result does not depend on how long the returned pointer stays valid.
// For texts the reported length counts characters with the terminator: "Kestrelix" gives 10 and an
// empty text gives 1.
std::optional<std::wstring> queryText(const std::vector<BYTE>& block, const wchar_t* path)
{
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path, &value, &length))
        return std::nullopt;
    const std::wstring text(static_cast<const wchar_t*>(value));
    EXPECT_EQ(length, text.size() + 1) << "length of " << ToUtf8(path);
    return text;
}

std::vector<WORD> queryTranslation(const std::vector<BYTE>& block)
{
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length))
        return {};
    // Here the length is in bytes, so one language and code page pair gives 4 / 2 = 2 words. The
    // copy avoids assuming that the value is aligned for WORD access.
    std::vector<WORD> words(length / 2);
    std::memcpy(words.data(), value, words.size() * 2);
    return words;
}

// "#" stands for a decimal digit, anything else for itself.
bool hasShape(const std::wstring& text, const std::wstring& shape)
{
    // The sizes are compared first because this form of std::equal reads as many characters from
    // the shape as the text has, and would run past a shorter shape.
    return text.size() == shape.size() && std::equal(text.begin(), text.end(), shape.begin(), [](wchar_t c, wchar_t s) {
               return s == L'#' ? (c >= L'0' && c <= L'9') : c == s;
           });
}

std::wstring widePath(const fs::path& path)
{
    return FromUtf8(path.string());
}

}  // namespace

TEST(VersionCalls, ABlockReadsBackThroughTheFile)
{
    kxtest::TempDir dir;
    VersionBlockContent content = kestrelixContent();
    // The accented letter fits in one UTF-16 unit, while the emoji lies beyond U+FFFF and needs a
    // surrogate pair, so both conversions are exercised.
    content.stringTables[0].strings.push_back({L"Comments", L"Caf\u00e9 \U0001F600"});
    // An empty value must be found and read as an empty text, unlike a missing key, which fails
    // the query.
    content.stringTables[0].strings.push_back({L"Empty", L""});
    const fs::path exe = writeExecutable(dir / "kestrelix", buildVersionBlock(content));

    const std::optional<std::vector<BYTE>> block = loadBlock(widePath(exe));
    ASSERT_TRUE(block);
    EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904b0\\ProductName"), L"Kestrelix");
    EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904b0\\FileVersion"), L"2, 1, 2, 0");
    EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904b0\\Comments"), L"Caf\u00e9 \U0001F600");
    EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904b0\\Empty"), L"");
    // The table exists but the key does not. The next query has it the other way round: the key is
    // known, but no table has code page 04e4.
    EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904b0\\LegalCopyright"), std::nullopt);
    EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904e4\\ProductName"), std::nullopt);
    EXPECT_EQ(queryTranslation(*block), (std::vector<WORD>{0x0409, 0x04B0}));

    void* value = nullptr;
    UINT length = 0;
    // The path of a single backslash asks for the root's fixed structure, whose length is again in
    // bytes.
    ASSERT_TRUE(VerQueryValueW(block->data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // Each 32-bit field packs two parts with the first in the high half: 2 and 1 give 0x00020001,
    // and the 2 and 0 of the lower half give 0x00020000.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00020000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);

    // A buffer one byte short must be refused; a partly copied block would break off inside a
    // node.
    std::vector<BYTE> small(block->size() - 1);
    EXPECT_FALSE(GetFileVersionInfoW(widePath(exe).c_str(), 0, static_cast<DWORD>(small.size()), small.data()));
}

TEST(VersionCalls, TheTestExecutableCarriesKestrelixsBlock)
{
    // A bare name is looked up beside the running program, not in the working folder.
    kxtest::TempDir elsewhere;
    const ScopedWorkingFolder workingFolder(elsewhere.path());
    const std::optional<std::vector<BYTE>> block = loadBlock(L"test_environment");
    ASSERT_TRUE(block);

    EXPECT_EQ(queryTranslation(*block), (std::vector<WORD>{0x0409, 0x04B0}));
    const auto text = [&](const wchar_t* key) {
        // A missing key becomes a visible text, so it shows up as an ordinary mismatch instead of
        // an exception from an empty optional.
        return queryText(*block, (std::wstring(L"\\StringFileInfo\\040904b0\\") + key).c_str()).value_or(L"<missing>");
    };
    EXPECT_EQ(text(L"ProductName"), L"Kestrelix");
    EXPECT_EQ(text(L"ProductVersion"), L"2, 1");
    EXPECT_EQ(text(L"FileDescription"), L"Kestrelix");
    EXPECT_EQ(text(L"FileVersion"), L"2, 1, 2, 0");
    // The test does not know the date of the build, so only the layout of digits and dashes is
    // compared.
    EXPECT_TRUE(hasShape(text(L"BuildDate"), L"####-##-##")) << ToUtf8(text(L"BuildDate"));
    EXPECT_TRUE(hasShape(text(L"InternalName"), L"########")) << ToUtf8(text(L"InternalName"));
}

// Each row damages one aspect of a valid file, and both calls must then report failure. The damage
// is made in the file's bytes, at the offsets given in ElfFixture.h.
TEST(VersionCalls, MalformedOrForeignFilesGiveNoVersionInformation)
{
    const std::string block = buildVersionBlock(kestrelixContent());
    using Corruption = std::function<void(ElfFile&)>;
    // The two wrapping rows aim at bounds checks that add before they compare. With three sections
    // the table takes 192 bytes, and an offset of 2^64 - 65 plus 192 wraps round to 127, which
    // looks as if it lay inside the file.
    const struct {
        const char* what;
        Corruption corrupt;
    } cases[] = {
        {"no version section", [](ElfFile& f) { f = makeElf(std::nullopt); }},
        {"a section of another name", [&](ElfFile& f) { f = makeElf(std::make_pair(std::string(".kx_versio"), block)); }},
        {"cut inside the ELF header", [](ElfFile& f) { f.bytes.resize(40); }},
        {"cut inside the section table", [](ElfFile& f) { f.bytes.resize(f.bytes.size() - 10); }},
        {"not ELF", [](ElfFile& f) { f.bytes[1] = 'X'; }},
        {"32-bit ELF", [](ElfFile& f) { f.bytes[4] = 1; }},
        {"big-endian ELF", [](ElfFile& f) { f.bytes[5] = 2; }},
        {"section table past the end", [](ElfFile& f) { putU64(f.bytes, kSectionTableOffsetField, 1u << 30); }},
        {"section table offset wraps around",
         [](ElfFile& f) { putU64(f.bytes, kSectionTableOffsetField, ~std::uint64_t{0} - 64); }},
        {"odd section header size", [](ElfFile& f) { putU16(f.bytes, kSectionHeaderSizeField, 40); }},
        {"no sections", [](ElfFile& f) { putU16(f.bytes, kSectionCountField, 0); }},
        {"name table index out of range", [](ElfFile& f) { putU16(f.bytes, kNameTableIndexField, 7); }},
        {"name table past the end",
         [](ElfFile& f) { putU64(f.bytes, f.sectionHeader(1) + kSectionOffsetField, 1u << 30); }},
        {"section name past the name table",
         [](ElfFile& f) { putU32(f.bytes, f.sectionHeader(*f.sectionIndex) + kSectionNameField, 5000); }},
        {"section data past the end",
         [](ElfFile& f) { putU64(f.bytes, f.sectionHeader(*f.sectionIndex) + kSectionSizeField, f.bytes.size()); }},
        {"section data offset wraps around",
         [](ElfFile& f) { putU64(f.bytes, f.sectionHeader(*f.sectionIndex) + kSectionOffsetField, ~std::uint64_t{0}); }},
        {"section without file content",
         [](ElfFile& f) { putU32(f.bytes, f.sectionHeader(*f.sectionIndex) + kSectionTypeField, 8); }},
        {"an empty version section",
         [](ElfFile& f) { f = makeElf(std::make_pair(std::string(kVersionSectionName), std::string())); }},
        {"section larger than any version block",
         [](ElfFile& f) {
             // The file grows by the same 0x20000 bytes that the section then claims, so the
             // section still ends inside the file and only its size can be the reason for refusal.
             // A 16-bit node length reaches no further than 65535, well below these 131072 bytes.
             const std::size_t size = 0x20000;
             f.bytes.append(size, '\0');
             putU64(f.bytes, f.sectionHeader(*f.sectionIndex) + kSectionSizeField, size);
         }},
    };
    kxtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is built anew for every row, so no damage carries over to the next one.
        ElfFile file = makeElf(std::make_pair(std::string(kVersionSectionName), block));
        c.corrupt(file);
        kxtest::writeFileBytes(dir / "kestrelix", file.bytes);
        const std::wstring name = widePath(dir / "kestrelix");
        EXPECT_EQ(GetFileVersionInfoSizeW(name.c_str(), nullptr), 0u);
        // The buffer is far larger than the fixture's block, so for rows that keep that block a
        // refusal comes from the damage and not from lack of room.
        std::vector<BYTE> buffer(0x1000);
        EXPECT_FALSE(GetFileVersionInfoW(name.c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data()));
    }
    // A missing file, a folder and an empty name have to end the same way as a damaged file.
    EXPECT_EQ(GetFileVersionInfoSizeW(widePath(dir / "missing").c_str(), nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW(widePath(dir.path()).c_str(), nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"", nullptr), 0u);
}

TEST(VersionCalls, ATruncatedOrMalformedBlockFailsTheQuery)
{
    const std::string good = buildVersionBlock(kestrelixContent());
    // The offsets are taken from the intact block. They stay valid in every row, because each one
    // damages a fresh copy of the same bytes.
    const std::size_t table = nodeOffset(good, L"040904b0");
    const std::size_t name = nodeOffset(good, L"ProductName");
    using Corruption = std::function<void(std::string&)>;
    // As the rows use it, a node starts with its length, its value length at +2 and its type at
    // +4, followed by the key at +6. Cutting at name + 20 therefore leaves 14 bytes of the key,
    // "Product". A node length of 6 + 2 * 5 = 16 ends after "Produ", before any terminator, and a
    // table length of 4 does not even cover the 6 header bytes.
    const struct {
        const char* what;
        Corruption corrupt;
    } cases[] = {
        {"cut in the middle", [&](std::string& b) { b.resize(name + 20); }},
        {"cut inside the root header", [](std::string& b) { b.resize(4); }},
        {"root longer than the block", [](std::string& b) { putU16(b, 0, static_cast<std::uint16_t>(b.size() + 4)); }},
        {"node longer than its parent", [&](std::string& b) { putU16(b, name, 0xFFF0); }},
        {"node shorter than its header", [&](std::string& b) { putU16(b, table, 4); }},
        {"key without terminator", [&](std::string& b) { putU16(b, name, 6 + 2 * 5); }},
        {"value longer than its node", [&](std::string& b) { putU16(b, name + 2, 200); }},
        {"unknown node type", [&](std::string& b) { putU16(b, table + 4, 2); }},
    };
    kxtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.corrupt(bytes);
        const fs::path exe = writeExecutable(dir / "kestrelix", bytes);
        // Loading checks only the ELF file around the block, so it must succeed here; the damage
        // has to be caught later, when the query walks the nodes.
        const std::optional<std::vector<BYTE>> block = loadBlock(widePath(exe));
        ASSERT_TRUE(block) << "the section itself is intact";
        EXPECT_EQ(queryText(*block, L"\\StringFileInfo\\040904b0\\ProductName"), std::nullopt);
    }
}
