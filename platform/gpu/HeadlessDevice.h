// A device without a display, for tests, tools and benchmarks: an EGL surfaceless context (core
// 3.3 profile) made current on the calling thread, and a device on it whose back buffer is an
// offscreen colour + depth buffer of the given size.
#pragma once

#include "gpu/Device.h"

#include <memory>
#include <string>

namespace kxgpu {

// Owns one EGL display connection and context. Creating it makes the context current on the
// calling thread; destroying it releases both. Devices made by CreateHeadlessDevice share one
// process-wide context, so most callers never create this themselves.
class HeadlessContext {
public:
    // nullptr with *error set when no surfaceless GL 3.3 context can be had.
    static std::unique_ptr<HeadlessContext> create(std::string* error);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool makeCurrent();

private:
    HeadlessContext(void* display, void* context);
    void* m_display;
    void* m_context;
};

}  // namespace kxgpu

// Makes the process-wide headless context current (creating it on first use) and creates a
// device on it. D3DERR_NOTAVAILABLE when no headless context can be had.
HRESULT CreateHeadlessDevice(UINT width, UINT height, IDirect3DDevice9** device);
