// D3DXCreateEffectFromFileW: reads an effect container from disk and makes an Effect of it,
// handing the GLSL logs of failing passes back in an ID3DXBuffer when the caller asks.
#include "gpu/D3DX.h"
#include "gpu/Effect.h"
#include "gpu/EffectContainer.h"
#include "gpu/FaultPlan.h"

#include "os/Os.h"

#include <filesystem>
#include <fstream>
#include <iterator>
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
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.bad() ? E_FAIL : S_OK;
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

    std::string bytes;
    if (HRESULT result = kxgpu::readWholeFile(ToUtf8(srcFile), &bytes); FAILED(result)) return result;
    kxgpu::EffectContainer container;
    std::string log;
    HRESULT result = kxgpu::parseEffect(bytes, &container, &log);
    if (SUCCEEDED(result)) result = kxgpu::Effect::create(ours, std::move(container), effect, &log);
    if (compilationErrors && !log.empty()) *compilationErrors = new kxgpu::TextBuffer(std::move(log));
    return result;
}
