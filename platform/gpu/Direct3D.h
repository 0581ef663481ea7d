// The graphics layer in one include: the device and its resources, the D3DX helpers, and - once
// they are in the tree - the D3DX math and the font.
#pragma once

#include "gpu/Result.h"
#include "gpu/Types.h"
#include "gpu/Device.h"
#include "gpu/D3DX.h"

#if __has_include("gpu/D3DXMath.h")
#include "gpu/D3DXMath.h"
#endif
#if __has_include("gpu/Font.h")
#include "gpu/Font.h"
#endif
