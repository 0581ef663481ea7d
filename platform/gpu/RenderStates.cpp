// Render-state record and its GL translation (see RenderStates.h).
#include "gpu/RenderStates.h"

#include <epoxy/gl.h>

namespace kxgpu {

namespace {

// Both bounds are included.
bool inRange(DWORD value, DWORD low, DWORD high) { return value >= low && value <= high; }

// The default covers D3DCMP_ALWAYS, the one accepted value without a case of its own.
GLenum toGlCompare(DWORD function) {
    switch (function) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The default covers D3DBLEND_ONE; the other nine factors that accepts() lets through have their
// own cases.
GLenum toGlBlendFactor(DWORD factor) {
    switch (factor) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// The default covers D3DBLENDOP_ADD. GL_MIN and GL_MAX compare the plain colours and ignore the
// blend factors.
GLenum toGlBlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

void enable(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

// With flipped rows a clockwise triangle reaches GL counter-clockwise; GL_CCW as the front winding
// still makes it a front face, so D3DCULL_CCW, which culls GL_BACK, keeps it. Only the front
// winding depends on the flip, the culled side only on cullMode.
void applyCulling(DWORD cullMode, bool flippedRows) {
    enable(GL_CULL_FACE, cullMode != D3DCULL_NONE);
    // Seen on screen, GL and Direct3D agree on winding; flipped rows mirror it.
    glFrontFace(flippedRows ? GL_CCW : GL_CW);
    // D3DCULL_CCW removes the counter-clockwise faces, which are the back faces here.
    glCullFace(cullMode == D3DCULL_CW ? GL_FRONT : GL_BACK);
}

}  // namespace

// Casting const away is sound because this overload runs only on a non-const object; it keeps the
// switch in one place.
DWORD* RenderStates::field(D3DRENDERSTATETYPE state) {
    return const_cast<DWORD*>(static_cast<const RenderStates*>(this)->field(state));
}

// A new state needs a case here and in accepts(), and a line in applyRenderStates if GL has to
// know it.
const DWORD* RenderStates::field(D3DRENDERSTATETYPE state) const {
    switch (state) {
    case D3DRS_ZENABLE: return &zEnable;
    case D3DRS_ZWRITEENABLE: return &zWriteEnable;
    case D3DRS_ZFUNC: return &zFunc;
    case D3DRS_CULLMODE: return &cullMode;
    case D3DRS_ALPHABLENDENABLE: return &alphaBlendEnable;
    case D3DRS_SRCBLEND: return &srcBlend;
    case D3DRS_DESTBLEND: return &destBlend;
    case D3DRS_BLENDOP: return &blendOp;
    case D3DRS_ALPHATESTENABLE: return &alphaTestEnable;
    case D3DRS_ALPHAFUNC: return &alphaFunc;
    case D3DRS_ALPHAREF: return &alphaRef;
    }
    return nullptr;
}

// Refuses values that the GL translation would otherwise turn silently into its defaults. A state
// without a case is refused whatever the value.
bool RenderStates::accepts(D3DRENDERSTATETYPE state, DWORD value) {
    switch (state) {
    // D3DZB_USEW lies above this range, so w-buffering is refused.
    case D3DRS_ZENABLE: return inRange(value, D3DZB_FALSE, D3DZB_TRUE);
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ALPHABLENDENABLE:
    // Strictly 0 or 1: a value of 2 is refused, not taken as true.
    case D3DRS_ALPHATESTENABLE: return inRange(value, FALSE, TRUE);
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC: return inRange(value, D3DCMP_NEVER, D3DCMP_ALWAYS);
    // The cull modes start at 1, so 0 is refused and D3DCULL_NONE has to be given by name.
    case D3DRS_CULLMODE: return inRange(value, D3DCULL_NONE, D3DCULL_CCW);
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: return inRange(value, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR);
    case D3DRS_BLENDOP: return inRange(value, D3DBLENDOP_ADD, D3DBLENDOP_MAX);
    // The reference is an 8-bit alpha, 0 to 255.
    case D3DRS_ALPHAREF: return value <= 0xFF;
    }
    return false;
}

// Sets every value each time without looking at what GL holds, so state left by other GL code does
// not matter. The alpha test fields are not used here: core GL has no such test, and the draw
// program is told of it through prepareDraw.
void applyRenderStates(const RenderStates& states, bool flippedRows) {
    enable(GL_DEPTH_TEST, states.zEnable != D3DZB_FALSE);
    // GL's depth mask governs glClear as well as draws, so a depth clear after this call has an
    // effect only with zWriteEnable set.
    glDepthMask(states.zWriteEnable ? GL_TRUE : GL_FALSE);
    glDepthFunc(toGlCompare(states.zFunc));
    applyCulling(states.cullMode, flippedRows);
    enable(GL_BLEND, states.alphaBlendEnable != FALSE);
    glBlendFunc(toGlBlendFactor(states.srcBlend), toGlBlendFactor(states.destBlend));
    glBlendEquation(toGlBlendEquation(states.blendOp));
}

}  // namespace kxgpu
