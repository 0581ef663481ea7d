// Image saving (see MainSave.h). A PNG that could not be written is reported at once - the
// warning box names the file, the error log keeps the entry - so the teacher knows the picture
// is not there; the run goes on, and the number advances as after any press.
#include "shell/MainSave.h"

#include "shell/MainPanel.h"
#include "shell/MainSettings.h"
#include "shell/MainStartup.h"
#include "shell/MainText.h"
#include "engine/cDRR_Exception.h"
#include "framework/DXUT.h"
#include "os/Os.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const wchar_t* kSourceFile = L"src\\main";
constexpr std::size_t kPathLimit = 260;  // the system's path limit, with the terminator

[[noreturn]] void throwFolderFailure(int line, DWORD error, const wchar_t* message, const std::wstring& folder)
{
    throw cDRR_Exception(kSourceFile, line, KX_BUILD_TIMESTAMP, 666, static_cast<HRESULT>(error), message,
                         folder.c_str());
}

// A folder that exists already is fine. A path beyond the path limit, or under a Documents
// folder that could not be determined, is treated as a folder that cannot be made rather than
// cut or created at the file system's root.
void makeFolder(std::wstring& path, const wchar_t* name, const wchar_t* message, int line)
{
    const bool noBase = path.empty();
    path += kPathSeparator;
    path += name;
    if (noBase || path.size() >= kPathLimit)
        throwFolderFailure(line, 0, message, path);
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            throwFolderFailure(line, error, message, path);
        std::error_code ignored;
        if (!std::filesystem::is_directory(ToUtf8(path), ignored))
            throwFolderFailure(line, error, message, path);
    }
}

void formatFileName(wchar_t* name, const std::wstring& folder, const wchar_t* kind)
{
    const SYSTEMTIME& t = g_startTime;
    FormatBounded(name, kTextSize, L"%ls%lc%d%02d%02d%02d%02d%02d%03d_%02d_%ls.png", folder.c_str(), kPathSeparator,
                  t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, g_saveCount, kind);
}

// A system-memory copy of the back buffer, or nullptr when any step fails.
IDirect3DSurface9* copyBackBuffer(IDirect3DDevice9* device)
{
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc{};
    if (device && SUCCEEDED(device->GetRenderTarget(0, &backBuffer)) && SUCCEEDED(backBuffer->GetDesc(&desc)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        FAILED(device->GetRenderTargetData(backBuffer, copy))) {
        copy->Release();
        copy = nullptr;
    }
    if (backBuffer)
        backBuffer->Release();
    return copy;
}

// The files of one press that could not be written, reported together once the press is done:
// the first by its whole path, the second by its name only, so that the warning box's 255
// characters name both.
class UnsavedFiles {
public:
    explicit UnsavedFiles(const std::wstring& folder) : m_folder(folder) {}

    void note(const std::wstring& path, HRESULT result)
    {
        if (m_files.empty()) {
            m_files = path;
            m_result = result;
            return;
        }
        m_files += L", ";
        m_files += path.size() > m_folder.size() + 1 ? path.substr(m_folder.size() + 1) : path;
    }

    void report() const
    {
        if (m_files.empty())
            return;
        const cDRR_Exception e(kSourceFile, __LINE__, KX_BUILD_TIMESTAMP, 666, m_result, L"Failed to save image",
                               m_files.c_str());
        ReportException(e);
    }

private:
    std::wstring m_folder;
    std::wstring m_files;
    HRESULT m_result = S_OK;
};

}  // namespace

std::wstring MakeSaveFolder()
{
    std::wstring path = GetPersonalFolderPath();
    makeFolder(path, L"Quillbrook", L"Failed to create Quillbrook directory", __LINE__);
    makeFolder(path, L"Kestrelix", L"Failed to create Kestrelix directory", __LINE__);
    makeFolder(path, L"savedimages", L"Failed to create savedimages directory", __LINE__);
    return path;
}

void SaveImage()
{
    IDirect3DSurface9* screen = copyBackBuffer(DXUTGetD3D9Device());
    std::wstring folder;
    try {
        folder = MakeSaveFolder();
    } catch (...) {
        if (screen)
            screen->Release();
        throw;
    }
    UnsavedFiles unsaved(folder);
    wchar_t name[kTextSize];
    formatFileName(name, folder, L"screen");
    const HRESULT screenResult =
        screen ? D3DXSaveSurfaceToFileW(name, D3DXIFF_PNG, screen, nullptr, nullptr) : E_FAIL;
    if (screen)
        screen->Release();
    if (FAILED(screenResult))
        unsaved.note(name, screenResult);
    // Before the first render there is no radiograph, so there is no image file to miss.
    formatFileName(name, folder, L"image");
    if (g_pDrrTexture)
        if (const HRESULT hr = D3DXSaveTextureToFileW(name, D3DXIFF_PNG, g_pDrrTexture, nullptr); FAILED(hr))
            unsaved.note(name, hr);
    ++g_saveCount;
    FormatSaveButtonText();
    unsaved.report();
}
