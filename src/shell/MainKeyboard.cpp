// Keyboard control (see MainKeyboard.h). Key-up messages act like key-down messages, so a press
// and release steps twice; the engine always gets the whole offset, never the step.
#include "shell/MainKeyboard.h"

#include "shell/MainSettings.h"
#include "engine/cDRR_ProxyGeometry.h"

namespace {

// The distance for one key message, which Alt does not change. Twenty messages move the volume by
// 0.1.
constexpr float kOffsetStep = 0.005f;

// Above 360 becomes 0, below 0 becomes 360; 0 and 360 themselves stay.
float wrapAngle(float angle)
{
    // The excess is dropped, not carried over: 359 plus a step of 2 gives 0, not 1, and 1 minus 2
    // gives 360.
    if (angle > 360.0f)
        return 0.0f;
    if (angle < 0.0f)
        return 360.0f;
    return angle;
}

// Tells KeyboardProc which engine calls a key needs. Both stay false for a key without a function,
// so no new render follows.
struct KeyEffect {
    bool angles = false;
    bool offset = false;
};

// Changes the globals only. The step applies to the three angles and not to the offset.
KeyEffect applyKey(UINT key, float step)
{
    switch (key) {
    case 'Q': g_cant -= step; return {true, false};
    case 'E': g_cant += step; return {true, false};
    case 'W': g_cranCaud -= step; return {true, false};
    case 'S': g_cranCaud += step; return {true, false};
    case 'A': g_oblique -= step; return {true, false};
    case 'D': g_oblique += step; return {true, false};
    case 'J': g_volumeOffset.x += kOffsetStep; return {false, true};
    case 'L': g_volumeOffset.x -= kOffsetStep; return {false, true};
    case 'I': g_volumeOffset.z -= kOffsetStep; return {false, true};
    case 'K': g_volumeOffset.z += kOffsetStep; return {false, true};
    case 'T':
        g_cant = g_cranCaud = g_oblique = 0.0f;
        g_volumeOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return {true, true};
    default: return {};
    }
}

}  // namespace

void KeyboardProc(UINT key, bool, bool altDown, void*)
{
    const KeyEffect effect = applyKey(key, altDown ? 2.0f : 1.0f);
    // T has just set the angles to exactly zero. For other keys all three are checked, which
    // leaves those already in range as they are.
    if (key != 'T') {
        g_cant = wrapAngle(g_cant);
        g_cranCaud = wrapAngle(g_cranCaud);
        g_oblique = wrapAngle(g_oblique);
    }
    // Keys work before there is an engine too: createEngine applies the stored offset and angles.
    if (!g_pEngine)
        return;
    if (effect.angles) {
        g_imageDirty = true;
        g_pEngine->setVolumeRotation(g_cant, g_cranCaud, g_oblique);
    }
    if (effect.offset) {
        g_imageDirty = true;
        g_pEngine->m_pVolumeBox->translate(g_volumeOffset.x, g_volumeOffset.y, g_volumeOffset.z);
    }
}
