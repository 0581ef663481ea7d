// Reading and writing DDS volume files (see DdsFile.h). A file is the magic "DDS ", a 124-byte
// header with a 32-byte pixel format inside it, optionally the 20-byte DX10 extension, then the
// top level's slices, each `height` rows of `pitch` bytes. Every header field is decoded from
// little-endian bytes, and the declared size is checked against the file's real size before
// anything is allocated or read, so a malformed file can neither overrun nor exhaust memory.
#include "gpu/DdsFile.h"

#include "os/ReplaceFile.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// ---- File layout -----------------------------------------------------------------------------

constexpr std::uint32_t kMagic = 0x20534444u;      // "DDS "
constexpr std::uint32_t kFourCcDx10 = 0x30315844u;  // "DX10"
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
// Counting the 4-byte magic, voxels start at byte 128 of a legacy file and at byte 148 of one with
// the DX10 extension.
constexpr std::size_t kLegacyDataOffset = 4 + kHeaderSize;
constexpr std::size_t kDx10DataOffset = kLegacyDataOffset + 20;

// Byte offsets of the fields from the start of the file.
constexpr std::size_t kOffSize = 4;
constexpr std::size_t kOffFlags = 8;
constexpr std::size_t kOffHeight = 12;
constexpr std::size_t kOffWidth = 16;
constexpr std::size_t kOffPitch = 20;
constexpr std::size_t kOffDepth = 24;
constexpr std::size_t kOffMipCount = 28;
// The pixel format fills bytes 76 to 107, so the caps words follow at 108. The DX10 fields begin
// at 128, where a legacy file already holds voxels.
constexpr std::size_t kOffPfSize = 76;
constexpr std::size_t kOffPfFlags = 80;
constexpr std::size_t kOffPfFourCc = 84;
constexpr std::size_t kOffPfBitCount = 88;
constexpr std::size_t kOffPfRedMask = 92;
constexpr std::size_t kOffCaps = 108;
constexpr std::size_t kOffCaps2 = 112;
constexpr std::size_t kOffDx10Format = 128;
constexpr std::size_t kOffDx10Dimension = 132;
constexpr std::size_t kOffDx10ArraySize = 140;

// DDSD_ bits belong in the header's flags, DDPF_ bits in the pixel format's own flags, and
// DDSCAPS_ and DDSCAPS2_ bits in the two caps words. Values repeat between fields: 0x1 is
// DDSD_CAPS in one and DDPF_ALPHAPIXELS in another.
constexpr std::uint32_t DDSD_CAPS = 0x1u;
constexpr std::uint32_t DDSD_HEIGHT = 0x2u;
constexpr std::uint32_t DDSD_WIDTH = 0x4u;
constexpr std::uint32_t DDSD_PITCH = 0x8u;
constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000u;
constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000u;
constexpr std::uint32_t DDSD_DEPTH = 0x800000u;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1u;
constexpr std::uint32_t DDPF_FOURCC = 0x4u;
constexpr std::uint32_t DDPF_LUMINANCE = 0x20000u;
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000u;
constexpr std::uint32_t DDSCAPS2_VOLUME = 0x200000u;
constexpr std::uint32_t DXGI_FORMAT_R16_UNORM = 56;
constexpr std::uint32_t DXGI_FORMAT_R8_UNORM = 61;
constexpr std::uint32_t D3D10_RESOURCE_DIMENSION_TEXTURE3D = 4;

using Header = std::array<std::uint8_t, kDx10DataOffset>;

// Each byte is widened to 32 bits before it is shifted, so the result does not depend on the
// machine's byte order. Bytes 00 10 00 00 give 0x1000. The index is not checked: at + 3 must stay
// below the array's 148 bytes.
std::uint32_t get32(const Header& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

void put32(Header& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Zero marks a format that is not handled, and unwritable relies on it to refuse such volumes. A
// further format would also need its case in dx10Format, legacyFormat and legacyHeader, which each
// choose between these two.
UINT bytesPerVoxel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_L8: return 1;
    case D3DFMT_L16: return 2;
    default: return 0;
    }
}

// ---- Small helpers ---------------------------------------------------------------------------

