// Frame rate and the two statistics lines that the program's overlay shows. The rate is
// measured over about a second, so the number on screen is steady enough to read.
#pragma once

#include "gpu/Types.h"

#include <string>

class FrameStats {
public:
    void restart(double now);
    // Counts one presented frame; true when the rate was just measured anew.
    bool frameDone(double now);
    float fps() const { return m_fps; }

private:
    double m_since = 0.0;
    int m_frames = 0;
    float m_fps = 0.0f;
};

// "59.97 fps, windowed 800x600, X8R8G8B8, vsync off" (the rate only with includeFps).
std::wstring FrameStatsText(float fps, bool includeFps, const D3DSURFACE_DESC& backBuffer, bool windowed,
                            bool vsync);
// "HAL (OpenGL 4.5): llvmpipe (LLVM 15.0.6, 256 bits)"; "REF" on the software rasterizer. The
// version's number only, and a renderer name beyond 45 characters cut and ended with "...".
std::wstring DeviceStatsText(bool reference, const char* glVersion, const char* renderer);
