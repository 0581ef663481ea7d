// Fuzzes an effect file's load on the headless device, as the engine makes it: the container
// is read, every pass compiled and linked by the driver, the first valid technique chosen,
// each parameter set by its declared type and each pass of the technique begun and ended.
// Whatever the file, the calls return result codes, and no GLSL holding a NUL is loaded (so
// none reaches the driver).
#include "FuzzSupport.h"

#include "gpu/D3DX.h"
#include "gpu/EffectContainer.h"
#include "os/Os.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

void setEveryParameter(ID3DXEffect* effect, const kxgpu::EffectContainer& container)
{
    const D3DXVECTOR4 vector(0.5f, 0.25f, 1.0f, 1.0f);
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    for (const kxgpu::EffectParameter& parameter : container.parameters) {
        const char* name = parameter.name.c_str();
        switch (parameter.type) {
        case kxgpu::ParameterType::Float: effect->SetFloat(name, 0.5f); break;
        case kxgpu::ParameterType::Mat4: effect->SetMatrix(name, &matrix); break;
        case kxgpu::ParameterType::Sampler2D:
        case kxgpu::ParameterType::Sampler3D: effect->SetTexture(name, nullptr); break;
        default: effect->SetVector(name, &vector); break;
        }
    }
}

void walkFirstValidTechnique(ID3DXEffect* effect)
{
    D3DXHANDLE technique = nullptr;
    if (FAILED(effect->FindNextValidTechnique(nullptr, &technique)) || FAILED(effect->SetTechnique(technique)))
        return;
    UINT passes = 0;
    if (FAILED(effect->Begin(&passes, 0)))
        return;
    for (UINT pass = 0; pass < passes; ++pass) {
        if (SUCCEEDED(effect->BeginPass(pass)))
            effect->EndPass();
    }
    effect->End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = kxfuzz::writeInput("ray_04.fxo", data, size);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT result = D3DXCreateEffectFromFileW(kxfuzz::device(), FromUtf8(path.string()).c_str(), nullptr,
                                                     nullptr, 0, nullptr, &effect, &errors);
    if (errors)
        errors->Release();
    if (FAILED(result)) {
        if (effect)
            kxfuzz::violated("a failed load that handed out an effect");
        return 0;
    }
    // The load succeeded, so the container reads; its declarations name the parameters.
    kxgpu::EffectContainer container;
    if (FAILED(kxgpu::parseEffect(std::string_view(reinterpret_cast<const char*>(data), size), &container, nullptr)))
        kxfuzz::violated("an effect loaded from a container that does not read");
    if (kxfuzz::glslHoldsNul(container))
        kxfuzz::violated("an effect loaded with GLSL holding a NUL");
    setEveryParameter(effect, container);
    walkFirstValidTechnique(effect);
    effect->Release();
    return 0;
}
