// The format table behind GlFormat.h.
#include "gpu/GlFormat.h"

#include <array>

namespace kxgpu {

namespace {

// The swizzle fills in the channels a transfer does not carry: an R32F texel of 0.5 is sampled as
// (0.5, 1, 1, 1), an L16 one as (0.5, 0.5, 0.5, 1).
constexpr std::array kFormats{
    GlFormat{D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    GlFormat{D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    GlFormat{D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    GlFormat{D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    GlFormat{D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    GlFormat{D3DFMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, {GL_RED, GL_RED, GL_RED, GL_ONE}},
};

}  // namespace

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free.
const GlFormat* findTextureFormat(D3DFORMAT format) {
    for (const GlFormat& entry : kFormats) {
        if (entry.format == format) return &entry;
    }
    return nullptr;
}

// A row added to kFormats has to be named here or in isVolumeFormat too, since neither consults
// the table.
bool isTexture2DFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R32F ||
           format == D3DFMT_A32B32G32R32F;
}

bool isVolumeFormat(D3DFORMAT format) { return format == D3DFMT_L8 || format == D3DFMT_L16; }

}  // namespace kxgpu

namespace kxgpu {

// *bytes is written only on success.
bool texelBytes(UINT width, UINT height, UINT depth, UINT bytesPerTexel, size_t* bytes) {
    constexpr unsigned long long kLimit = 1ull << 32;  // 4 GiB
    unsigned long long total = 1;
    // Checking the limit after each factor keeps the total going into a multiplication at 2^32 or
    // less. 65536 x 65536 x 1 at 1 byte is exactly 4 GiB and passes; at 4 bytes it is 2^34 and
    // fails.
    for (unsigned long long factor : {1ull * width, 1ull * height, 1ull * depth, 1ull * bytesPerTexel}) {
        if (__builtin_mul_overflow(total, factor, &total) || total > kLimit) return false;
    }
    *bytes = static_cast<size_t>(total);
    return true;
}

}  // namespace kxgpu
