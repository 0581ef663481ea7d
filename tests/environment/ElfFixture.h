// A minimal 64-bit little-endian ELF file for the version tests: a null section, the section
// name table, and optionally one named section with given bytes. The field offsets let a test
// corrupt the file in one chosen place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace elffixture {

// Offsets into the ELF header.
constexpr std::size_t kSectionTableOffsetField = 0x28;
constexpr std::size_t kSectionHeaderSizeField = 0x3A;
constexpr std::size_t kSectionCountField = 0x3C;
constexpr std::size_t kNameTableIndexField = 0x3E;
// Offsets inside one 64-byte section header.
constexpr std::size_t kSectionNameField = 0x00;
constexpr std::size_t kSectionTypeField = 0x04;
constexpr std::size_t kSectionOffsetField = 0x18;
constexpr std::size_t kSectionSizeField = 0x20;

struct ElfFile {
    std::string bytes;
    std::size_t sectionTableOffset;
    // Index of the named section in the section table, when there is one.
    std::optional<std::size_t> sectionIndex;

    std::size_t sectionHeader(std::size_t index) const { return sectionTableOffset + 64 * index; }
};

ElfFile makeElf(const std::optional<std::pair<std::string, std::string>>& section);

void putU16(std::string& bytes, std::size_t at, std::uint16_t value);
void putU32(std::string& bytes, std::size_t at, std::uint32_t value);
void putU64(std::string& bytes, std::size_t at, std::uint64_t value);

}  // namespace elffixture
