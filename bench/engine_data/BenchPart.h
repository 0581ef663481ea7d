// What the volume data set's benchmarks share: a generated L16 body part of a given side in a
// temporary folder (removed again at the end), the headless device, and a wait for the device's
// work, so nothing is read from the data folder and an upload is counted where it is made.
#pragma once

#include "gpu/Direct3D.h"

#include <filesystem>
#include <string>

namespace kxbench {

class BenchPart {
public:
    // A soft-tissue cylinder with a bony ring inside air, side^3 voxels stored as CT index x 16
    // (index = HU + 1024), and a description that fills its whole box.
    explicit BenchPart(UINT side);
    ~BenchPart();
    BenchPart(const BenchPart&) = delete;
    BenchPart& operator=(const BenchPart&) = delete;

    // False when the part or the device could not be made (the reason went to standard error).
    bool ready() const { return m_device != nullptr && !m_stem.empty(); }
    const std::wstring& stem() const { return m_stem; }
    IDirect3DDevice9* device() const { return m_device; }

private:
    std::filesystem::path m_folder;
    std::wstring m_stem;
    IDirect3DDevice9* m_device = nullptr;
};

// Waits until the device has done what it was given (a read-back of the back buffer cannot
// finish earlier).
void finishDeviceWork(IDirect3DDevice9* device);

}  // namespace kxbench
