// EGL surfaceless contexts for running the layer without a display (see HeadlessDevice.h).
#include "gpu/HeadlessDevice.h"

#include "gpu/GlDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <epoxy/gl.h>

#include <mutex>

namespace kxgpu {

namespace {

// On success the display is initialized and the caller has to terminate it; on failure *error says
// which step failed.
EGLDisplay surfacelessDisplay(std::string* error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *error = "EGL has no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The initialization is tried only on a display that was actually obtained.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        *error = "no surfaceless EGL display (EGL error " + std::to_string(eglGetError()) + ")";
        return EGL_NO_DISPLAY;
    }
    return display;
}

EGLContext coreContext(EGLDisplay display, std::string* error) {
    // The bound API is per-thread EGL state that starts as OpenGL ES, so without this call
    // eglCreateContext would not make a desktop GL context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "EGL cannot bind the OpenGL API";
        return EGL_NO_CONTEXT;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config is named, because the context never draws into an EGL surface; the back buffer is
    // a GL object of the device.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) *error = "no GL 3.3 core context (EGL error " + std::to_string(eglGetError()) + ")";
    return context;
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(std::string* error) {
    // A stand-by string for callers that pass null, so the helpers can write *error
    // unconditionally.
    std::string ignored;
    if (!error) error = &ignored;
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLContext context = coreContext(display, error);
    if (context == EGL_NO_CONTEXT) {
        // No HeadlessContext owns the display yet, so it has to be terminated by hand here.
        eglTerminate(display);
        return nullptr;
    }
    // From here on the destructor releases context and display, also on the early return below.
    std::unique_ptr<HeadlessContext> result(new HeadlessContext(display, context));
    // The message is built while result still lives, since the EGL calls in its destructor would
    // replace the error code.
    if (!result->makeCurrent()) {
        *error = "cannot make the headless context current (EGL error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    return result;
}

HeadlessContext::HeadlessContext(void* display, void* context) : m_display(display), m_context(context) {}

HeadlessContext::~HeadlessContext() {
    // EGL puts off destroying a context that is still current, so it is unbound from this thread
    // first.
    if (eglGetCurrentContext() == m_context) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    eglTerminate(m_display);
}

bool HeadlessContext::makeCurrent() {
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

namespace {

// One context for the whole process: made on first use, kept by every headless device, and
// destroyed when the last of them is released.
std::shared_ptr<HeadlessContext> sharedContext() {
    static std::mutex guard;
    // Weak, so that this static does not itself keep the context alive; the devices do, through
    // their keepAlive.
    static std::weak_ptr<HeadlessContext> shared;
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<HeadlessContext> context = shared.lock();
    if (!context) {
        // After a failure shared stays empty, and the next call tries again.
        context = HeadlessContext::create(nullptr);
        shared = context;
    }
    // A reused context may not be current on this thread. EGL refuses one that is current on
    // another thread, and the caller then gets D3DERR_NOTAVAILABLE.
    if (context && !context->makeCurrent()) return nullptr;
    return context;
}

}  // namespace

}  // namespace kxgpu

HRESULT CreateHeadlessDevice(UINT width, UINT height, IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    std::shared_ptr<kxgpu::HeadlessContext> context = kxgpu::sharedContext();
    if (!context) return D3DERR_NOTAVAILABLE;
    return kxgpu::GlDevice::create(width, height, true, std::move(context), device);
}
