// D3DXCreateEffectFromFileW: reads an effect container from disk and makes an Effect of it,
// handing the GLSL logs of failing passes back in an ID3DXBuffer when the caller asks.
#include "gpu/D3DX.h"
#include "gpu/Effect.h"
#include "gpu/EffectContainer.h"
#include "gpu/FaultPlan.h"

#include "os/Os.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace kxgpu {

namespace {

// Far above any real effect; a larger file is not one of ours.
constexpr std::uintmax_t kLargestEffectFile = 64u << 20;

class TextBuffer final : public RefCounted<ID3DXBuffer> {
public:
    explicit TextBuffer(std::string text) : m_text(std::move(text)) {}
    void* GetBufferPointer() override { return m_text.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_text.size() + 1); }

private:
    std::string m_text;
};

HRESULT readWholeFile(const std::string& path, std::string* bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return D3DERR_NOTAVAILABLE;
    if (size > kLargestEffectFile) return D3DXERR_INVALIDDATA;
    std::ifstream file(path, std::ios::binary);
    if (!file) return D3DERR_NOTAVAILABLE;
    // One buffer of the file's size: the file is never held twice while it is read.
    bytes->resize(static_cast<size_t>(size));
    file.read(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (file.bad()) return E_FAIL;
    bytes->resize(static_cast<size_t>(file.gcount()));
    return S_OK;
}

HRESULT loadEffect(GlDevice* device, const std::string& path, ID3DXEffect** effect, std::string* log) {
    std::string bytes;
    if (HRESULT result = readWholeFile(path, &bytes); FAILED(result)) return result;
    EffectContainer container;
    if (HRESULT result = parseEffect(bytes, &container, log); FAILED(result)) return result;
    return Effect::create(device, std::move(container), effect, log);
}

}  // namespace

}  // namespace kxgpu

HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors) {
    if (compilationErrors) *compilationErrors = nullptr;
    kxgpu::GlDevice* ours = device ? kxgpu::GlDevice::from(device) : nullptr;
    if (!ours || !srcFile || !effect || defines || include || pool) return D3DERR_INVALIDCALL;
    if (HRESULT fault = kxgpu::checkFault(kxgpu::FaultKind::EffectLoad); FAILED(fault)) return fault;

    // Memory that cannot be had is the caller's failure to report, as Direct3D reports it: a
    // result code, never an exception through the program.
    *effect = nullptr;
    std::string log;
    try {
        const HRESULT result = kxgpu::loadEffect(ours, ToUtf8(srcFile), effect, &log);
        if (compilationErrors && !log.empty()) *compilationErrors = new kxgpu::TextBuffer(std::move(log));
        return result;
    } catch (const std::bad_alloc&) {
        if (*effect) (*effect)->Release();
        *effect = nullptr;
        return E_OUTOFMEMORY;
    }
}
