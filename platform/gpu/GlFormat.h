// How each of the layer's formats is held in OpenGL: internal format, transfer format and type,
// bytes per texel, and the swizzle that makes a sampler read it as Direct3D does (luminance as
// grey, R32F with green and blue at one, X8R8G8B8 with an opaque alpha). Locked memory has the
// Direct3D layout; for A8R8G8B8 that is the bytes B, G, R, A, which GL_BGRA transfers as is.
#pragma once

#include "gpu/Types.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace kxgpu {

struct GlFormat {
    D3DFORMAT format;
    GLint internalFormat;
    GLenum transferFormat;
    GLenum transferType;
    UINT bytesPerTexel;
    GLint swizzle[4];
};

// nullptr for a format the layer does not hold in textures.
const GlFormat* findTextureFormat(D3DFORMAT format);
// Formats of 2-D textures and render targets, and of volume textures.
bool isTexture2DFormat(D3DFORMAT format);
bool isVolumeFormat(D3DFORMAT format);

}  // namespace kxgpu

namespace kxgpu {

// Bytes of width x height x depth texels; false when that is more than the layer will hold
// (a size no device could back), so huge requests fail instead of wrapping around.
bool texelBytes(UINT width, UINT height, UINT depth, UINT bytesPerTexel, size_t* bytes);

}  // namespace kxgpu