// a * b * c, or nothing when the product does not fit in 64 bits.
std::optional<std::uint64_t> checkedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // Each division asks whether the next factor still fits before multiplying, since unsigned
    // overflow wraps silently. With a and b both 2^32, kMax / a is 2^32 - 1, which is less than b,
    // so nothing is returned. The zero tests keep the divisions defined.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (a != 0 && b > kMax / a) {
        return std::nullopt;
    }
    const std::uint64_t ab = a * b;
    if (ab != 0 && c > kMax / ab) {
        return std::nullopt;
    }
    return ab * c;
}

std::string hex(std::uint32_t value) {
    // The longest text, 0xFFFFFFFF, takes 11 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string dimensionsText(UINT width, UINT height, UINT depth) {
    return std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(depth);
}

// Hands result back unchanged, so a caller can report and return in one statement. A null error
// only drops the text.
HRESULT fail(std::string* error, HRESULT result, const std::string& path, const std::string& what) {
    if (error) {
        *error = "DDS file '" + path + "': " + what;
    }
    return result;
}

// The char8_t view makes the path constructor take the bytes as UTF-8; from plain char it would
// assume the platform's narrow encoding, which can garble non-ASCII names.
fs::path pathFromUtf8(const std::string& utf8Path) {
    return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
}

// ---- Header decoding -------------------------------------------------------------------------

// Where the top level lies in the file and how its rows are laid out.
struct Layout {
    // decodeLayout hands out a Layout only with L8 or L16, nonzero dimensions and a rowPitch no
    // smaller than rowBytes. topLevelSpan and readTopLevel depend on this without testing it.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, depth = 0;
    std::uint64_t rowBytes = 0;  // voxel bytes of one row
    std::uint64_t rowPitch = 0;  // file bytes from one row to the next
    std::size_t dataOffset = 0;
};

// Either the decoded value or the reason the header is refused.
template <typename T>
struct Decoded {
    // Callers test this member, not the text; problem is empty when a value is present.
    std::optional<T> value;
    std::string problem;
};

Decoded<D3DFORMAT> dx10Format(const Header& header, std::size_t headerBytes) {
    // frameProblem has assured only 128 bytes, so the extension's presence is tested before its
    // fields are read. This also keeps the subtraction of dataOffset from the file size in
    // readDdsVolume from wrapping.
    if (headerBytes < kDx10DataOffset) {
        return {std::nullopt, "truncated: the DX10 header extension needs " + std::to_string(kDx10DataOffset) +
                                  " bytes, the file has " + std::to_string(headerBytes)};
    }
    // An array size of 0 passes as well as 1. The legacy depth flag and volume bit are not
    // consulted on this path.
    if (get32(header, kOffDx10Dimension) != D3D10_RESOURCE_DIMENSION_TEXTURE3D ||
        get32(header, kOffDx10ArraySize) > 1) {
        return {std::nullopt, "not a volume texture (DX10 resource dimension " +
                                  std::to_string(get32(header, kOffDx10Dimension)) + ", array size " +
                                  std::to_string(get32(header, kOffDx10ArraySize)) + ")"};
    }
    switch (get32(header, kOffDx10Format)) {
    case DXGI_FORMAT_R8_UNORM: return {D3DFMT_L8, {}};
    case DXGI_FORMAT_R16_UNORM: return {D3DFMT_L16, {}};
    default:
        return {std::nullopt, "unsupported DX10 format " + std::to_string(get32(header, kOffDx10Format)) +
                                  ": only R8_UNORM and R16_UNORM volumes are read"};
    }
}

Decoded<D3DFORMAT> legacyFormat(const Header& header) {
    if ((get32(header, kOffFlags) & DDSD_DEPTH) == 0 || (get32(header, kOffCaps2) & DDSCAPS2_VOLUME) == 0) {
        return {std::nullopt, "not a volume texture (DDSD_DEPTH and DDSCAPS2_VOLUME are required)"};
    }
    const std::uint32_t flags = get32(header, kOffPfFlags);
    const std::uint32_t bits = get32(header, kOffPfBitCount);
    const std::uint32_t mask = get32(header, kOffPfRedMask);
    // Alpha beside luminance is refused because the bits would then be shared between two
    // channels. A file with a FourCC other than DX10 also comes through here and is turned away by
    // the same test.
    const bool luminance = (flags & DDPF_LUMINANCE) != 0 && (flags & (DDPF_ALPHAPIXELS | DDPF_FOURCC)) == 0;
    if (luminance && bits == 8 && mask == 0xFFu) {
        return {D3DFMT_L8, {}};
    }
    if (luminance && bits == 16 && mask == 0xFFFFu) {
        return {D3DFMT_L16, {}};
    }
    return {std::nullopt, "unsupported pixel format (flags " + hex(flags) + ", " + std::to_string(bits) +
                              " bits, mask " + hex(mask) + "): only 8- and 16-bit luminance volumes are read"};
}

