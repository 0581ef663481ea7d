// Capability queries against the current GL context (see Capabilities.h).
#include "gpu/Capabilities.h"

#include "gpu/GlFormat.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace kxgpu {

namespace {

bool contextCurrent() {
    // epoxy answers 0 without a context, where glGetString would be undefined.
    return epoxy_gl_version() != 0;
}

// GLSL 3.30 and above can do what shader model 3.0 did; older ones what 2.0 did.
DWORD pixelShaderVersion() {
    int major = 0, minor = 0;
    const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // The version text starts with major.minor, and anything after that is ignored: "4.60" gives
    // 3.0 and "1.20" gives 2.0. Text that is absent or can't be read gives 0.0.
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) return D3DPS_VERSION(0, 0);
    if (major > 3 || (major == 3 && minor >= 30)) return D3DPS_VERSION(3, 0);
    if (major >= 1) return D3DPS_VERSION(2, 0);
    return D3DPS_VERSION(0, 0);
}

GLint getInteger(GLenum name) {
    // GL leaves the variable alone when it rejects a query, so an unsupported name yields 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Finds out by trying: attaches a 4 by 4 texture of the format to a temporary framebuffer and asks
// GL whether the result is complete. The size is arbitrary, as only the format is under test.
bool completeAsColourTarget(const GlFormat& format) {
    GLuint texture = 0, framebuffer = 0;
    // The query can come in the middle of other GL work, so the two bindings it disturbs are saved
    // here and put back before the temporary objects are deleted.
    GLint previousFramebuffer = getInteger(GL_DRAW_FRAMEBUFFER_BINDING);
    GLint previousTexture = getInteger(GL_TEXTURE_BINDING_2D);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, 4, 4, 0, format.transferFormat, format.transferType,
                 nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return complete;
}

// GL 4.3 (or ARB_internalformat_query2) says so directly; GL 3.x blends every complete
// fixed-point and float colour target.
bool driverBlends(const GlFormat& format) {
    // epoxy gives the version as ten times the major number plus the minor, so 43 is GL 4.3.
    // Without the query the format is taken to blend, which is why canBlendInto tests completeness
    // first.
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_ARB_internalformat_query2")) return true;
    GLint support = GL_NONE;
    glGetInternalformativ(GL_TEXTURE_2D, static_cast<GLenum>(format.internalFormat), GL_FRAMEBUFFER_BLEND, 1,
                          &support);
    return support != GL_NONE;
}

}  // namespace

// Returns false and leaves the structure untouched when there is no context to ask.
bool queryCapabilities(D3DCAPS9* caps) {
    if (!caps || !contextCurrent()) return false;
    *caps = D3DCAPS9{};
    // Fields not set below stay zero from the reset above.
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->PixelShaderVersion = pixelShaderVersion();
    // The vertex shader version follows the pixel shader's. The major number sits in bits 8 to 15
    // and the minor in bits 0 to 7, so 0xFFFF0300 unpacks to 3 and 0.
    caps->VertexShaderVersion = D3DVS_VERSION((caps->PixelShaderVersion >> 8) & 0xFF, caps->PixelShaderVersion & 0xFF);
    caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(getInteger(GL_MAX_TEXTURE_SIZE));
    caps->MaxVolumeExtent = static_cast<DWORD>(getInteger(GL_MAX_3D_TEXTURE_SIZE));
    caps->MaxSimultaneousTextures = static_cast<DWORD>(getInteger(GL_MAX_TEXTURE_IMAGE_UNITS));
    caps->NumSimultaneousRTs = static_cast<DWORD>(getInteger(GL_MAX_DRAW_BUFFERS));
    return true;
}

// Goes from cheap to costly: the context, the short list of formats, the lookup, then the trial
// framebuffer. The driver is asked about blending only once the format has proved to be a complete
// target.
bool canBlendInto(D3DFORMAT format) {
    if (!contextCurrent()) return false;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A32B32G32R32F) return false;
    const GlFormat* gl = findTextureFormat(format);
    return gl && completeAsColourTarget(*gl) && driverBlends(*gl);
}

bool hasClipControl() {
    // Clip control became part of core GL in 4.5; older contexts may offer it as an extension.
    return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
}

}  // namespace kxgpu
