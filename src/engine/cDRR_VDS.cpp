// cDRR_VDS: reading a body part's description (.dat) and voxels (.dds), the intensity window
// table, and the three uploads from the system-memory file volume into the GPU volume.
//
// Sections: construction and release; load and setTransfer; the .dat reader; the two volumes;
// the window table; the uploads (one copy loop shared by all three).
#include "engine/cDRR_VDS.h"

#include "engine/cDRR_Exception.h"
#include "os/Os.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

const wchar_t kSourceFile[] = L"src\\cDRR_VDS";

const D3DXVECTOR3 kDefaultBoxSize(0.25f, 0.25f, 0.256f);

// ---- The .dat reader -------------------------------------------------------------------------

constexpr int kDatNumbers = 9;

bool isDatSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDatDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a decimal number that from_chars has read from [start, end) is below 1 in magnitude:
// the power of ten of its first significant digit, moved by its exponent, is negative. Digit
// counts and the exponent saturate far beyond any floating-point range.
bool isBelowOne(const char* start, const char* end)
{
    constexpr long long kFar = 1'000'000'000;
    const char* p = start;
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    while (p != end && *p == '0')
        ++p;
    long long magnitude = -1;  // the power of ten of the first significant digit
    for (; p != end && isDatDigit(*p); ++p)
        magnitude = std::min(magnitude + 1, kFar);
    if (p != end && *p == '.')
        ++p;
    if (magnitude < 0) {
        for (; p != end && *p == '0'; ++p)
            magnitude = std::max(magnitude - 1, -kFar);
    }
    while (p != end && isDatDigit(*p))
        ++p;
    if (p == end || (*p != 'e' && *p != 'E'))
        return magnitude < 0;
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    long long exponent = 0;
    for (; p != end && isDatDigit(*p); ++p)
        exponent = std::min(exponent * 10 + (*p - '0'), kFar);
    return magnitude + (negative ? -exponent : exponent) < 0;
}

// One decimal number at the front of [pos, end), as a C scanf "%f" would take it (a leading '+'
// is allowed); nullopt when the text there is not a number. pos moves past what was read.
// A number too small for a float reads as zero, as decimal reading does; one too large comes
// back infinite, so the caller rejects it like any non-finite value.
std::optional<float> readDatNumber(const char*& pos, const char* end)
{
    while (pos != end && isDatSpace(*pos))
        ++pos;
    const char* start = pos;
    if (start != end && *start == '+' && start + 1 != end && start[1] != '-' && start[1] != '+')
        ++start;
    float value = 0.0f;
    const auto [next, error] = std::from_chars(start, end, value);
    if (next == start)
        return std::nullopt;
    pos = next;
    if (error == std::errc::result_out_of_range)
        return isBelowOne(start, next) ? std::copysign(0.0f, *start == '-' ? -1.0f : 1.0f) : HUGE_VALF;
    return value;
}

// Nine numbers fit in a few dozen bytes; a file far larger than any description (a wrongly
// named data file) is read only this far, so it cannot exhaust memory.
constexpr std::size_t kMaxDatBytes = 1 << 20;