// The first checks: is this a DDS header at all?
std::string frameProblem(const Header& header, std::size_t headerBytes) {
    // The length comes first because the later tests read fields that a shorter file would leave
    // as zeros, giving a misleading reason. An empty string means no problem was found.
    if (headerBytes < kLegacyDataOffset) {
        return "truncated: the header needs " + std::to_string(kLegacyDataOffset) + " bytes, the file has " +
               std::to_string(headerBytes);
    }
    if (get32(header, 0) != kMagic) {
        return "not a DDS file (no \"DDS \" magic)";
    }
    if (get32(header, kOffSize) != kHeaderSize) {
        return "header size " + std::to_string(get32(header, kOffSize)) + ", expected 124";
    }
    if (get32(header, kOffPfSize) != kPixelFormatSize) {
        return "pixel-format size " + std::to_string(get32(header, kOffPfSize)) + ", expected 32";
    }
    return {};
}

// Goes from frame to format to dimensions to pitch and stops at the first problem. It judges the
// header alone; whether the file holds enough data is settled afterwards by topLevelSpan and
// readDdsVolume.
Decoded<Layout> decodeLayout(const Header& header, std::size_t headerBytes) {
    if (std::string problem = frameProblem(header, headerBytes); !problem.empty()) {
        return {std::nullopt, problem};
    }
    // The FourCC field counts only while its flag is set, so both must agree before the extension
    // is believed to exist.
    const bool dx10 = (get32(header, kOffPfFlags) & DDPF_FOURCC) != 0 && get32(header, kOffPfFourCc) == kFourCcDx10;
    const Decoded<D3DFORMAT> format = dx10 ? dx10Format(header, headerBytes) : legacyFormat(header);
    if (!format.value) {
        return {std::nullopt, format.problem};
    }
    Layout layout;
    layout.format = *format.value;
    layout.width = get32(header, kOffWidth);
    layout.height = get32(header, kOffHeight);
    layout.depth = get32(header, kOffDepth);
    layout.dataOffset = dx10 ? kDx10DataOffset : kLegacyDataOffset;
    // Zero has to be refused before topLevelSpan, which subtracts one from the row count and would
    // wrap for no rows.
    if (layout.width == 0 || layout.height == 0 || layout.depth == 0) {
        return {std::nullopt, "zero dimension (" + dimensionsText(layout.width, layout.height, layout.depth) + ")"};
    }
    // Widened before multiplying, since an L16 row of 2^31 voxels already exceeds 32 bits.
    layout.rowBytes = std::uint64_t{layout.width} * bytesPerVoxel(layout.format);
    layout.rowPitch = layout.rowBytes;
    // Rows count as tightly packed unless the header declares a pitch. A pitch below the row size
    // would make the padding in readTopLevel wrap: an L16 row of 3 voxels is 6 bytes, so pitch 8
    // leaves 2 bytes of padding, while pitch 4 is refused.
    if ((get32(header, kOffFlags) & DDSD_PITCH) != 0) {
        layout.rowPitch = get32(header, kOffPitch);
        if (layout.rowPitch < layout.rowBytes) {
            return {std::nullopt, "row pitch " + std::to_string(layout.rowPitch) + " is shorter than a row of " +
                                      std::to_string(layout.rowBytes) + " bytes"};
        }
    }
    return {layout, {}};
}

// File bytes that the top level spans: every row at its pitch, the last one only as long as a
// row, so a file without padding after its last row still reads.
std::optional<std::uint64_t> topLevelSpan(const Layout& layout) {
    // For 3 x 2 x 2 voxels of L16 at pitch 8 there are 4 rows, so the span is 3 * 8 + 6 = 30 bytes
    // rather than 32. The header's 32-bit pitch can still push the product past 64 bits, hence the
    // checks.
    const auto rows = checkedProduct(layout.height, layout.depth, 1);
    const auto padded = rows ? checkedProduct(*rows - 1, layout.rowPitch, 1) : std::nullopt;
    if (!padded || *padded > std::numeric_limits<std::uint64_t>::max() - layout.rowBytes) {
        return std::nullopt;
    }
    return *padded + layout.rowBytes;
}

