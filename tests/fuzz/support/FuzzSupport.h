// What the fuzz targets share: a folder of the process's own for inputs that a reader takes as
// a file, the headless device, the way a target reports a broken promise (a finding, which
// libFuzzer saves with the input that caused it), and what no effect container may hold.
#pragma once

#include "gpu/Direct3D.h"
#include "gpu/EffectContainer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kxfuzz {

// The process's own folder in the temporary folder ($TMPDIR), made at first use. libFuzzer
// ends a run without the exit handlers, so the folder stays: scripts/fuzz gives each run a
// temporary folder of its own (in memory where it can: a disk's file system may write a
// truncated file out each time it is written again, which is every input) and removes it.
const std::filesystem::path& inputFolder();

// Writes bytes to `name` in that folder, replacing what was there, and gives its path.
std::filesystem::path writeInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// The process-wide headless device. Without one the GPU targets prove nothing, so the run stops.
IDirect3DDevice9* device();

// A promise of the code under test did not hold for this input.
[[noreturn]] void violated(const std::string& what);

// Whether any GLSL text of the container (shared or of a stage) holds a NUL byte: no such
// container may be read, since a driver would end the text there.
bool glslHoldsNul(const kxgpu::EffectContainer& container);

}  // namespace kxfuzz
