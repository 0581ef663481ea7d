// Writing a file so that readers only ever see the old one or the complete new one: the content
// goes into a temporary file beside the target, which is renamed over it once it is complete.
// A failed or interrupted write leaves the old file as it was (or no file) and removes the
// temporary. The error log is the one file that appends instead.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// `write` fills the open temporary file and answers whether it succeeded. On failure the text
// says why ("cannot create '<temporary>': ...", "cannot write '<temporary>': ...", "cannot
// replace it: ..."); callers name the target in front of it.
bool ReplaceFile(const std::filesystem::path& target, const std::function<bool(std::FILE*)>& write,
                 std::string* error);
bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes, std::string* error);
