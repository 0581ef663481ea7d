// Walks a raw version block (the VS_VERSIONINFO tree described in VersionInfo.h): finds a
// node by its path of keys and makes the wide copies of the string values. Every node is
// checked to lie inside its parent and the block before any of it is read.
#pragma once

#include "os/WinTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace versioninfo {

struct VersionNode {
    std::size_t begin = 0;
    std::size_t end = 0;  // begin + wLength
    bool isText = false;  // wType 1: the value is UTF-16 and wValueLength counts 16-bit units
    std::size_t keyOffset = 0;
    std::size_t keyUnits = 0;  // without the terminator
    std::size_t valueOffset = 0;
    std::size_t valueBytes = 0;
    std::size_t childrenBegin = 0;
};

// The node at the end of a path such as "\StringFileInfo\040904b0\ProductName" ("\" is the
// root). Empty when a key is missing or a node on the way is malformed.
std::optional<VersionNode> findVersionNode(std::span<const BYTE> raw, std::wstring_view path);

// Writes, for every well-formed text value at raw offset o, its terminated wide copy at
// wide[o / 2]. wide must hold raw.size() / 2 + 1 characters and start zeroed; a copy never
// takes more characters than its value has 16-bit units, plus the terminator, so copies never
// overlap.
void widenTextValues(std::span<const BYTE> raw, wchar_t* wide);

}  // namespace versioninfo