bool readTopLevel(std::ifstream& in, const Layout& layout, std::vector<std::uint8_t>& voxels) {
    // voxels must already have its final size, a whole number of rows. For a legacy file this seek
    // goes backwards, because the header read has already consumed up to 20 voxel bytes.
    in.seekg(static_cast<std::streamoff>(layout.dataOffset));
    if (layout.rowPitch == layout.rowBytes) {
        in.read(reinterpret_cast<char*>(voxels.data()), static_cast<std::streamsize>(voxels.size()));
        return static_cast<bool>(in);
    }
    const auto rowBytes = static_cast<std::streamsize>(layout.rowBytes);
    const auto padding = static_cast<std::streamoff>(layout.rowPitch - layout.rowBytes);
    // Padding is skipped before each row except the first, so none is expected after the last.
    // With 6-byte rows at pitch 8 and 24 voxel bytes, at takes 0, 6, 12 and 18. A failed read
    // leaves the stream failed and later calls do nothing, so one test at the end is enough.
    for (std::size_t at = 0; at < voxels.size(); at += layout.rowBytes) {
        if (at != 0) {
            in.seekg(padding, std::ios::cur);
        }
        in.read(reinterpret_cast<char*>(voxels.data() + at), rowBytes);
    }
    return static_cast<bool>(in);
}

// ---- Writing ---------------------------------------------------------------------------------

Header legacyHeader(const DdsVolume& volume, std::uint32_t rowPitch) {
    // Expects a volume that unwritable has accepted: anything other than L16 is described as L8
    // here.
    const bool l16 = volume.format == D3DFMT_L16;
    // Cleared so that the fields not set below go out as zero.
    Header header{};
    put32(header, 0, kMagic);
    put32(header, kOffSize, kHeaderSize);
    // legacyFormat demands both DDSD_DEPTH and the DDSCAPS2_VOLUME bit set below, so dropping
    // either would make the written file unreadable here.
    put32(header, kOffFlags,
          DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT | DDSD_DEPTH);
    put32(header, kOffHeight, volume.height);
    put32(header, kOffWidth, volume.width);
    put32(header, kOffPitch, rowPitch);
    put32(header, kOffDepth, volume.depth);
    put32(header, kOffMipCount, 1);
    put32(header, kOffPfSize, kPixelFormatSize);
    put32(header, kOffPfFlags, DDPF_LUMINANCE);
    put32(header, kOffPfBitCount, l16 ? 16 : 8);
    put32(header, kOffPfRedMask, l16 ? 0xFFFFu : 0xFFu);
    put32(header, kOffCaps, DDSCAPS_TEXTURE);
    put32(header, kOffCaps2, DDSCAPS2_VOLUME);
    return header;
}

// Why `volume` cannot be written, or nothing.
std::optional<std::string> unwritable(const DdsVolume& volume) {
    const UINT bytes = bytesPerVoxel(volume.format);
    if (bytes == 0) {
        return "format " + std::to_string(static_cast<unsigned>(volume.format)) + " cannot be written: only L8 and L16 volumes";
    }
    const std::string dims = dimensionsText(volume.width, volume.height, volume.depth);
    if (volume.width == 0 || volume.height == 0 || volume.depth == 0) {
        return "zero dimension (" + dims + ")";
    }
    // The pitch field has 32 bits. This limit also lets writeDdsVolume multiply width by voxel
    // size in 32-bit arithmetic without wrapping.
    if (std::uint64_t{volume.width} * bytes > std::numeric_limits<std::uint32_t>::max()) {
        return "rows of " + std::to_string(volume.width) + " voxels are too long for a DDS pitch";
    }
    // The match must be exact because the voxels are written as they stand: 3 x 2 x 2 voxels of
    // L16 need 24 bytes, neither more nor fewer.
    const auto needed = checkedProduct(std::uint64_t{volume.width} * bytes, volume.height, volume.depth);
    if (!needed || *needed != volume.voxels.size()) {
        return std::to_string(volume.voxels.size()) + " voxel bytes do not fill " + dims + " voxels of " +
               std::to_string(bytes) + " bytes";
    }
    return std::nullopt;
}

}  // namespace

