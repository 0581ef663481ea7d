// The fault plan and render counters behind FaultPlan.h. Plain globals: the layer's hooks test
// one flag before touching anything here.
#include "gpu/FaultPlan.h"

#include <array>

namespace kxgpu {

namespace {

// An entry with callsLeft at 0 is idle whatever its result holds, so a spent fault needs no
// clearing.
struct ArmedFault {
    unsigned callsLeft = 0;  // 0: not armed
    HRESULT result = S_OK;
};

std::array<ArmedFault, kFaultKindCount> g_faults{};
RenderCounters g_counters{};

bool anyArmed() {
    for (const ArmedFault& fault : g_faults) {
        if (fault.callsLeft != 0) return true;
    }
    return false;
}

}  // namespace

namespace seam {

bool g_faultsArmed = false;
bool g_counting = false;

// Counts down to the chosen call. Armed with nth 3, the first two calls leave 2 and 1 and return
// S_OK; the third reaches 0 and returns the result.
HRESULT takeFault(FaultKind kind) {
    ArmedFault& fault = g_faults[static_cast<unsigned>(kind)];
    if (fault.callsLeft == 0) return S_OK;
    if (--fault.callsLeft != 0) return S_OK;
    // Another kind may still be armed, so the flag is worked out afresh rather than cleared.
    g_faultsArmed = anyArmed();
    return fault.result;
}

void countDraw(D3DPRIMITIVETYPE type) {
    if (type < kCountedPrimitiveTypes) ++g_counters.draws[type];
}

void countPass(UINT pass) {
    if (pass < kCountedPasses) ++g_counters.passesBegun[pass];
}

void countClear() { ++g_counters.clears; }

void countScene(const IDirect3DSurface9* target) {
    for (TargetScenes& entry : g_counters.scenes) {
        // A zero count marks a free entry, since a null target is a valid key for the back buffer.
        // Once the table is full, scenes on further targets go uncounted.
        if (entry.scenes != 0 && entry.target != target) continue;
        entry.target = target;
        ++entry.scenes;
        return;
    }
}

}  // namespace seam

void armFault(FaultKind kind, unsigned nth, HRESULT result) {
    // An nth of 0 leaves the kind disarmed.
    g_faults[static_cast<unsigned>(kind)] = ArmedFault{nth, result};
    seam::g_faultsArmed = anyArmed();
}

void clearFaults() {
    g_faults.fill(ArmedFault{});
    seam::g_faultsArmed = false;
}

void startCounting() {
    g_counters = RenderCounters{};
    seam::g_counting = true;
}

void stopCounting() { seam::g_counting = false; }

const RenderCounters& renderCounters() { return g_counters; }

unsigned scenesBegunOn(const IDirect3DSurface9* target) {
    for (const TargetScenes& entry : g_counters.scenes) {
        if (entry.scenes != 0 && entry.target == target) return entry.scenes;
    }
    return 0;
}

}  // namespace kxgpu
