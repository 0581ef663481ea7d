// Encoding of a CT-number volume into the engine's voxel and .dat formats (HuVolume.h).
#include "HuVolume.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace phantom {

// Turns a grid of CT numbers into voxel bytes and into the text that gives its physical size.
// encodeVoxels passes each voxel through encodeHu and splits the result low byte first. formatDat
// works from the counts and the spacing alone, so it never reads the voxels.
std::uint16_t encodeHu(int huValue) {
    // HU -1000 gives index 24, stored as 384. From HU 3071 upwards the index stays at 4095, stored
    // as 65520, so the product still fits 16 bits.
    const int index = std::clamp(huValue + 1024, 0, 4095);
    return static_cast<std::uint16_t>(index * 16);
}

std::vector<std::uint8_t> encodeVoxels(const HuVolume& volume) {
    std::vector<std::uint8_t> bytes(volume.hu.size() * 2);
    for (size_t i = 0; i < volume.hu.size(); ++i) {
        const std::uint16_t v = encodeHu(volume.hu[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(v & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return bytes;
}

namespace {

void appendNumber(std::string& out, float value) {
    std::array<char, 32> buffer{};
    // to_chars writes no terminating zero, so result.ptr is what marks the end of the text.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

void appendTriple(std::string& out, Vec3 v) {
    appendNumber(out, v.x);
    out += ' ';
    appendNumber(out, v.y);
    out += ' ';
    appendNumber(out, v.z);
    out += '\n';
}

}  // namespace

std::string formatDat(const HuVolume& volume) {
    // Rounded to micrometres, so 256 x 0.8 mm is written 0.2048 and not 0.20480001.
    auto metres = [](int count, float mm) {
        return static_cast<float>(std::round(count * static_cast<double>(mm) * 1000.0) / 1e6);
    };
    const Vec3 sizeMetres{metres(volume.width, volume.spacing.x), metres(volume.height, volume.spacing.y),
                          metres(volume.depth, volume.spacing.z)};
    std::string text;
    appendTriple(text, sizeMetres);
    appendTriple(text, sizeMetres);
    appendTriple(text, {0, 0, 0});
    return text;
}

}  // namespace phantom
