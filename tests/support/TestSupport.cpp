// The shared test fixtures (see TestSupport.h).
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace kxtest {

// mkdtemp replaces the X's in the string itself with a unique suffix and creates the folder, so
// pattern must be a writable string and holds the real path only after the call.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may leave read-only entries behind; make them removable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name))
{
    // The old value is copied before setenv or unsetenv can invalidate getenv's pointer. A
    // variable that was set but empty is kept as "", distinct from one that was unset.
    if (const char* old = std::getenv(m_name.c_str()))
        m_old = old;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

bool limitAddressSpace(std::size_t spareBytes)
{
    std::ifstream status("/proc/self/status");
    std::string field;
    std::size_t mappedKib = 0;
    // Takes the first word of each line and drops the rest. If VmSize never turns up, the stream
    // has failed and the read below returns false.
    while (status >> field && field != "VmSize:")
        status.ignore(1 << 10, '\n');
    if (!(status >> mappedKib))
        return false;
    // VmSize is in KiB: 10000 with 1048576 spare bytes gives a limit of 11288576 bytes.
    const rlim_t limit = static_cast<rlim_t>(mappedKib) * 1024 + spareBytes;
    const rlimit bounds{limit, limit};
    return setrlimit(RLIMIT_AS, &bounds) == 0;
}

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // A failed open leaves the stream in a failed state, so the one test of write() covers it too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kxtest
