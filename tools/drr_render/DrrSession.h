// One engine on a device, filled from DrrSettings exactly as the program's first frame fills it
// (the same order, the same beam-energy and intensity mappings), rendered on demand and timed.
// drr_render and the engine benchmark drive it.
#pragma once

#include "DrrSettings.h"
#include "engine/cDRR_Engine.h"
#include "gpu/Direct3D.h"

#include <cstdint>
#include <string>
#include <vector>

class DrrSession {
public:
    // Throws cDRR_Exception as the engine does (effect, targets, body part).
    DrrSession(IDirect3DDevice9* device, const DrrSettings& settings);
    ~DrrSession();
    DrrSession(const DrrSession&) = delete;
    DrrSession& operator=(const DrrSession&) = delete;

    // Renders and waits until the film is complete (by copying it to the CPU, as drawing or
    // saving it would have to), so a timing covers the GPU's work and not only its submission.
    IDirect3DTexture9* renderAndWait();
    // Waits for what was drawn into the film target by copying it to the CPU.
    void waitForFilm();

    // Median wall time of `repeat` renders after one untimed warm-up render, in milliseconds.
    double medianRenderMilliseconds(int repeat);

    // Writes the film of the last render as PNG.
    HRESULT saveFilm(const std::wstring& path);
    // The film of the last renderAndWait, 0xAARRGGBB, row 0 at the top; empty when there is none.
    std::vector<std::uint32_t> filmPixels() const;

    cDRR_Engine& engine() { return *m_engine; }

private:
    void pushSettings(const DrrSettings& settings);

    cDRR_Engine* m_engine = nullptr;
    IDirect3DSurface9* m_filmCopy = nullptr;
};

// The body part's path stem: the data folder (the one beside the executable unless the settings
// name one) plus the part's name.
std::wstring BodyPartStem(const DrrSettings& settings);
