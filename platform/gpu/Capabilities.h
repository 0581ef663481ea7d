// What the GL context current on this thread can do, in the original platform's terms: the
// capability record, and whether a format can be blended into after the pixel shader.
#pragma once

#include "gpu/Types.h"

namespace kxgpu {

// false when no GL context is current.
bool queryCapabilities(D3DCAPS9* caps);
// Whether the driver blends into a render target of `format` (A8R8G8B8, X8R8G8B8, A32B32G32R32F).
bool canBlendInto(D3DFORMAT format);
// Whether depth 0..1 can be had from glClipControl, or has to be remapped in the vertex stage.
bool hasClipControl();

}  // namespace kxgpu
