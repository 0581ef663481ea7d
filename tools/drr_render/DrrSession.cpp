// A headless render session (see DrrSession.h).
#include "DrrSession.h"

#include "shell/MainPanelMappings.h"
#include "engine/cDRR_HDCurve.h"
#include "engine/cDRR_ProxyGeometry.h"
#include "engine/cDRR_VDS.h"
#include "os/Os.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr const wchar_t* kDataFolderName = L"kmdata-112AE79C-226D-11E1-BBDA-B40A4924019B";

std::wstring executableFolder() {
    wchar_t path[4096] = {};
    GetModuleFileNameW(nullptr, path, 4096);
    const std::wstring full(path);
    const size_t separator = full.rfind(kPathSeparator);
    // Keeps the trailing separator, so a folder name can be appended directly. A path without a
    // separator gives an empty string, which makes the data folder relative to the current
    // directory.
    return separator == std::wstring::npos ? std::wstring() : full.substr(0, separator + 1);
}

}  // namespace

std::wstring BodyPartStem(const DrrSettings& settings) {
    const std::wstring folder = settings.dataFolder.empty() ? executableFolder() + kDataFolderName
                                                            : FromUtf8(settings.dataFolder);
    return folder + kPathSeparator + FromUtf8(settings.part);
}

DrrSession::DrrSession(IDirect3DDevice9* device, const DrrSettings& settings) {
    m_engine = new cDRR_Engine(device, settings.resolutionCode);
    try {
        // The destructor does not run when a constructor throws, so the engine has to be destroyed
        // and deleted here before the exception travels on. A throw from the engine's own
        // constructor happens before this block and leaves no engine to free.
        pushSettings(settings);
    } catch (...) {
        m_engine->destroy();
        delete m_engine;
        throw;
    }
}

DrrSession::~DrrSession() {
    if (m_filmCopy) m_filmCopy->Release();
    m_engine->destroy();
    delete m_engine;
}

// The program's creation step: load, place and turn the patient, the detector, the film curve,
// collimation, mode, geometry, intensity and passes, then the beam energy's intensity window.
void DrrSession::pushSettings(const DrrSettings& s) {
    m_engine->loadVolume(BodyPartStem(s));
    m_engine->m_pVolumeBox->translate(0.0f, 0.0f, 0.0f);
    m_engine->setVolumeRotation(s.cant, s.cranCaud, s.oblique);
    m_engine->setDetectorRotation(0, s.detectorPitch, s.detectorRoll);
    m_engine->m_applyFilmCurve = s.filmCurve;
    m_engine->m_earlyRayTermination = true;
    m_engine->m_pHDCurve->buildLUT(s.curveStart, s.curveEnd);
    m_engine->m_collimatorShape = s.round ? 0 : 1;
    // The collimation in Y goes into the vector's third component; the second stays 1. With the
    // default sliders both outer components come from 70 thousandths.
    m_engine->m_collimatorScale = D3DXVECTOR3(CollimationFromThousandths(s.collX), 1.0f, CollimationFromThousandths(s.collY));
    m_engine->m_accumulationMode = s.maxIP ? 2 : 0;
    m_engine->setGeometry(s.fov, s.sid, s.oid);
    m_engine->m_intensity = ExposureFromIntensity(s.intensity);
    m_engine->m_passes = s.passes;
    // The slider position is turned into a tube voltage first, and the voltage into the window.
    const BeamWindow window = BeamEnergyWindow(BeamEnergyKv(s.energy));
    m_engine->m_pVDS->setTransfer(window.low, window.high, window.exponential, window.out16);
}

IDirect3DTexture9* DrrSession::renderAndWait() {
    IDirect3DTexture9* film = m_engine->render();
    waitForFilm();
    return film;
}

// The copy surface is made on first use and then reused, so the target's size must stay the same
// for the session's life: GetRenderTargetData needs equal size and format and a system-memory
// destination. That call returns only when the GPU has finished the target, which is what makes
// the wait work.
void DrrSession::waitForFilm() {
    if (!m_filmCopy) {
        const UINT side = static_cast<UINT>(m_engine->m_targetWidth);
        m_engine->m_pDevice->CreateOffscreenPlainSurface(side, side, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &m_filmCopy,
                                                         nullptr);
    }
    if (m_filmCopy) m_engine->m_pDevice->GetRenderTargetData(m_engine->m_pTextureSurface4, m_filmCopy);
}

// Needs repeat to be at least 1, because the median is read from the list of times;
// ParseDrrSettings enforces this for command-line settings.
double DrrSession::medianRenderMilliseconds(int repeat) {
    renderAndWait();
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        renderAndWait();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // The middle element for an odd count (21 renders: index 10), the upper of the two middle ones
    // for an even count (4 renders: index 2).
    return times[times.size() / 2];
}

// Reads the copy made by waitForFilm(), so it shows the film as of the last wait and is empty
// before the first.
std::vector<std::uint32_t> DrrSession::filmPixels() const {
    D3DLOCKED_RECT locked{};
    if (!m_filmCopy || FAILED(m_filmCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return {};
    const size_t side = static_cast<size_t>(m_engine->m_targetWidth);
    std::vector<std::uint32_t> pixels(side * side);
    // Copied row by row because the surface's pitch may be larger than the side x 4 bytes of
    // pixels in a row.
    for (size_t y = 0; y < side; ++y)
        std::memcpy(&pixels[y * side], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, side * 4);
    m_filmCopy->UnlockRect();
    return pixels;
}

// Saves the engine's output texture itself, not the CPU copy that filmPixels() reads.
HRESULT DrrSession::saveFilm(const std::wstring& path) {
    IDirect3DTexture9* film = m_engine->m_pOutputTexture;
    if (!film) return D3DERR_INVALIDCALL;
    return D3DXSaveTextureToFileW(path.c_str(), D3DXIFF_PNG, film, nullptr);
}
