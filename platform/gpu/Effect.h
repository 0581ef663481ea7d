// ID3DXEffect over a loaded effect container: techniques of linked GL programs, parameters kept
// by name and committed at BeginPass and CommitChanges, texture parameters bound to the device's
// stages (one stage per texture parameter, in declaration order) with the container's sampler
// settings. Layer-internal; D3DXCreateEffectFromFileW (EffectLoad.cpp) makes them.
#pragma once

#include "gpu/D3DX.h"
#include "gpu/EffectContainer.h"
#include "gpu/GlDevice.h"
#include "gpu/RefCounted.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kxgpu {

class Effect final : public RefCounted<ID3DXEffect>, public DrawProgram {
public:
    // Compiles and links every pass; the logs of the passes that fail are appended to *log.
    // D3DXERR_INVALIDDATA when the effect needs more texture stages than the device has.
    static HRESULT create(GlDevice* device, EffectContainer container, ID3DXEffect** out, std::string* log);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* nextTechnique) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    const LinkedProgram* prepareDraw(bool alphaTest) override;

private:
    struct Parameter {
        EffectParameter declaration;
        std::array<float, 16> pending{};
        std::array<float, 16> committed{};
        RefPtr<IDirect3DBaseTexture9> pendingTexture;
        RefPtr<IDirect3DBaseTexture9> committedTexture;
        DWORD stage = 0;     // texture parameters only
        GLuint sampler = 0;  // texture parameters only
    };
    struct Program {
        LinkedProgram linked;
        std::vector<GLint> locations;  // per parameter
        std::uint64_t uploadedVersion = 0;
        bool tried = false;
    };
    struct Pass {
        EffectPass stages;
        Program variants[2];  // plain, alpha-tested
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
        bool valid = false;
    };

    Effect(GlDevice* device, EffectContainer container);
    ~Effect() override;

    HRESULT createSamplers();
    GLuint compiledStage(std::uint32_t stage, bool alphaTest, std::string* log);
    bool linkPass(Pass& pass, bool alphaTest, std::string* log);
    Technique* findTechnique(D3DXHANDLE name);
    Parameter* findParameter(D3DXHANDLE name);
    HRESULT setValues(D3DXHANDLE name, std::initializer_list<ParameterType> types, const float* values, size_t count);
    void commit();
    void saveWhatPassesChange();
    void restoreWhatPassesChanged();
    void uploadValues(Program& program);

    DeviceHold m_device;
    EffectContainer m_container;
    std::vector<Parameter> m_parameters;
    std::vector<Technique> m_techniques;
    std::vector<GLuint> m_compiled[2];  // per stage: plain, alpha-tested (fragment stages only)
    std::vector<bool> m_failed[2];
    Technique* m_current = nullptr;
    bool m_begun = false;
    bool m_stateSaved = false;
    // What the passes change on the device, as it was at Begin: the stages of the texture
    // parameters with their samplers, and the program drawn with.
    std::vector<RefPtr<IDirect3DBaseTexture9>> m_savedTextures;
    std::vector<GLuint> m_savedSamplers;
    DrawProgram* m_savedProgram = nullptr;
    Pass* m_activePass = nullptr;
    std::uint64_t m_committedVersion = 1;
};

}  // namespace kxgpu
