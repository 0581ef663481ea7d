// Small fixtures every suite may use: a temporary folder that removes itself, a scoped
// environment variable that restores its old value, and an address-space limit that stands in
// for a machine short of memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

class ScopedEnv {
public:
    // value nullopt unsets the variable for the scope.
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// AddressSanitizer maps terabytes of shadow memory at start-up, so a process built with it can
// take no address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Limits this process's address space to what it maps now plus spareBytes, so any larger
// allocation fails. For a child process (a death test): it cannot be lifted again.
bool limitAddressSpace(std::size_t spareBytes);

std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace kxtest
