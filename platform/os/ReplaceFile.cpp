// See ReplaceFile.h.
#include "os/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Unique among the processes and threads that may write beside the same target at once.
std::filesystem::path temporaryBeside(const std::filesystem::path& target)
{
    // The process id separates processes and the atomic counter separates calls within one: in
    // process 812, "a.cfg" gives "a.cfg.812-0.tmp", then "a.cfg.812-1.tmp". Appending to the whole
    // path keeps the temporary in the target's folder, so the rename stays within one directory.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = target;
    temporary += "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return temporary;
}

std::string systemError()
{
    // Callers clear errno before the calls they watch, so zero here means that none of them set a
    // reason.
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& target, const std::function<bool(std::FILE*)>& write,
                 std::string* error)
{
    const std::filesystem::path temporary = temporaryBeside(target);
    errno = 0;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        setError(error, "cannot create '" + temporary.string() + "': " + systemError());
        return false;
    }
    errno = 0;
    bool written = write(file);
    // The flush stands before && so that it runs even after a failed write. It brings out errors
    // of buffered bytes, such as a full disk, before the reason is saved; fclose and remove may
    // change errno.
    written = std::fflush(file) == 0 && written;
    const std::string writeError = systemError();
    written = std::fclose(file) == 0 && written;
    std::error_code ignored;
    if (!written) {
        std::filesystem::remove(temporary, ignored);
        setError(error, "cannot write '" + temporary.string() + "': " + writeError);
        return false;
    }
    std::error_code renamed;
    // On POSIX, rename swaps an existing target in one step.
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, ignored);
        setError(error, "cannot replace it: " + renamed.message());
        return false;
    }
    return true;
}

bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes, std::string* error)
{
    // Empty bytes count as success (0 == 0) and leave an empty target.
    return ReplaceFile(
        target, [bytes](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
        error);
}