// ---- Interface -------------------------------------------------------------------------------

HRESULT readDdsVolume(const std::string& utf8Path, DdsVolume* out, std::string* error) {
    if (!out) {
        return fail(error, D3DERR_INVALIDCALL, utf8Path, "no volume to read into");
    }
    const fs::path file = pathFromUtf8(utf8Path);
    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing.
    const std::uintmax_t fileSize = fs::file_size(file, ec);
    if (ec) {
        return fail(error, E_FAIL, utf8Path, "cannot be opened: " + ec.message());
    }
    std::ifstream in(file, std::ios::binary);
    Header header{};
    // A legacy file may be shorter than 148 bytes: 4 x 4 x 1 voxels of L8 make 128 + 16 = 144.
    // Asking for more than exists would set the stream's fail bit and reject it.
    const std::size_t headerBytes = fileSize < header.size() ? static_cast<std::size_t>(fileSize) : header.size();
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(headerBytes));
    // A stream that did not open is caught here too, as its read fails.
    if (!in) {
        return fail(error, E_FAIL, utf8Path, "cannot be read");
    }

    const Decoded<Layout> decoded = decodeLayout(header, headerBytes);
    if (!decoded.value) {
        return fail(error, D3DXERR_INVALIDDATA, utf8Path, decoded.problem);
    }
    const Layout& layout = *decoded.value;
    const std::string dims = dimensionsText(layout.width, layout.height, layout.depth);
    const std::optional<std::uint64_t> span = topLevelSpan(layout);
    if (!span) {
        return fail(error, D3DXERR_INVALIDDATA, utf8Path, "dimensions " + dims + " are too large");
    }
    // Cannot wrap, since decodeLayout has checked that the file reaches dataOffset.
    const std::uint64_t available = fileSize - layout.dataOffset;
    if (*span > available) {
        return fail(error, D3DXERR_INVALIDDATA, utf8Path,
                    dims + " voxels need " + std::to_string(*span) + " bytes, the file holds " +
                        std::to_string(available));
    }

    // Filled separately and moved to *out only after the last read succeeds, which is what keeps
    // the caller's volume intact on failure.
    DdsVolume volume;
    volume.format = layout.format;
    volume.width = layout.width;
    volume.height = layout.height;
    volume.depth = layout.depth;
    const std::uint64_t voxelBytes = layout.rowBytes * layout.height * layout.depth;  // at most *span
    try {
        // Beyond max_size, resize would throw length_error, which the handler below does not
        // catch. Raising bad_alloc leads to the same E_OUTOFMEMORY, and the test also keeps the
        // cast to size_t from losing bits.
        if (voxelBytes > volume.voxels.max_size()) {
            throw std::bad_alloc();
        }
        volume.voxels.resize(static_cast<std::size_t>(voxelBytes));
    } catch (const std::bad_alloc&) {
        return fail(error, E_OUTOFMEMORY, utf8Path, "no memory for " + dims + " voxels");
    }
    // Can fail even after the size check, for instance when the file shrinks in between.
    if (!readTopLevel(in, layout, volume.voxels)) {
        return fail(error, E_FAIL, utf8Path, "cannot be read to its end");
    }
    *out = std::move(volume);
    return S_OK;
}

HRESULT writeDdsVolume(const std::string& utf8Path, const DdsVolume& volume, std::string* error) {
    // Checked before ReplaceFile is called, so a refused volume causes no file work.
    if (const auto problem = unwritable(volume)) {
        return fail(error, D3DERR_INVALIDCALL, utf8Path, *problem);
    }
    const auto rowPitch = static_cast<std::uint32_t>(volume.width * bytesPerVoxel(volume.format));
    const Header header = legacyHeader(volume, rowPitch);
    // Only the first 128 of the header's 148 bytes go out, as the legacy form has no extension. A
    // short count from either fwrite makes the callback return false.
    const auto write = [&](std::FILE* file) {
        return std::fwrite(header.data(), 1, kLegacyDataOffset, file) == kLegacyDataOffset &&
               std::fwrite(volume.voxels.data(), 1, volume.voxels.size(), file) == volume.voxels.size();
    };
    std::string problem;
    if (!ReplaceFile(pathFromUtf8(utf8Path), write, &problem)) {
        return fail(error, E_FAIL, utf8Path, problem);
    }
    return S_OK;
}
