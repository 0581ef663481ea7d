// The version-block walker. Nodes are read one at a time with their bounds checked against
// the parent, so a truncated or malformed block fails the lookup instead of being read past.
// The tree is walked without recursion: the nesting depth comes from the file.
#include "os/VersionInfoBlock.h"

#include "os/VersionInfoBytes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace versioninfo {
namespace {

constexpr std::size_t kNodeHeaderSize = 6;
constexpr wchar_t kReplacementCharacter = 0xFFFD;

std::optional<VersionNode> readNode(std::span<const BYTE> raw, std::size_t begin, std::size_t limit)
{
    if (limit > raw.size() || begin > limit || limit - begin < kNodeHeaderSize)
        return std::nullopt;
    const std::size_t length = readU16(&raw[begin]);
    const std::size_t valueLength = readU16(&raw[begin + 2]);
    const std::uint16_t type = readU16(&raw[begin + 4]);
    if (length < kNodeHeaderSize || length > limit - begin || type > 1)
        return std::nullopt;
    VersionNode node;
    node.begin = begin;
    node.end = begin + length;
    node.isText = type == 1;
    node.keyOffset = begin + kNodeHeaderSize;
    std::size_t unit = node.keyOffset;
    while (unit + 2 <= node.end && readU16(&raw[unit]) != 0)
        unit += 2;
    if (unit + 2 > node.end)
        return std::nullopt;
    node.keyUnits = (unit - node.keyOffset) / 2;
    node.valueBytes = node.isText ? valueLength * 2 : valueLength;
    node.valueOffset = alignTo4(unit + 2);
    if (node.valueBytes == 0)
        node.valueOffset = std::min(node.valueOffset, node.end);
    else if (node.valueOffset > node.end || node.valueBytes > node.end - node.valueOffset)
        return std::nullopt;
    node.childrenBegin = alignTo4(node.valueOffset + node.valueBytes);
    return node;
}

// Calls visit(child) for each child in order until it returns true; gives the child that
// did, or empty when none did or a malformed child stopped the walk.
template <typename Visit>
std::optional<VersionNode> visitChildren(std::span<const BYTE> raw, const VersionNode& parent,
                                         Visit visit)
{
    for (std::size_t at = parent.childrenBegin; at < parent.end;) {
        const std::optional<VersionNode> child = readNode(raw, at, parent.end);
        if (!child)
            return std::nullopt;
        if (visit(*child))
            return child;
        at = alignTo4(child->end);
    }
    return std::nullopt;
}

// Decodes UTF-16 units up to the first NUL; an unpaired surrogate becomes U+FFFD.
std::wstring decodeUtf16(std::span<const BYTE> raw, std::size_t offset, std::size_t units)
{
    std::wstring text;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = readU16(&raw[offset + 2 * i]);
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t low = readU16(&raw[offset + 2 * (i + 1)]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        text += (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacementCharacter : static_cast<wchar_t>(unit);
    }
    return text;
}

std::vector<std::wstring_view> splitPath(std::wstring_view path)
{
    std::vector<std::wstring_view> keys;
    while (!path.empty()) {
        const std::size_t separator = path.find(L'\\');
        const std::wstring_view key = path.substr(0, separator);
        if (!key.empty())
            keys.push_back(key);
        if (separator == std::wstring_view::npos)
            break;
        path.remove_prefix(separator + 1);
    }
    return keys;
}

}  // namespace

std::optional<VersionNode> findVersionNode(std::span<const BYTE> raw, std::wstring_view path)
{
    std::optional<VersionNode> node = readNode(raw, 0, raw.size());
    for (const std::wstring_view key : splitPath(path)) {
        if (!node)
            break;
        node = visitChildren(raw, *node, [&](const VersionNode& child) {
            return decodeUtf16(raw, child.keyOffset, child.keyUnits) == key;
        });
    }
    return node;
}

void widenTextValues(std::span<const BYTE> raw, wchar_t* wide)
{
    std::vector<VersionNode> pending;
    if (const std::optional<VersionNode> root = readNode(raw, 0, raw.size()))
        pending.push_back(*root);
    while (!pending.empty()) {
        const VersionNode node = pending.back();
        pending.pop_back();
        if (node.isText) {
            const std::wstring text = decodeUtf16(raw, node.valueOffset, node.valueBytes / 2);
            text.copy(wide + node.valueOffset / 2, text.size());
        }
        visitChildren(raw, node, [&](const VersionNode& child) {
            pending.push_back(child);
            return false;
        });
    }
}

}  // namespace versioninfo
