// Techniques, passes and parameters of a loaded effect (see Effect.h).
#include "gpu/Effect.h"

#include "gpu/FaultPlan.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace kxgpu {

namespace {

size_t valueCount(ParameterType type) {
    switch (type) {
    case ParameterType::Float: return 1;
    case ParameterType::Vec2: return 2;
    case ParameterType::Vec3: return 3;
    case ParameterType::Vec4: return 4;
    case ParameterType::Mat4: return 16;
    default: return 0;
    }
}

GLuint createSampler(const EffectSampler* settings) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    const SamplerFilter filter = settings ? settings->filter : SamplerFilter::Point;
    const SamplerAddress address = settings ? settings->address : SamplerAddress::Wrap;
    const GLint glFilter = filter == SamplerFilter::Linear ? GL_LINEAR : GL_NEAREST;
    const GLint glAddress = address == SamplerAddress::Wrap     ? GL_REPEAT
                            : address == SamplerAddress::Clamp ? GL_CLAMP_TO_EDGE
                                                               : GL_CLAMP_TO_BORDER;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, glFilter);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) glSamplerParameteri(sampler, axis, glAddress);
    const GLfloat transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, transparentBlack);
    return sampler;
}

bool textureFits(ParameterType type, IDirect3DBaseTexture9* texture) {
    auto* bindable = dynamic_cast<GlBindable*>(texture);
    if (!bindable || !bindable->canBeBound()) return false;
    return bindable->glTarget() == (type == ParameterType::Sampler3D ? GL_TEXTURE_3D : GL_TEXTURE_2D);
}

}  // namespace

// ---- Creation --------------------------------------------------------------------------------

// Held by a reference until it is handed out, so an allocation that fails on the way (and
// throws) releases it.
HRESULT Effect::create(GlDevice* device, EffectContainer container, ID3DXEffect** out, std::string* log) {
    const RefPtr<Effect> effect = RefPtr<Effect>::adopt(new Effect(device, std::move(container)));
    if (HRESULT result = effect->createSamplers(); FAILED(result)) return result;
    for (Technique& technique : effect->m_techniques) {
        technique.valid = true;
        for (Pass& pass : technique.passes) technique.valid = effect->linkPass(pass, false, log) && technique.valid;
    }
    return giveReference(effect.get(), out);
}

Effect::Effect(GlDevice* device, EffectContainer container)
    : m_device(device), m_container(std::move(container)) {
    for (const EffectParameter& declaration : m_container.parameters) {
        Parameter parameter;
        parameter.declaration = declaration;
        m_parameters.push_back(std::move(parameter));
    }
    for (const EffectTechnique& technique : m_container.techniques) {
        Technique entry{technique.name, {}, false};
        for (const EffectPass& pass : technique.passes) entry.passes.push_back(Pass{pass, {}});
        m_techniques.push_back(std::move(entry));
    }
    for (int variant = 0; variant < 2; ++variant) {
        m_compiled[variant].assign(m_container.stages.size(), 0);
        m_failed[variant].assign(m_container.stages.size(), false);
    }
}

Effect::~Effect() {
    if (m_device->drawProgram() == this) m_device->setDrawProgram(nullptr);
    for (Technique& technique : m_techniques) {
        for (Pass& pass : technique.passes) {
            for (Program& program : pass.variants) deleteProgram(&program.linked);
        }
    }
    for (auto& compiled : m_compiled) {
        for (GLuint shader : compiled) {
            if (shader != 0) glDeleteShader(shader);
        }
    }
    for (Parameter& parameter : m_parameters) {
        if (parameter.sampler != 0) glDeleteSamplers(1, &parameter.sampler);
    }
}

HRESULT Effect::createSamplers() {
    DWORD stage = 0;
    for (Parameter& parameter : m_parameters) {
        if (!isSamplerType(parameter.declaration.type)) continue;
        if (stage >= kTextureStages) return D3DXERR_INVALIDDATA;
        const EffectSampler* settings = nullptr;
        for (const EffectSampler& sampler : m_container.samplers) {
            if (sampler.name == parameter.declaration.name) settings = &sampler;
        }
        parameter.stage = stage++;
        parameter.sampler = createSampler(settings);
    }
    return S_OK;
}

