// fxbuild SOURCE.fx OUTPUT.fxo: builds an effect container from its source at build time.
// Every stage is compiled and every pass linked on a headless GL context first, so a shader
// that the driver rejects fails the build with its GLSL log. The output is written beside its
// final name and renamed into place only when complete.
#include "EffectSource.h"

#include "gpu/HeadlessDevice.h"
#include "gpu/ShaderBuild.h"
#include "os/ReplaceFile.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

bool readText(const std::string& path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Every pass must link: a technique that cannot link here is a mistake in the source.
bool validate(const kxgpu::EffectContainer& effect, std::string* log) {
    bool valid = true;
    for (const kxgpu::EffectStage& stage : effect.stages) {
        GLuint shader = 0;
        std::string stageLog;
        const std::string source = kxgpu::composeStage(stage.kind, effect.shared, stage.glsl, false);
        if (kxgpu::compileStage(stage.kind, source, &shader, &stageLog)) {
            glDeleteShader(shader);
        } else {
            *log += "stage " + stage.name + ":\n" + stageLog;
            valid = false;
        }
    }
    if (!valid) return false;
    for (const kxgpu::EffectTechnique& technique : effect.techniques) {
        for (size_t i = 0; i < technique.passes.size(); ++i) {
            const kxgpu::EffectPass& pass = technique.passes[i];
            kxgpu::LinkedProgram program;
            std::string linkLog;
            if (kxgpu::linkProgram(effect.shared, effect.stages[pass.vertexStage].glsl,
                                   effect.stages[pass.fragmentStage].glsl, false, &program, &linkLog)) {
                kxgpu::deleteProgram(&program);
            } else {
                *log += "technique " + technique.name + " pass " + std::to_string(i) + ":\n" + linkLog;
                valid = false;
            }
        }
    }
    return valid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fxbuild SOURCE.fx OUTPUT.fxo\n";
        return 2;
    }
    const std::string sourcePath = argv[1], outputPath = argv[2];
    std::string text, error;
    if (!readText(sourcePath, &text)) {
        std::cerr << sourcePath << ": cannot be read\n";
        return 1;
    }
    kxgpu::EffectContainer effect;
    if (!fxbuild::parseEffectSource(text, &effect, &error)) {
        std::cerr << sourcePath << ": " << error << "\n";
        return 1;
    }
    std::unique_ptr<kxgpu::HeadlessContext> context = kxgpu::HeadlessContext::create(&error);
    if (!context) {
        std::cerr << "fxbuild: no GL context to check the shaders on: " << error << "\n";
        return 1;
    }
    std::string log;
    if (!validate(effect, &log)) {
        std::cerr << sourcePath << ": the shaders do not build:\n" << log;
        return 1;
    }
    std::string writeError;
    if (!ReplaceFile(outputPath, kxgpu::serializeEffect(effect), &writeError)) {
        std::cerr << outputPath << ": " << writeError << "\n";
        return 1;
    }
    return 0;
}
