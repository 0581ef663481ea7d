// Fixtures of the engine suite: a headless device and a temporary folder per test, phantom body
// parts written as DDS + .dat files, an engine filled the way the shell fills it, and read-backs
// of what a render produced (the accumulation and film targets, the uploaded volume, the
// ray-step table) for comparison with the CPU reference.
#pragma once

#include "DrrReference.h"
#include "TestSupport.h"
#include "engine/cDRR_Engine.h"
#include "engine/cDRR_Exception.h"
#include "gpu/Direct3D.h"
#include "gpu/DdsFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kxengine {

// The description of a body part whose volume fills its whole box, 0.25 on each side.
inline const std::string kUnitBox = "0.25 0.25 0.25 0.25 0.25 0.25 0 0 0";

// The owner's way to end an engine: destroy, then free the record.
struct EngineDeleter {
    void operator()(cDRR_Engine* engine) const;
};
using EnginePtr = std::unique_ptr<cDRR_Engine, EngineDeleter>;

class EngineTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    EnginePtr createEngine(int resolutionCode = 8);
    // Writes name.dds (8-bit, value(x, y, z)) and name.dat in the temporary folder; returns the stem.
    std::wstring writeBodyPart(const std::string& name, int width, int height, int depth,
                               const std::function<std::uint8_t(int, int, int)>& value, const std::string& dat);
    // An engine loaded with a body part and filled with the settings of `setup`, as the shell's
    // creation step fills it (early ray termination on).
    EnginePtr createLoadedEngine(const std::wstring& stem, const kxref::Setup& setup);

    IDirect3DDevice9* m_device = nullptr;
    kxtest::TempDir m_dir;
};

// Writes every setting of `setup` into the engine (fields and setters), not the volume.
void applySetup(cDRR_Engine& engine, const kxref::Setup& setup);

// The reference's view of the loaded engine: its uploaded volume and its ray-step table.
kxref::Volume readUploadedVolume(const cDRR_Engine& engine);
std::vector<float> readStepTable(const cDRR_Engine& engine);

// Red channel of the accumulation target, row 0 at the top.
std::vector<float> readAccumulation(const cDRR_Engine& engine);

struct FilmImage {
    int side = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row 0 at the top
    int red(int x, int y) const { return static_cast<int>((pixels[static_cast<size_t>(y) * side + x] >> 16) & 0xFFu); }
    int blue(int x, int y) const { return static_cast<int>(pixels[static_cast<size_t>(y) * side + x] & 0xFFu); }
};
FilmImage readFilm(const cDRR_Engine& engine);

// Checks an exception's throw-site texts and numbers.
void expectEngineError(const cDRR_Exception& e, int line, int code, HRESULT result, const wchar_t* message,
                       const wchar_t* detail);

}  // namespace kxengine
