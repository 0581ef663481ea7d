// Version-block writer: every node is its 6-byte header (wLength, wValueLength, wType), its
// NUL-terminated UTF-16 key, padding to 32 bits, its value, then its children, each starting
// on a 32-bit boundary. wLength counts the node and its children without trailing padding.
#include "VersionBlockWriter.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

// Serialises a version block from the leaves up: each node becomes a finished byte string that its
// parent copies in, so a node's length is known when its header is filled in. Numbers go out low
// byte first whatever the host's byte order. Padding is counted from the start of each node's own
// string, which stays right in the whole block because children are placed only at multiples of
// four.
constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;
constexpr std::size_t kMaxNodeLength = 0xFFFF;

void appendU16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void appendU32(std::string& out, std::uint32_t value)
{
    appendU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    appendU16(out, static_cast<std::uint16_t>(value >> 16));
}

void putU16(std::string& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void padTo4(std::string& out)
{
    // The outer remainder keeps an aligned size unchanged: 10 bytes gain 2, 12 gain none.
    out.append((4 - out.size() % 4) % 4, '\0');
}

// UTF-16 with a terminating NUL; gives the number of 16-bit units written.
std::size_t appendUtf16(std::string& out, std::wstring_view text)
{
    std::size_t units = 0;
    for (const wchar_t c : text) {
        const auto codePoint = static_cast<std::uint32_t>(c);
        if (codePoint >= 0x10000) {
            // Beyond 16 bits a character becomes a surrogate pair, ten bits in each half: 0x1F600
            // gives 0xD83D, 0xDE00 and counts as two units.
            appendU16(out, static_cast<std::uint16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            appendU16(out, static_cast<std::uint16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
            units += 2;
        } else {
            appendU16(out, static_cast<std::uint16_t>(codePoint));
            ++units;
        }
    }
    appendU16(out, 0);
    return units + 1;
}

std::string node(std::wstring_view key, std::uint16_t type, std::uint16_t valueLength,
                 std::string_view value, const std::vector<std::string>& children)
{
    // The header's room is reserved first so that the padding below counts it; its fields are
    // filled in once the size is known.
    std::string out(6, '\0');
    appendUtf16(out, key);
    padTo4(out);
    out += value;
    for (const std::string& child : children) {
        // Padding goes before a child, not after it, so the last child adds none to this node's
        // length.
        padTo4(out);
        out += child;
    }
    // Checked before the cast below, which would otherwise wrap the length.
    if (out.size() > kMaxNodeLength)
        throw std::length_error("version block node \"" + std::string(key.begin(), key.end()) +
                                "\" is longer than 65535 bytes");
    putU16(out, 0, static_cast<std::uint16_t>(out.size()));
    putU16(out, 2, valueLength);
    putU16(out, 4, type);
    return out;
}

std::string stringNode(const VersionString& string)
{
    std::string value;
    const std::size_t units = appendUtf16(value, string.value);
    if (units > kMaxNodeLength)
        throw std::length_error("version string is too long");
    // A text value's length is in 16-bit units with the NUL, not bytes: key "A" with value "B"
    // gives length 2 in a node of 16 bytes (6 header, 4 key, 2 padding, 4 value).
    return node(string.key, kText, static_cast<std::uint16_t>(units), value, {});
}

std::wstring tableKey(const VersionStringTable& table)
{
    // Two 16-bit numbers of four hex digits each, plus the NUL: 0x0409 and 0x04B0 give "040904b0".
    wchar_t key[9];
    std::swprintf(key, 9, L"%04x%04x", table.language, table.codePage);
    return key;
}

std::string stringFileInfo(const std::vector<VersionStringTable>& tables)
{
    std::vector<std::string> tableNodes;
    for (const VersionStringTable& table : tables) {
        std::vector<std::string> strings;
        for (const VersionString& string : table.strings)
            strings.push_back(stringNode(string));
        tableNodes.push_back(node(tableKey(table), kText, 0, {}, strings));
    }
    return node(L"StringFileInfo", kText, 0, {}, tableNodes);
}

std::string varFileInfo(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& translations)
{
    std::string pairs;
    for (const auto& [language, codePage] : translations) {
        appendU16(pairs, language);
        appendU16(pairs, codePage);
    }
    // A binary value's length is in bytes, four per pair. If the cast cuts it short, node()
    // throws, since the value alone is then over the limit.
    const std::string translation = node(L"Translation", kBinary, static_cast<std::uint16_t>(pairs.size()), pairs, {});
    return node(L"VarFileInfo", kText, 0, {}, {translation});
}

std::uint32_t high(const std::array<std::uint16_t, 4>& version)
{
    return (static_cast<std::uint32_t>(version[0]) << 16) | version[1];
}

std::uint32_t low(const std::array<std::uint16_t, 4>& version)
{
    return (static_cast<std::uint32_t>(version[2]) << 16) | version[3];
}

// The VS_FIXEDFILEINFO: signature, structure version 1.0, the two versions, all flags
// meaningful and none set, no particular OS, an application, no date.
std::string fixedFileInfo(const VersionBlockContent& content)
{
    std::string out;
    for (const std::uint32_t field : {0xFEEF04BDu, 0x00010000u, high(content.fileVersion), low(content.fileVersion),
                                      high(content.productVersion), low(content.productVersion), 0x3Fu, 0u, 0u, 1u,
                                      0u, 0u, 0u})
        appendU32(out, field);
    return out;
}

}  // namespace

std::string buildVersionBlock(const VersionBlockContent& content)
{
    std::vector<std::string> children{stringFileInfo(content.stringTables)};
    if (content.translations)
        children.push_back(varFileInfo(*content.translations));
    const std::string fixed = fixedFileInfo(content);
    // The fixed information is 13 fields of 4 bytes, so the length passed is 52.
    return node(L"VS_VERSION_INFO", kBinary, static_cast<std::uint16_t>(fixed.size()), fixed, children);
}
