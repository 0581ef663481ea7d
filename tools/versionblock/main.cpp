// versionblock: turns a small text description of a version block into the block's bytes,
// at build time, for kx_embed_version_block (cmake/KxVersionBlock.cmake).
//
//   versionblock <description file> <output file>
//
// The description, one directive per line (UTF-8; blank lines and lines starting with "#"
// are skipped):
//   translation <language hex> <code page hex>   starts a string table and lists the pair
//                                                 in \VarFileInfo\Translation
//   file-version <a> <b> <c> <d>                  fixed information, each 0..65535
//   product-version <a> <b> <c> <d>
//   string <key> <value>                          a string of the latest table; the value is
//                                                 the rest of the line
#include "VersionBlockWriter.h"

#include "os/Os.h"
#include "os/ReplaceFile.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

std::uint16_t parseWord(const std::string& text, int base)
{
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("\"" + text + "\" is not a 16-bit number");
    return value;
}

std::array<std::uint16_t, 4> parseVersion(std::istringstream& words)
{
    std::array<std::uint16_t, 4> version{};
    for (std::uint16_t& number : version) {
        std::string word;
        if (!(words >> word))
            throw std::invalid_argument("a version needs four numbers");
        number = parseWord(word, 10);
    }
    return version;
}

void addTranslation(VersionBlockContent& content, std::istringstream& words)
{
    std::string language, codePage;
    if (!(words >> language >> codePage))
        throw std::invalid_argument("a translation needs a language and a code page");
    VersionStringTable table;
    table.language = parseWord(language, 16);
    table.codePage = parseWord(codePage, 16);
    content.stringTables.push_back(table);
    if (!content.translations)
        content.translations.emplace();
    content.translations->emplace_back(table.language, table.codePage);
}

void addString(VersionBlockContent& content, std::istringstream& words)
{
    if (content.stringTables.empty())
        throw std::invalid_argument("a string needs a translation before it");
    std::string key, value;
    if (!(words >> key))
        throw std::invalid_argument("a string needs a key");
    std::getline(words >> std::ws, value);
    content.stringTables.back().strings.push_back({FromUtf8(key), FromUtf8(value)});
}

void applyLine(VersionBlockContent& content, const std::string& line)
{
    std::istringstream words(line);
    std::string directive;
    if (!(words >> directive) || directive[0] == '#')
        return;
    if (directive == "translation")
        addTranslation(content, words);
    else if (directive == "file-version")
        content.fileVersion = parseVersion(words);
    else if (directive == "product-version")
        content.productVersion = parseVersion(words);
    else if (directive == "string")
        addString(content, words);
    else
        throw std::invalid_argument("unknown directive \"" + directive + "\"");
}

VersionBlockContent readDescription(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    VersionBlockContent content;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            applyLine(content, line);
        } catch (const std::exception& error) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + error.what());
        }
    }
    return content;
}

// Replaced whole, so a failed run never leaves a partial block that a later build would take
// for up to date.
void writeBlock(const std::string& path, const std::string& block)
{
    std::string error;
    if (!ReplaceFile(path, block, &error))
        throw std::runtime_error(path + ": " + error);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: versionblock <description file> <output file>\n";
        return 2;
    }
    try {
        writeBlock(argv[2], buildVersionBlock(readDescription(argv[1])));
    } catch (const std::exception& error) {
        std::cerr << "versionblock: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
