// cDRR_LUT_ILS: the jittered ray-step table and its upload into the R32F texture "tILS". The
// jitter comes from the process-wide CrtRand, so the first table of every run is the same and
// each later build draws the next m_dimension x m_dimension numbers.
#include "engine/cDRR_LUT_ILS.h"

#include "engine/cDRR_Exception.h"
#include "os/CrtRand.h"

#include <algorithm>

namespace {

const wchar_t kSourceFile[] = L"src\\cDRR_LUT_ILS.cpp";

// The jitter's centre offset, as the single-precision constant it was defined with.
constexpr double kJitterHalfWidth = 0.05f;
constexpr double kJitterDivisor = 327670.0;

[[noreturn]] void throwLockFailed(HRESULT hr)
{
    throw cDRR_Exception(kSourceFile, 99, KX_BUILD_TIMESTAMP, 10020, hr, L"cDRR_LUT_ILS::buildLUT",
                         L"m_Texture->LockRect");
}

}  // namespace

cDRR_LUT_ILS::cDRR_LUT_ILS(IDirect3DDevice9* device, int dimension)
    : m_pDevice(device), m_Texture(nullptr), m_dimension(dimension)
{
}

cDRR_LUT_ILS::~cDRR_LUT_ILS()
{
    if (m_Texture)
        m_Texture->Release();
    m_Texture = nullptr;
}

void cDRR_LUT_ILS::createTexture()
{
    const HRESULT hr = D3DXCreateTexture(m_pDevice, m_dimension, m_dimension, 1, D3DUSAGE_DYNAMIC, D3DFMT_R32F,
                                         D3DPOOL_DEFAULT, &m_Texture);
    if (FAILED(hr) || !m_Texture) {
        m_Texture = nullptr;
        throw cDRR_Exception(kSourceFile, 64, KX_BUILD_TIMESTAMP, 10020, hr, L"cDRR_LUT_ILS::createTexture",
                             L"D3DXCreateTexture");
    }
}

float cDRR_LUT_ILS::jitteredStep(int r, float step)
{
    return static_cast<float>((r / kJitterDivisor - kJitterHalfWidth + 1.0) * step);
}

void cDRR_LUT_ILS::buildLUT(int width, int height, int depth, float scale)
{
    const int largest = std::max({width, height, depth});
    const float step = 1.0f / (static_cast<float>(largest) * scale);

    D3DLOCKED_RECT locked{};
    const HRESULT hr = m_Texture ? m_Texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK)
                                 : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        throwLockFailed(hr);
    if (!locked.pBits || locked.Pitch < static_cast<INT>(m_dimension * sizeof(float))) {
        m_Texture->UnlockRect(0);
        throwLockFailed(E_FAIL);
    }

    CrtRand& generator = CrtRand::process();
    auto* bytes = static_cast<BYTE*>(locked.pBits);
    for (int y = 0; y < m_dimension; ++y) {
        auto* row = reinterpret_cast<float*>(bytes + static_cast<std::size_t>(y) * locked.Pitch);
        for (int x = 0; x < m_dimension; ++x)
            row[x] = jitteredStep(generator.next(), step);
    }
    m_Texture->UnlockRect(0);
}
