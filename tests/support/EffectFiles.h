// Effect files that the graphics and the shell suites both need: one whose stage count asks
// for far more entries than the bytes after it can hold, the shape of a file that once made
// the loader ask for gigabytes.
#pragma once

#include "gpu/EffectContainer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kxtest {

// The size cap of an effect file is 64 MiB; this is just under it.
constexpr std::size_t kJustUnderTheEffectFileCap = (std::size_t{64} << 20) - 16;

// An effect file of `size` bytes, all zeros but for its magic, its version and a stage count
// (empty shared GLSL, no parameters, no samplers).
inline std::string effectWithStageCount(std::size_t size, std::uint32_t stages)
{
    std::string bytes(size, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put32(0, kxgpu::kEffectMagic);
    put32(4, kxgpu::kEffectVersion);
    put32(32, stages);  // after two empty GLSL texts and the parameter and sampler counts
    return bytes;
}

}  // namespace kxtest
