// cDRR_HDCurve: the film curve's 256 values and their upload into the R32F texture "tHD".
#include "engine/cDRR_HDCurve.h"

#include "engine/cDRR_Exception.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const wchar_t kSourceFile[] = L"src\\cDRR_HDCurve";

// Pi as the single-precision constant the curve was defined with.
constexpr float kPi = 3.1415927410125732f;

// One entry, with the precedence of the three filling steps: above end is 1 (the last step
// overwrites), below start is 0, and start..end follow the half-period sine. Differences are
// taken in 64 bits so that no start or end can overflow them.
float levelAt(int i, int start, int end)
{
    if (i > end)
        return 1.0f;
    if (i < start)
        return 0.0f;
    const float range = static_cast<float>(static_cast<std::int64_t>(end) - start);
    // At start == end the ramp has no width; its single entry is the ramp's foot.
    const float t = (range == 0.0f) ? 0.0f : static_cast<float>(static_cast<std::int64_t>(i) - start) / range;
    const float angle = (t - 0.5f) * kPi;
    const float sine = std::sin(angle);
    return (sine + 1.0f) * 0.5f;
}

[[noreturn]] void throwLockFailed(HRESULT hr)
{
    throw cDRR_Exception(kSourceFile, 111, KX_BUILD_TIMESTAMP, 666, hr, L"Failed to m_LvlFuncTexture->LockRect!",
                         L"cDRR_HDCurve::buildLUT(void)");
}

}  // namespace

cDRR_HDCurve::cDRR_HDCurve(IDirect3DDevice9* device) : m_pDevice(device), m_LvlFuncTexture(nullptr) {}

cDRR_HDCurve::~cDRR_HDCurve()
{
    if (m_LvlFuncTexture)
        m_LvlFuncTexture->Release();
    m_LvlFuncTexture = nullptr;
}

void cDRR_HDCurve::createLevelFunctionTexture()
{
    const HRESULT hr = D3DXCreateTexture(m_pDevice, kEntries, 1, 1, D3DUSAGE_DYNAMIC, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                         &m_LvlFuncTexture);
    if (FAILED(hr) || !m_LvlFuncTexture) {
        m_LvlFuncTexture = nullptr;
        throw cDRR_Exception(kSourceFile, 67, KX_BUILD_TIMESTAMP, 666, hr,
                             L"Failed to D3DXCreateTexture (m_LvlFuncTexture)",
                             L"cDRR_HDCurve::createLevelFunctionTexture(void)");
    }
}

void cDRR_HDCurve::fillLevelFunction(int start, int end, float (&curve)[kEntries])
{
    for (int i = 0; i < kEntries; ++i)
        curve[i] = levelAt(i, start, end);
}

void cDRR_HDCurve::buildLUT(int start, int end)
{
    float curve[kEntries];
    fillLevelFunction(start, end, curve);

    D3DLOCKED_RECT locked{};
    const HRESULT hr = m_LvlFuncTexture ? m_LvlFuncTexture->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK)
                                        : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        throwLockFailed(hr);
    if (!locked.pBits) {
        m_LvlFuncTexture->UnlockRect(0);
        throwLockFailed(E_FAIL);
    }
    std::memcpy(locked.pBits, curve, sizeof curve);
    m_LvlFuncTexture->UnlockRect(0);
}
