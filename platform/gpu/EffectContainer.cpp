// Writing and reading the effect container (see EffectContainer.h). The reader checks every
// count and length against the bytes left, so a truncated or foreign file stops it cleanly.
#include "gpu/EffectContainer.h"

#include <set>

namespace kxgpu {

namespace {

// ---- Writing ---------------------------------------------------------------------------------

class Writer {
public:
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    void u8(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void text(const std::string& value) {
        u32(static_cast<std::uint32_t>(value.size()));
        m_bytes += value;
    }
    void glsl(const GlslText& value) {
        text(value.text);
        u32(value.firstLine);
    }
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// ---- Reading ---------------------------------------------------------------------------------

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool u32(std::uint32_t* value) {
        if (m_bytes.size() - m_at < 4) return fail();
        *value = 0;
        for (int i = 0; i < 4; ++i) *value |= std::uint32_t(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        m_at += 4;
        return true;
    }
    bool u8(std::uint8_t* value) {
        if (m_bytes.size() - m_at < 1) return fail();
        *value = static_cast<std::uint8_t>(m_bytes[m_at++]);
        return true;
    }
    bool text(std::string* value) {
        std::uint32_t length = 0;
        if (!u32(&length) || m_bytes.size() - m_at < length) return fail();
        value->assign(m_bytes.substr(m_at, length));
        m_at += length;
        return true;
    }
    bool glsl(GlslText* value) { return text(&value->text) && u32(&value->firstLine); }
    // A list count, which cannot exceed the entries that the bytes left could hold, each at
    // least smallestEntry bytes long: memory for the list is never more than the file can fill.
    bool count(std::uint32_t* value, size_t smallestEntry) {
        return u32(value) && (*value <= (m_bytes.size() - m_at) / smallestEntry || fail());
    }
    bool atEnd() const { return m_at == m_bytes.size(); }
    bool truncated() const { return m_truncated; }

private:
    bool fail() {
        m_truncated = true;
        return false;
    }
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_truncated = false;
};

// The fewest bytes an entry of each list takes, with every string empty: a string is its u32
// length, a GLSL text a string and its u32 first line.
constexpr size_t kStringBytes = 4;
constexpr size_t kSmallestParameter = kStringBytes + 1;     // name, type
constexpr size_t kSmallestSampler = kStringBytes + 2;       // name, filter, address
constexpr size_t kSmallestStage = 1 + kStringBytes + kStringBytes + 4;  // kind, name, GLSL
constexpr size_t kSmallestTechnique = kStringBytes + 4;     // name, pass count
constexpr size_t kPassBytes = 8;                            // vertex and fragment stage

template <class Entry, class ReadEntry>
bool readList(Reader& reader, size_t smallestEntry, std::vector<Entry>* list, ReadEntry readEntry) {
    std::uint32_t count = 0;
    if (!reader.count(&count, smallestEntry)) return false;
    list->resize(count);
    for (Entry& entry : *list) {
        if (!readEntry(entry)) return false;
    }
    return true;
}

bool readBody(Reader& reader, EffectContainer* effect) {
    if (!reader.glsl(&effect->shared.parameters) || !reader.glsl(&effect->shared.common)) return false;
    auto parameter = [&](EffectParameter& entry) {
        std::uint8_t type = 0;
        if (!reader.text(&entry.name) || !reader.u8(&type) || type > std::uint8_t(ParameterType::Sampler3D)) return false;
        entry.type = ParameterType(type);
        return true;
    };
    auto sampler = [&](EffectSampler& entry) {
        std::uint8_t filter = 0, address = 0;
        if (!reader.text(&entry.name) || !reader.u8(&filter) || !reader.u8(&address)) return false;
        if (filter > std::uint8_t(SamplerFilter::Linear) || address > std::uint8_t(SamplerAddress::Border)) return false;
        entry.filter = SamplerFilter(filter);
        entry.address = SamplerAddress(address);
        return true;
    };
    auto stage = [&](EffectStage& entry) {
        std::uint8_t kind = 0;
        if (!reader.u8(&kind) || kind > 1 || !reader.text(&entry.name) || !reader.glsl(&entry.glsl)) return false;
        entry.kind = kind == 0 ? StageKind::Vertex : StageKind::Fragment;
        return true;
    };
    auto technique = [&](EffectTechnique& entry) {
        if (!reader.text(&entry.name)) return false;
        return readList(reader, kPassBytes, &entry.passes, [&](EffectPass& pass) {
            return reader.u32(&pass.vertexStage) && reader.u32(&pass.fragmentStage);
        });
    };
    return readList(reader, kSmallestParameter, &effect->parameters, parameter) &&
           readList(reader, kSmallestSampler, &effect->samplers, sampler) &&
           readList(reader, kSmallestStage, &effect->stages, stage) &&
           readList(reader, kSmallestTechnique, &effect->techniques, technique);
}

template <class Entry>
bool namesUnique(const std::vector<Entry>& entries) {
    std::set<std::string> seen;
    for (const Entry& entry : entries) {
        if (entry.name.empty() || !seen.insert(entry.name).second) return false;
    }
    return true;
}

const EffectParameter* findParameter(const EffectContainer& effect, const std::string& name) {
    for (const EffectParameter& parameter : effect.parameters) {
        if (parameter.name == name) return &parameter;
    }
    return nullptr;
}

bool stageIs(const EffectContainer& effect, std::uint32_t index, StageKind kind) {
    return index < effect.stages.size() && effect.stages[index].kind == kind;
}

// GLSL goes to the driver as text; a NUL inside would end it there for one reader of it and not
// for another, so no such text reaches a driver.
bool holdsNul(const GlslText& glsl) { return glsl.text.find('\0') != std::string::npos; }

// Why the container contradicts itself, or empty when it does not.
std::string inconsistency(const EffectContainer& effect) {
    if (holdsNul(effect.shared.parameters) || holdsNul(effect.shared.common)) return "the shared GLSL holds a NUL byte";
    for (const EffectStage& stage : effect.stages) {
        if (holdsNul(stage.glsl)) return "stage '" + stage.name + "' holds a NUL byte";
    }
    if (!namesUnique(effect.parameters)) return "a parameter name is empty or given twice";
    if (!namesUnique(effect.samplers)) return "a sampler is given twice";
    if (!namesUnique(effect.stages)) return "a stage name is empty or given twice";
    if (!namesUnique(effect.techniques)) return "a technique name is empty or given twice";
    if (effect.techniques.empty()) return "no technique";
    for (const EffectSampler& sampler : effect.samplers) {
        const EffectParameter* parameter = findParameter(effect, sampler.name);
        if (!parameter || !isSamplerType(parameter->type)) return "sampler '" + sampler.name + "' is not a texture parameter";
    }
    for (const EffectTechnique& technique : effect.techniques) {
        if (technique.passes.empty()) return "technique '" + technique.name + "' has no pass";
        for (const EffectPass& pass : technique.passes) {
            if (!stageIs(effect, pass.vertexStage, StageKind::Vertex) ||
                !stageIs(effect, pass.fragmentStage, StageKind::Fragment))
                return "technique '" + technique.name + "' names a missing stage";
        }
    }
    return {};
}

}  // namespace

std::string serializeEffect(const EffectContainer& effect) {
    Writer writer;
    writer.u32(kEffectMagic);
    writer.u32(kEffectVersion);
    writer.glsl(effect.shared.parameters);
    writer.glsl(effect.shared.common);
    writer.u32(static_cast<std::uint32_t>(effect.parameters.size()));
    for (const EffectParameter& parameter : effect.parameters) {
        writer.text(parameter.name);
        writer.u8(static_cast<std::uint8_t>(parameter.type));
    }
    writer.u32(static_cast<std::uint32_t>(effect.samplers.size()));
    for (const EffectSampler& sampler : effect.samplers) {
        writer.text(sampler.name);
        writer.u8(static_cast<std::uint8_t>(sampler.filter));
        writer.u8(static_cast<std::uint8_t>(sampler.address));
    }
    writer.u32(static_cast<std::uint32_t>(effect.stages.size()));
    for (const EffectStage& stage : effect.stages) {
        writer.u8(stage.kind == StageKind::Vertex ? 0 : 1);
        writer.text(stage.name);
        writer.glsl(stage.glsl);
    }
    writer.u32(static_cast<std::uint32_t>(effect.techniques.size()));
    for (const EffectTechnique& technique : effect.techniques) {
        writer.text(technique.name);
        writer.u32(static_cast<std::uint32_t>(technique.passes.size()));
        for (const EffectPass& pass : technique.passes) {
            writer.u32(pass.vertexStage);
            writer.u32(pass.fragmentStage);
        }
    }
    return writer.take();
}

HRESULT parseEffect(std::string_view bytes, EffectContainer* effect, std::string* error) {
    auto invalid = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return D3DXERR_INVALIDDATA;
    };
    Reader reader(bytes);
    std::uint32_t magic = 0, version = 0;
    if (!reader.u32(&magic) || magic != kEffectMagic) return invalid("not an effect container");
    if (!reader.u32(&version) || version != kEffectVersion)
        return invalid("effect container version " + std::to_string(version) + ", expected " + std::to_string(kEffectVersion));
    EffectContainer parsed;
    if (!readBody(reader, &parsed))
        return invalid(reader.truncated() ? "effect container is truncated" : "effect container holds an unknown value");
    if (!reader.atEnd()) return invalid("effect container has bytes after its end");
    if (std::string reason = inconsistency(parsed); !reason.empty()) return invalid(reason);
    *effect = std::move(parsed);
    return S_OK;
}

bool parameterTypeFromGlsl(std::string_view glslType, ParameterType* type) {
    static constexpr std::pair<std::string_view, ParameterType> kTypes[] = {
        {"float", ParameterType::Float},         {"vec2", ParameterType::Vec2}, {"vec3", ParameterType::Vec3},
        {"vec4", ParameterType::Vec4},           {"mat4", ParameterType::Mat4}, {"sampler2D", ParameterType::Sampler2D},
        {"sampler3D", ParameterType::Sampler3D},
    };
    for (const auto& [name, value] : kTypes) {
        if (name == glslType) {
            *type = value;
            return true;
        }
    }
    return false;
}

bool isSamplerType(ParameterType type) { return type == ParameterType::Sampler2D || type == ParameterType::Sampler3D; }

}  // namespace kxgpu
