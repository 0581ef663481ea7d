// The ELF section reader behind the version calls. Every offset and size read from the file
// is checked against the file's length before it is used, so a truncated or hostile file only
// ever gives "no section".
#include "os/VersionInfoElf.h"

#include "os/VersionInfoBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace versioninfo {
namespace {

constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
// A section of this type occupies no bytes in the file, so its offset and size must not be used
// for reading.
constexpr std::uint32_t kSectionTypeNoBits = 8;

// Owns the descriptor, hence no copies: two owners would close it twice. There is no separate
// error state: if the file cannot be opened or is not a regular file, m_size stays 0 and any read
// of one byte or more fails.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat info {};
        if (m_fd >= 0 && fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
            m_size = static_cast<std::uint64_t>(info.st_size);
    }
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool contains(std::uint64_t offset, std::uint64_t length) const
    {
        // Compares by subtraction because offset + length could wrap around in 64 bits. With a
        // size of 100 and offset 90, a length of 20 fails against the 10 bytes left. The offset
        // test must come first, or the subtraction itself would wrap.
        return m_fd >= 0 && offset <= m_size && length <= m_size - offset;
    }

    // Reads exactly length bytes at offset, or nothing when that range is not inside the file.
    bool readAt(std::uint64_t offset, std::uint64_t length, BYTE* out) const
    {
        if (!contains(offset, length))
            return false;
        // pread may deliver less than asked, so the loop continues behind what has arrived. A
        // result of 0 means the file has become shorter since its size was taken.
        while (length > 0) {
            const ssize_t got = pread(m_fd, out, length, static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            out += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_size = 0;
};

// Once readSectionTable returns it, count is at least 1 and namesIndex is below count; offset is
// still unchecked.
struct SectionTable {
    std::uint64_t offset;
    std::uint16_t count;
    std::uint16_t namesIndex;
};

// Holds the values as the file gives them; whoever uses them checks the ranges. nameOffset counts
// from the start of the names section, offset from the start of the file.
struct Section {
    std::uint32_t nameOffset;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
};

std::optional<SectionTable> readSectionTable(const ReadOnlyFile& file)
{
    BYTE header[kElfHeaderSize];
    if (!file.readAt(0, sizeof header, header))
        return std::nullopt;
    const bool isElf = header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F';
    const bool is64BitLittleEndian = header[4] == 2 && header[5] == 1;
    // readSection steps through the table in fixed strides of kSectionHeaderSize, so a file that
    // states another entry size is refused.
    if (!isElf || !is64BitLittleEndian || readU16(header + 0x3A) != kSectionHeaderSize)
        return std::nullopt;
    const SectionTable table{readU64(header + 0x28), readU16(header + 0x3C), readU16(header + 0x3E)};
    if (table.count == 0 || table.namesIndex >= table.count)
        return std::nullopt;
    return table;
}

std::optional<Section> readSection(const ReadOnlyFile& file, const SectionTable& table,
                                   std::uint16_t index)
{
    BYTE header[kSectionHeaderSize];
    const std::uint64_t tableOffset = table.offset;
    // The product is at most 65535 * 64 and cannot overflow, but adding it to an offset from the
    // file could, and a wrapped sum might land inside the file.
    if (tableOffset > UINT64_MAX - std::uint64_t{index} * kSectionHeaderSize)
        return std::nullopt;
    if (!file.readAt(tableOffset + std::uint64_t{index} * kSectionHeaderSize, sizeof header, header))
        return std::nullopt;
    return Section{readU32(header), readU32(header + 4), readU64(header + 0x18), readU64(header + 0x20)};
}

bool hasName(const ReadOnlyFile& file, const Section& names, const Section& section,
             std::string_view wanted)
{
    // The terminator is compared too, so that a longer name with the same beginning does not
    // match: for ".kx_version" 12 bytes are read and the last must be 0.
    const std::uint64_t length = wanted.size() + 1;
    if (section.nameOffset > names.size || length > names.size - section.nameOffset)
        return false;
    std::vector<BYTE> name(length);
    // This sum cannot wrap, because readElfSection has already checked that the whole names
    // section lies inside the file.
    if (!file.readAt(names.offset + section.nameOffset, length, name.data()))
        return false;
    return name.back() == 0 && std::string_view(reinterpret_cast<const char*>(name.data()), wanted.size()) == wanted;
}

}  // namespace

std::optional<std::vector<BYTE>> readElfSection(const std::string& path,
                                                std::string_view sectionName,
                                                std::size_t maxSize)
{
    const ReadOnlyFile file(path);
    const std::optional<SectionTable> table = readSectionTable(file);
    if (!table)
        return std::nullopt;
    const std::optional<Section> names = readSection(file, *table, table->namesIndex);
    if (!names || names->type == kSectionTypeNoBits || !file.contains(names->offset, names->size))
        return std::nullopt;
    for (std::uint16_t index = 0; index < table->count; ++index) {
        const std::optional<Section> section = readSection(file, *table, index);
        if (!section)
            return std::nullopt;
        // A name that cannot be read counts as no match and the search goes on, whereas an
        // unreadable section header above ends it.
        if (!hasName(file, *names, *section, sectionName))
            continue;
        // The first section with the wanted name decides; later ones of that name are not tried.
        // The size limit is applied before the vector is allocated, so a huge size in the header
        // cannot cause a huge allocation. A size equal to maxSize is still accepted.
        if (section->type == kSectionTypeNoBits || section->size == 0 || section->size > maxSize)
            return std::nullopt;
        std::vector<BYTE> bytes(section->size);
        if (!file.readAt(section->offset, section->size, bytes.data()))
            return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

}  // namespace versioninfo
