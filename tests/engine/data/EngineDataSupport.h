// Fixtures of the engine-data suite: a headless device per test, small DDS volumes written to a
// temporary folder, and read-backs of volumes, textures and buffers through their locks.
#pragma once

#include "TestSupport.h"
#include "engine/cDRR_Exception.h"
#include "gpu/Direct3D.h"
#include "gpu/DdsFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kxdata {

// A test with a fresh headless device and a temporary folder for body-part files.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The wide path stem of a body part in the temporary folder.
    std::wstring stem(const std::string& name) const;

    IDirect3DDevice9* m_device = nullptr;
    kxtest::TempDir m_dir;
};

// A back-buffer scene with pass `pass` of the program's effect ("ray_04.fxo" beside the test)
// begun for the object's lifetime: the device draws only inside a scene and an effect pass.
class EffectPass {
public:
    EffectPass(IDirect3DDevice9* device, UINT pass);
    ~EffectPass();
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;

private:
    IDirect3DDevice9* m_device;
    ID3DXEffect* m_effect = nullptr;
    bool m_begun = false;
};

// An L8 or L16 volume whose voxel at index i (x fastest) is value(i).
template <typename Value>
DdsVolume makeVolume(D3DFORMAT format, UINT width, UINT height, UINT depth, Value value)
{
    DdsVolume volume{format, width, height, depth, {}};
    const std::size_t count = std::size_t{width} * height * depth;
    const std::size_t bytes = format == D3DFMT_L16 ? 2 : 1;
    volume.voxels.resize(count * bytes);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned v = value(i);
        volume.voxels[i * bytes] = static_cast<std::uint8_t>(v & 0xFFu);
        if (bytes == 2)
            volume.voxels[i * bytes + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return volume;
}

// The voxel value at index i of a volume made by makeVolume.
unsigned voxelAt(const DdsVolume& volume, std::size_t i);

// Writes stem + ".dds" (and stem + ".dat" when dat is given).
void writeBodyPart(const std::wstring& stem, const DdsVolume& volume, const char* dat = "0.25 0.25 0.25 0.25 0.25 0.25 0 0 0");

// Level 0 of a volume, read through a read-only lock, packed x fastest (one value per voxel).
std::vector<unsigned> readVolume(IDirect3DVolumeTexture9* volume);

// Level 0 of a one-level R32F texture, packed row by row.
std::vector<float> readFloatTexture(IDirect3DTexture9* texture);

// The first count elements of a vertex or index buffer, through a lock.
template <typename T, typename Buffer>
std::vector<T> readBuffer(Buffer* buffer, std::size_t count)
{
    std::vector<T> out(count);
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) {
        ADD_FAILURE() << "buffer lock failed";
        return {};
    }
    std::memcpy(out.data(), data, count * sizeof(T));
    buffer->Unlock();
    return out;
}

// The cDRR_Exception that call throws; nullopt when it throws none.
template <typename Call>
std::optional<cDRR_Exception> thrownBy(Call call)
{
    try {
        call();
    } catch (const cDRR_Exception& e) {
        return e;
    }
    return std::nullopt;
}

// Checks an exception's code, line, file text and texts against a throw site.
void expectThrowSite(const cDRR_Exception& e, const wchar_t* file, int line, int code, const wchar_t* message,
                     const wchar_t* detail);

}  // namespace kxdata
