// Writes the minimal ELF file of ElfFixture.h: header, section data, then the section table.
#include "ElfFixture.h"

#include <utility>

namespace elffixture {

// Builds a small 64-bit little-endian ELF image in a string, with a name table and at most one
// further section. The put functions overwrite bytes that must already exist, and write wider
// values as two narrower ones, low half first, whatever the host's byte order. makeElf appends the
// contents and the section headers in file order, then fills in the ELF header, since the table's
// offset and entry count are known only by then.
void putU16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    putU16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void putU64(std::string& bytes, std::size_t at, std::uint64_t value)
{
    putU32(bytes, at, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    putU32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

namespace {

constexpr std::uint32_t kProgBits = 1;
constexpr std::uint32_t kStringTable = 3;

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::size_t offset;
    std::size_t size;
};

void appendSectionHeader(std::string& bytes, const SectionHeader& header)
{
    const std::size_t at = bytes.size();
    bytes.append(64, '\0');
    putU32(bytes, at + kSectionNameField, header.name);
    putU32(bytes, at + kSectionTypeField, header.type);
    putU64(bytes, at + kSectionOffsetField, header.offset);
    putU64(bytes, at + kSectionSizeField, header.size);
}

}  // namespace

ElfFile makeElf(const std::optional<std::pair<std::string, std::string>>& section)
{
    std::string bytes(64, '\0');
    // The literal is split after \x7F because the E of ELF is a hex digit and would be read as
    // part of the escape.
    bytes.replace(0, 6, std::string("\x7F" "ELF\x02\x01", 6));
    bytes[6] = 1;  // EV_CURRENT

    // The explicit length keeps the leading NUL. Offset 0 is thus the empty name, .shstrtab starts
    // at 1 and the optional section's name at 11.
    std::string names = std::string("\0.shstrtab\0", 11);
    const std::uint32_t sectionName = static_cast<std::uint32_t>(names.size());
    if (section)
        names += section->first + '\0';
    const std::size_t namesOffset = bytes.size();
    bytes += names;
    const std::size_t dataOffset = bytes.size();
    if (section)
        bytes += section->second;
    // Aligns the section table to 8 bytes: without a section 64 + 11 = 75, so 5 zeros bring it to
    // 80. The outer remainder adds nothing when the size already fits.
    bytes.append((8 - bytes.size() % 8) % 8, '\0');

    ElfFile file{bytes, bytes.size(), std::nullopt};
    // ELF reserves entry 0 as a null section, which puts the name table at index 1 and the
    // optional section at 2.
    appendSectionHeader(file.bytes, {0, 0, 0, 0});
    appendSectionHeader(file.bytes, {1, kStringTable, namesOffset, names.size()});
    std::uint16_t count = 2;
    if (section) {
        appendSectionHeader(file.bytes, {sectionName, kProgBits, dataOffset, section->second.size()});
        file.sectionIndex = count++;
    }
    putU64(file.bytes, kSectionTableOffsetField, file.sectionTableOffset);
    putU16(file.bytes, kSectionHeaderSizeField, 64);
    putU16(file.bytes, kSectionCountField, count);
    putU16(file.bytes, kNameTableIndexField, 1);
    return file;
}

}  // namespace elffixture