// Each stage is compiled once per variant and shared by the passes that use it; the alpha test
// changes only fragment stages.
GLuint Effect::compiledStage(std::uint32_t stage, bool alphaTest, std::string* log) {
    const EffectStage& source = m_container.stages[stage];
    const int variant = alphaTest && source.kind == StageKind::Fragment ? 1 : 0;
    if (m_compiled[variant][stage] == 0 && !m_failed[variant][stage]) {
        std::string stageLog;
        GLuint shader = 0;
        if (compileStage(source.kind, composeStage(source.kind, m_container.shared, source.glsl, variant == 1), &shader,
                         &stageLog)) {
            m_compiled[variant][stage] = shader;
        } else {
            m_failed[variant][stage] = true;
            if (log) *log += "stage " + source.name + ":\n" + stageLog;
        }
    }
    return m_compiled[variant][stage];
}

bool Effect::linkPass(Pass& pass, bool alphaTest, std::string* log) {
    Program& program = pass.variants[alphaTest ? 1 : 0];
    if (program.tried) return program.linked.id != 0;
    program.tried = true;
    const GLuint vertex = compiledStage(pass.stages.vertexStage, alphaTest, log);
    const GLuint fragment = compiledStage(pass.stages.fragmentStage, alphaTest, log);
    if (vertex == 0 || fragment == 0) return false;
    std::string linkLog;
    if (!linkShaders(vertex, fragment, &program.linked, &linkLog)) {
        if (log) *log += "pass " + m_container.stages[pass.stages.vertexStage].name + " + " +
                         m_container.stages[pass.stages.fragmentStage].name + ":\n" + linkLog;
        return false;
    }
    glUseProgram(program.linked.id);
    for (const Parameter& parameter : m_parameters) {
        const GLint location = glGetUniformLocation(program.linked.id, parameter.declaration.name.c_str());
        program.locations.push_back(location);
        if (isSamplerType(parameter.declaration.type) && location >= 0)
            glUniform1i(location, static_cast<GLint>(parameter.stage));
    }
    glUseProgram(0);
    return true;
}

HRESULT Effect::GetDevice(IDirect3DDevice9** device) { return giveReference(m_device.get(), device); }

// ---- Techniques and passes -------------------------------------------------------------------

Effect::Technique* Effect::findTechnique(D3DXHANDLE name) {
    if (!name) return nullptr;
    for (Technique& technique : m_techniques) {
        if (technique.name == name) return &technique;
    }
    return nullptr;
}

