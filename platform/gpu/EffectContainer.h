// The effect container (".fxo"): what tools/fxbuild writes from an effect source and
// D3DXCreateEffectFromFileW reads. It holds the GLSL shared by all stages, the parameter table,
// the sampler settings, every named stage and the techniques with their passes.
//
// Layout, little-endian: magic "KXFX", version (u32), then the sections in the order of
// EffectContainer's fields. A string is a u32 byte count and its bytes; a list a u32 count and
// its entries. Nothing may follow the last technique.
#pragma once

#include "gpu/Result.h"
#include "gpu/ShaderBuild.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxgpu {

constexpr std::uint32_t kEffectMagic = 0x5846584Bu;  // "KXFX" in file order
constexpr std::uint32_t kEffectVersion = 1;

enum class ParameterType : std::uint8_t { Float, Vec2, Vec3, Vec4, Mat4, Sampler2D, Sampler3D };
enum class SamplerFilter : std::uint8_t { Point, Linear };
enum class SamplerAddress : std::uint8_t { Wrap, Clamp, Border };

struct EffectParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
};

// The sampling of one texture parameter; one without an entry samples as Direct3D's default
// does (point, wrap).
struct EffectSampler {
    std::string name;
    SamplerFilter filter = SamplerFilter::Point;
    SamplerAddress address = SamplerAddress::Wrap;
};

struct EffectStage {
    StageKind kind = StageKind::Vertex;
    std::string name;
    GlslText glsl;
};

struct EffectPass {
    std::uint32_t vertexStage = 0;    // index into stages
    std::uint32_t fragmentStage = 0;  // index into stages
};

struct EffectTechnique {
    std::string name;
    std::vector<EffectPass> passes;  // pass i at index i
};

struct EffectContainer {
    SharedGlsl shared;
    std::vector<EffectParameter> parameters;
    std::vector<EffectSampler> samplers;
    std::vector<EffectStage> stages;
    std::vector<EffectTechnique> techniques;
};

std::string serializeEffect(const EffectContainer& effect);

// D3DXERR_INVALIDDATA, with the reason in *error, for bytes that are not a complete container of
// this version or that contradict themselves (a pass naming a missing stage or one of the wrong
// kind, a sampler of a parameter that is not a texture, a name given twice, GLSL holding a NUL).
// No list count can make it allocate more than a few times the bytes given.
HRESULT parseEffect(std::string_view bytes, EffectContainer* effect, std::string* error);

// The parameter type of a GLSL uniform type name (float, vec2, vec3, vec4, mat4, sampler2D,
// sampler3D); false for any other.
bool parameterTypeFromGlsl(std::string_view glslType, ParameterType* type);
bool isSamplerType(ParameterType type);

}  // namespace kxgpu
