// Version blocks and executables for the version tests: the block Kestrelix embeds, built
// with the same writer the build uses, and helpers that put a block into an ELF file.
#pragma once

#include "ElfFixture.h"
#include "VersionBlockWriter.h"

#include <filesystem>
#include <string>

namespace versionfixture {

// One table, language 0x0409 and code page 0x04B0, with the six strings the reader reads.
VersionBlockContent kestrelixContent();

// Byte offset of the node whose key is key (the first one in the block).
std::size_t nodeOffset(const std::string& block, const std::wstring& key);

// Writes an ELF file with the block in its version section.
std::filesystem::path writeExecutable(const std::filesystem::path& path, const std::string& block);

}  // namespace versionfixture