HRESULT Effect::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* nextTechnique) {
    if (!nextTechnique) return D3DERR_INVALIDCALL;
    *nextTechnique = nullptr;
    if (HRESULT fault = checkFault(FaultKind::TechniqueSearch); FAILED(fault)) return fault;
    size_t from = 0;
    if (technique) {
        const Technique* after = findTechnique(technique);
        if (!after) return D3DERR_INVALIDCALL;
        from = static_cast<size_t>(after - m_techniques.data()) + 1;
    }
    for (size_t i = from; i < m_techniques.size(); ++i) {
        if (m_techniques[i].valid) {
            *nextTechnique = m_techniques[i].name.c_str();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT Effect::SetTechnique(D3DXHANDLE technique) {
    Technique* found = findTechnique(technique);
    if (!found || !found->valid || m_begun) return D3DERR_INVALIDCALL;
    m_current = found;
    return S_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() { return m_current ? m_current->name.c_str() : nullptr; }

HRESULT Effect::Begin(UINT* passes, DWORD flags) {
    if (!m_current || m_begun) return D3DERR_INVALIDCALL;
    m_stateSaved = (flags & D3DXFX_DONOTSAVESTATE) == 0;
    if (m_stateSaved) saveWhatPassesChange();
    m_begun = true;
    if (passes) *passes = static_cast<UINT>(m_current->passes.size());
    return S_OK;
}

HRESULT Effect::BeginPass(UINT pass) {
    if (!m_begun || m_activePass || pass >= m_current->passes.size()) return D3DERR_INVALIDCALL;
    m_activePass = &m_current->passes[pass];
    commit();
    m_device->setDrawProgram(this);
    recordPass(pass);
    return S_OK;
}

HRESULT Effect::CommitChanges() {
    if (!m_activePass) return D3DERR_INVALIDCALL;
    commit();
    return S_OK;
}

HRESULT Effect::EndPass() {
    if (!m_activePass) return D3DERR_INVALIDCALL;
    m_activePass = nullptr;
    if (m_device->drawProgram() == this) m_device->setDrawProgram(nullptr);
    return S_OK;
}

HRESULT Effect::End() {
    if (!m_begun) return D3DERR_INVALIDCALL;
    if (m_activePass) EndPass();
    if (m_stateSaved) restoreWhatPassesChanged();
    m_begun = false;
    return S_OK;
}

// As a Direct3D effect's state block: only what the passes set is saved. They set no render
// states, so those stay as the caller leaves them.
void Effect::saveWhatPassesChange() {
    const DeviceStateBlock state = m_device->captureState();
    m_savedTextures.clear();
    m_savedSamplers.clear();
    for (const Parameter& parameter : m_parameters) {
        if (!isSamplerType(parameter.declaration.type)) continue;
        m_savedTextures.push_back(state.textures[parameter.stage]);
        m_savedSamplers.push_back(state.samplers[parameter.stage]);
    }
    m_savedProgram = state.program;
}

void Effect::restoreWhatPassesChanged() {
    size_t saved = 0;
    for (const Parameter& parameter : m_parameters) {
        if (!isSamplerType(parameter.declaration.type)) continue;
        m_device->SetTexture(parameter.stage, m_savedTextures[saved].get());
        m_device->setStageSampler(parameter.stage, m_savedSamplers[saved]);
        ++saved;
    }
    m_device->setDrawProgram(m_savedProgram);
    m_savedTextures.clear();
    m_savedSamplers.clear();
    m_savedProgram = nullptr;
}

// Values set since the last commit reach the shaders now; textures go to their device stages.
void Effect::commit() {
    for (Parameter& parameter : m_parameters) {
        if (isSamplerType(parameter.declaration.type)) {
            parameter.committedTexture = parameter.pendingTexture;
            m_device->SetTexture(parameter.stage, parameter.committedTexture.get());
            m_device->setStageSampler(parameter.stage, parameter.sampler);
        } else {
            parameter.committed = parameter.pending;
        }
    }
    ++m_committedVersion;
}

const LinkedProgram* Effect::prepareDraw(bool alphaTest) {
    if (!m_activePass || !linkPass(*m_activePass, alphaTest, nullptr)) return nullptr;
    Program& program = m_activePass->variants[alphaTest ? 1 : 0];
    if (program.uploadedVersion != m_committedVersion) uploadValues(program);
    return &program.linked;
}

void Effect::uploadValues(Program& program) {
    glUseProgram(program.linked.id);
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        const GLint location = program.locations[i];
        const float* values = m_parameters[i].committed.data();
        if (location < 0) continue;
        switch (m_parameters[i].declaration.type) {
        case ParameterType::Float: glUniform1fv(location, 1, values); break;
        case ParameterType::Vec2: glUniform2fv(location, 1, values); break;
        case ParameterType::Vec3: glUniform3fv(location, 1, values); break;
        case ParameterType::Vec4: glUniform4fv(location, 1, values); break;
        // Rows of the D3DX matrix become GLSL columns, so `M * v` in GLSL is D3D's v * M.
        case ParameterType::Mat4: glUniformMatrix4fv(location, 1, GL_FALSE, values); break;
        default: break;
        }
    }
    program.uploadedVersion = m_committedVersion;
}

// ---- Parameters ------------------------------------------------------------------------------

Effect::Parameter* Effect::findParameter(D3DXHANDLE name) {
    if (!name) return nullptr;
    for (Parameter& parameter : m_parameters) {
        if (parameter.declaration.name == name) return &parameter;
    }
    return nullptr;
}

// Sets the first `count` values of a parameter of one of `types`.
HRESULT Effect::setValues(D3DXHANDLE name, std::initializer_list<ParameterType> types, const float* values,
                          size_t count) {
    Parameter* parameter = findParameter(name);
    if (!parameter || !values) return D3DERR_INVALIDCALL;
    bool typeFits = false;
    for (ParameterType type : types) typeFits = typeFits || parameter->declaration.type == type;
    if (!typeFits) return D3DERR_INVALIDCALL;
    std::memcpy(parameter->pending.data(), values, std::min(count, valueCount(parameter->declaration.type)) * sizeof(float));
    return S_OK;
}

// The D3DX math types are plain floats in row order (D3DXMath.h).
HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    return setValues(parameter, {ParameterType::Mat4}, reinterpret_cast<const float*>(matrix), 16);
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, FLOAT value) {
    return setValues(parameter, {ParameterType::Float}, &value, 1);
}

// As in D3DX, a vector parameter of fewer components takes the first ones.
HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
    return setValues(parameter, {ParameterType::Vec2, ParameterType::Vec3, ParameterType::Vec4},
                     reinterpret_cast<const float*>(vector), 4);
}

HRESULT Effect::SetTexture(D3DXHANDLE name, IDirect3DBaseTexture9* texture) {
    Parameter* parameter = findParameter(name);
    if (!parameter || !isSamplerType(parameter->declaration.type)) return D3DERR_INVALIDCALL;
    if (texture && !textureFits(parameter->declaration.type, texture)) return D3DERR_INVALIDCALL;
    parameter->pendingTexture = RefPtr<IDirect3DBaseTexture9>(texture);
    return S_OK;
}

}  // namespace kxgpu
