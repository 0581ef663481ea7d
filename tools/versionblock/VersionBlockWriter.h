// Builds a version block in the original platform's binary layout (a VS_VERSIONINFO tree;
// the layout is described in platform/os/VersionInfo.h, which reads it back). The
// versionblock tool uses it at build time for the executable's own block, and the tests use
// it for blocks of their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct VersionString {
    std::wstring key;
    std::wstring value;
};

struct VersionStringTable {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    std::vector<VersionString> strings;
};

struct VersionBlockContent {
    // The four numbers of each version, most significant first, for the fixed information.
    std::array<std::uint16_t, 4> fileVersion{};
    std::array<std::uint16_t, 4> productVersion{};
    std::vector<VersionStringTable> stringTables;
    // The (language, code page) pairs of "\VarFileInfo\Translation". Empty: no VarFileInfo
    // is written at all; an empty list: a Translation without pairs.
    std::optional<std::vector<std::pair<std::uint16_t, std::uint16_t>>> translations;
};

// The block's bytes. Throws std::length_error when a node would exceed the 16-bit length
// field of the format.
std::string buildVersionBlock(const VersionBlockContent& content);
