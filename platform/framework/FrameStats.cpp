// Frame-rate measurement and the wording of the statistics lines.
#include "framework/FrameStats.h"

#include "os/Os.h"

#include <cwchar>

namespace {

const wchar_t* formatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return L"X8R8G8B8";
    case D3DFMT_A8R8G8B8:
        return L"A8R8G8B8";
    default:
        return L"unknown format";
    }
}

}  // namespace

void FrameStats::restart(double now)
{
    m_since = now;
    m_frames = 0;
    m_fps = 0.0f;
}

bool FrameStats::frameDone(double now)
{
    ++m_frames;
    const double elapsed = now - m_since;
    if (elapsed < 1.0)
        return false;
    m_fps = static_cast<float>(m_frames / elapsed);
    m_since = now;
    m_frames = 0;
    return true;
}

std::wstring FrameStatsText(float fps, bool includeFps, const D3DSURFACE_DESC& backBuffer, bool windowed,
                            bool vsync)
{
    wchar_t text[256];
    std::swprintf(text, std::size(text), L"%ls %ux%u, %ls, vsync %ls", windowed ? L"windowed" : L"full screen", backBuffer.Width, backBuffer.Height,
                  formatName(backBuffer.Format), vsync ? L"on" : L"off");
    if (!includeFps)
        return text;
    wchar_t rate[32];
    std::swprintf(rate, std::size(rate), L"%.2f fps, ", static_cast<double>(fps));
    return std::wstring(rate) + text;
}

// The line must end left of the control panel at 800 x 600 (about 490 pixels of the overlay's
// bold 15-pixel font, some 65 characters): the version keeps only its number, and a long
// renderer name is cut.
std::wstring DeviceStatsText(bool reference, const char* glVersion, const char* renderer)
{
    constexpr std::size_t kMaxRendererCharacters = 45;
    const std::string version = glVersion ? glVersion : "?";
    std::wstring name = FromUtf8(renderer ? renderer : "unknown renderer");
    if (name.size() > kMaxRendererCharacters)
        name = name.substr(0, kMaxRendererCharacters) + L"...";
    return std::wstring(reference ? L"REF" : L"HAL") + L" (OpenGL " + FromUtf8(version.substr(0, version.find(' '))) +
           L"): " + name;
}