std::optional<std::string> readDatText(const std::wstring& path)
{
    std::ifstream file(ToUtf8(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text(kMaxDatBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A folder of that name opens but cannot be read: it is a file that cannot be opened.
    if (file.bad())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return text;
}

[[noreturn]] void throwBadDescription(int line, const wchar_t* message, const std::wstring& datPath)
{
    throw cDRR_Exception(kSourceFile, line, KX_BUILD_TIMESTAMP, 666, D3DXERR_INVALIDDATA, message, datPath.c_str());
}

// ---- The uploads -----------------------------------------------------------------------------

// A locked level seen as elements of one type: the element count per axis is what both the
// description and the locked pitches allow, so a copy through it never leaves the locked data.
template <typename T>
struct VoxelView {
    BYTE* bits;
    INT rowPitch;
    INT slicePitch;
    UINT width, height, depth;

    T* row(UINT y, UINT z) const
    {
        return reinterpret_cast<T*>(bits + static_cast<std::size_t>(z) * slicePitch +
                                    static_cast<std::size_t>(y) * rowPitch);
    }
};

template <typename T>
VoxelView<T> viewOf(const D3DLOCKED_BOX& locked, const D3DVOLUME_DESC& desc)
{
    VoxelView<T> view{static_cast<BYTE*>(locked.pBits), locked.RowPitch, locked.SlicePitch,
                      desc.Width, desc.Height, desc.Depth};
    if (locked.RowPitch <= 0 || locked.SlicePitch <= 0 || !locked.pBits) {
        view.width = view.height = view.depth = 0;
        return view;
    }
    view.width = std::min<UINT>(view.width, static_cast<UINT>(locked.RowPitch) / sizeof(T));
    if (view.depth > 1)
        view.height = std::min<UINT>(view.height, static_cast<UINT>(locked.SlicePitch / locked.RowPitch));
    return view;
}

// The one copy loop of every upload: x fastest, then y, then z, each output voxel the table's
// entry for the source voxel. Row pointers are found once per row; the inner loop is a plain
// load, look-up and store.
template <typename Src, typename Dst, typename IndexOf>
void copyThroughTable(const VoxelView<Src>& src, const VoxelView<Dst>& dst, const int* table, IndexOf indexOf)
{
    const UINT width = std::min(src.width, dst.width);
    const UINT height = std::min(src.height, dst.height);
    const UINT depth = std::min(src.depth, dst.depth);
    for (UINT z = 0; z < depth; ++z) {
        for (UINT y = 0; y < height; ++y) {
            const Src* in = src.row(y, z);
            Dst* out = dst.row(y, z);
            for (UINT x = 0; x < width; ++x)
                out[x] = static_cast<Dst>(table[indexOf(in[x])]);
        }
    }
}

// Locks the file volume read-only and the GPU volume for writing, copies the file volume's
// Src voxels into the GPU volume's Dst voxels through the window table, and unlocks them, file
// volume first. A lock that fails skips the copy: the GPU volume keeps what it held.
template <typename Src, typename Dst, typename IndexOf>
void uploadThroughTable(const cDRR_VDS& vds, DWORD gpuFlags, IndexOf indexOf)
{
    if (!vds.m_pFileVolume || !vds.m_pVolume)
        return;
    D3DLOCKED_BOX source{};
    if (FAILED(vds.m_pFileVolume->LockBox(0, &source, nullptr, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK)))
        return;
    D3DLOCKED_BOX target{};
    if (FAILED(vds.m_pVolume->LockBox(0, &target, nullptr, gpuFlags))) {
        vds.m_pFileVolume->UnlockBox(0);
        return;
    }
    copyThroughTable(viewOf<Src>(source, vds.m_fileDesc), viewOf<Dst>(target, vds.m_volumeDesc), vds.m_transferLUT,
                     indexOf);
    vds.m_pFileVolume->UnlockBox(0);
    vds.m_pVolume->UnlockBox(0);
}

int eightBitIndex(std::uint8_t v) { return v * 16; }

}  // namespace

// ---- Construction and release ----------------------------------------------------------------

// The box vectors start as a box that fills its whole volume, so a first load without a
// description still gives the volume box a finite extent to divide by.
cDRR_VDS::cDRR_VDS(IDirect3DDevice9* device)
    : m_pDevice(device),
      m_format(D3DFMT_L8),
      m_pVolume(nullptr),
      m_pFileVolume(nullptr),
      m_volumeDesc{},
      m_low(0),
      m_high(4096),
      m_exponential(false),
      m_out16(false),
      m_fileDesc{},
      m_extent(kDefaultBoxSize),
      m_size(kDefaultBoxSize),
      m_offset(0.0f, 0.0f, 0.0f),
      m_transferLUT{}
{
}

cDRR_VDS::~cDRR_VDS()
{
    if (m_pVolume)
        m_pVolume->Release();
    m_pVolume = nullptr;
    if (m_pFileVolume)
        m_pFileVolume->Release();
    m_pFileVolume = nullptr;
}

// ---- load and setTransfer --------------------------------------------------------------------

void cDRR_VDS::load(const std::wstring& stem)
{
    m_name.clear();
    m_name.reserve(stem.size());
    for (wchar_t c : stem)
        m_name += (static_cast<std::uint32_t>(c) > 0xFFu) ? L' ' : c;

    loadDat();
    loadVDS_Raw();
    ensureGpuVolume();
    upload();
}

void cDRR_VDS::setTransfer(int low, int high, bool exponential, bool out16)
{
    m_low = low;
    m_high = high;
    m_exponential = exponential;
    m_out16 = out16;
    // Without a file volume (no load yet, or the last one failed) there is nothing to upload;
    // the window and the width wait for the next load.
    if (!m_pFileVolume)
        return;
    ensureGpuVolume();
    upload();
}

// The GPU volume must have the file volume's dimensions and the output width's format; a new
// output width therefore always re-creates it, whenever it was chosen.
bool cDRR_VDS::gpuVolumeFits() const
{
    const D3DFORMAT wanted = m_out16 ? D3DFMT_L16 : D3DFMT_L8;
    return m_volumeDesc.Format == wanted && m_volumeDesc.Width == m_fileDesc.Width &&
           m_volumeDesc.Height == m_fileDesc.Height && m_volumeDesc.Depth == m_fileDesc.Depth;
}

void cDRR_VDS::ensureGpuVolume()
{
    if (!m_pVolume || !gpuVolumeFits())
        createVDS_Texture();
}

// ---- The .dat reader -------------------------------------------------------------------------

// The nine numbers are read without the user's locale: a German decimal comma must not turn
// "0.25" into 0. They are checked before any is kept, because the volume box divides by the
// extent.
void cDRR_VDS::loadDat()
{
    const std::wstring path = m_name + L".dat";
    const std::optional<std::string> text = readDatText(path);
    if (!text) {
        m_size = kDefaultBoxSize;
        return;
    }

    float values[kDatNumbers] = {m_extent.x, m_extent.y, m_extent.z, m_size.x,  m_size.y,
                                 m_size.z,   m_offset.x, m_offset.y, m_offset.z};
    const char* pos = text->data();
    const char* end = pos + text->size();
    for (float& value : values) {
        const std::optional<float> number = readDatNumber(pos, end);
        if (!number)
            break;
        value = *number;
    }

    if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
        throwBadDescription(__LINE__, L"Invalid number in VDS description", path);
    if (values[0] == 0.0f || values[1] == 0.0f || values[2] == 0.0f)
        throwBadDescription(__LINE__, L"Invalid extent in VDS description", path);

    m_extent = D3DXVECTOR3(values[0], values[1], values[2]);
    m_size = D3DXVECTOR3(values[3], values[4], values[5]);
    m_offset = D3DXVECTOR3(values[6], values[7], values[8]);
}

// ---- The two volumes -------------------------------------------------------------------------

void cDRR_VDS::loadVDS_Raw()
{
    if (m_pFileVolume)
        m_pFileVolume->Release();
    m_pFileVolume = nullptr;

    const std::wstring path = m_name + L".dds";
    const HRESULT hr = D3DXCreateVolumeTextureFromFileExW(
        m_pDevice, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_FROM_FILE,
        D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &m_pFileVolume);
    if (FAILED(hr) || !m_pFileVolume) {
        m_pFileVolume = nullptr;
        throw cDRR_Exception(kSourceFile, 222, KX_BUILD_TIMESTAMP, 666, hr,
                             L"Failed to D3DXCreateVolumeTextureFromFileEx for VDS",
                             L"cDRR_VDS::loadVDS_Raw(void)");
    }
    m_pFileVolume->GetLevelDesc(0, &m_fileDesc);
}

void cDRR_VDS::createVDS_Texture()
{
    m_format = m_out16 ? D3DFMT_L16 : D3DFMT_L8;
    if (m_pVolume)
        m_pVolume->Release();
    m_pVolume = nullptr;
    m_volumeDesc = D3DVOLUME_DESC{};

    const HRESULT hr = D3DXCreateVolumeTexture(m_pDevice, m_fileDesc.Width, m_fileDesc.Height,
                                               m_fileDesc.Depth, 1, 0, m_format, D3DPOOL_MANAGED, &m_pVolume);
    if (FAILED(hr) || !m_pVolume) {
        m_pVolume = nullptr;
        throw cDRR_Exception(kSourceFile, 155, KX_BUILD_TIMESTAMP, 666, hr,
                             L"Failed to D3DXCreateVolumeTexture for VDS", L"cDRR_VDS::createVDS_Texture(void)");
    }
    m_pVolume->GetLevelDesc(0, &m_volumeDesc);
}

// ---- The window table ------------------------------------------------------------------------

// Single precision throughout: entries near a rounding edge (2386 and 2387 of an exponential
// 1000..3000 window, say) come out as the window was defined only in that precision.
void cDRR_VDS::buildTransferLUT()
{
    const float top = m_out16 ? 65535.0f : 255.0f;
    const int lo = std::max(m_low, 0);
    const int hi = std::min(m_high, kTransferEntries - 1);
    const float span = static_cast<float>(hi - lo);

    for (int i = 0; i < kTransferEntries; ++i) {
        if (i < lo) {
            m_transferLUT[i] = 0;
        } else if (i > hi) {
            m_transferLUT[i] = static_cast<int>(top);
        } else {
            const float t = (hi == lo) ? 0.0f : static_cast<float>(i - lo) / span;
            const float ramp = m_exponential ? std::exp(t) - 1.0f : t;
            const float v = std::min(ramp * top, top);
            m_transferLUT[i] = static_cast<int>(v);
        }
    }
}

// ---- The uploads -----------------------------------------------------------------------------

void cDRR_VDS::upload()
{
    if (m_out16)
        upload16();
    else if (m_fileDesc.Format == D3DFMT_L8)
        uploadFrom8();
    else
        uploadFrom16();
}

void cDRR_VDS::uploadFrom8()
{
    buildTransferLUT();
    uploadThroughTable<std::uint8_t, std::uint8_t>(*this, D3DLOCK_NOSYSLOCK, eightBitIndex);
}

void cDRR_VDS::uploadFrom16()
{
    buildTransferLUT();
    uploadThroughTable<std::uint16_t, std::uint8_t>(*this, D3DLOCK_NOSYSLOCK, [](std::uint16_t v) { return v >> 4; });
}

// 16-bit output. An 8-bit file volume is read as 8-bit values, entering the table at v x 16 as
// in the 8-bit output. The copy's lock keeps the new values from the GPU
// (D3DLOCK_NO_DIRTY_UPDATE), so a plain lock and unlock afterwards sends them up: a new window
// must show.
void cDRR_VDS::upload16()
{
    buildTransferLUT();
    const DWORD flags = D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;
    if (m_fileDesc.Format == D3DFMT_L8)
        uploadThroughTable<std::uint8_t, std::uint16_t>(*this, flags, eightBitIndex);
    else
        uploadThroughTable<std::uint16_t, std::uint16_t>(*this, flags,
                                                         [](std::uint16_t v) { return std::min<int>(v, 4095); });
    D3DLOCKED_BOX dirty{};
    if (m_pVolume && SUCCEEDED(m_pVolume->LockBox(0, &dirty, nullptr, D3DLOCK_NOSYSLOCK)))
        m_pVolume->UnlockBox(0);
}
