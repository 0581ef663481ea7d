// The device's render states: the record of what was set (so GetRenderState reads it back and
// effects and sprites can save and restore it whole), value checks, and their translation into
// GL state before a draw or a clear.
#pragma once

#include "gpu/Types.h"

namespace kxgpu {

struct RenderStates {
    DWORD zEnable = D3DZB_TRUE;
    DWORD zWriteEnable = TRUE;
    DWORD zFunc = D3DCMP_LESSEQUAL;
    DWORD cullMode = D3DCULL_CCW;
    DWORD alphaBlendEnable = FALSE;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    DWORD blendOp = D3DBLENDOP_ADD;
    DWORD alphaTestEnable = FALSE;
    DWORD alphaFunc = D3DCMP_ALWAYS;
    DWORD alphaRef = 0;

    // The field that holds `state`, nullptr for a state the layer does not know.
    DWORD* field(D3DRENDERSTATETYPE state);
    const DWORD* field(D3DRENDERSTATETYPE state) const;
    // Whether `value` is one the state can take.
    static bool accepts(D3DRENDERSTATETYPE state, DWORD value);

    // Whether fragments go through an alpha comparison that can reject them.
    bool alphaTestActive() const { return alphaTestEnable && alphaFunc != D3DCMP_ALWAYS; }
};

// Sets GL's depth, blend and cull state to `states`. A render target is drawn with its rows
// flipped, which turns the winding over, so `flippedRows` keeps clockwise faces in front.
void applyRenderStates(const RenderStates& states, bool flippedRows);

}  // namespace kxgpu
