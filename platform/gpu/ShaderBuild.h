// Turns the GLSL of one effect pass (or of the layer's own sprite) into a GL program. Every stage
// is wrapped by the layer: its main() runs inside the layer's own, which brings the vertex output
// into GL's conventions (rows flipped in render targets, depth 0..1 remapped where glClipControl
// is missing) and, in the alpha-tested variant, rejects fragments as the alpha-test states say.
// Used at run time by effects and the sprite, and at build time by tools/fxbuild.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace kxgpu {

// One piece of GLSL and the line of its source file it starts on (for the driver's log).
struct GlslText {
    std::string text;
    unsigned firstLine = 1;
};

// What every stage of an effect shares: its parameter declarations and helpers.
struct SharedGlsl {
    GlslText parameters;
    GlslText common;
};

struct LinkedProgram {
    GLuint id = 0;
    GLint clipUniform = -1;       // vec2: (row direction, depth remap)
    GLint alphaFuncUniform = -1;  // int: D3DCMP_* of the alpha test
    GLint alphaRefUniform = -1;   // float: reference alpha, 0..1
};

enum class StageKind { Vertex, Fragment };

// The complete source the driver sees for one stage.
std::string composeStage(StageKind kind, const SharedGlsl& shared, const GlslText& body, bool alphaTest);

// Compiles one stage on the current context; false with the driver's log on failure. A source
// holding a NUL byte never reaches the driver.
bool compileStage(StageKind kind, const std::string& source, GLuint* shader, std::string* log);

// Links two compiled stages (which stay the caller's). False with the log on failure.
bool linkShaders(GLuint vertexShader, GLuint fragmentShader, LinkedProgram* program, std::string* log);

// Compiles and links a vertex and a fragment stage. False with the logs on failure, and nothing
// is left behind.
bool linkProgram(const SharedGlsl& shared, const GlslText& vertex, const GlslText& fragment, bool alphaTest,
                 LinkedProgram* program, std::string* log);

void deleteProgram(LinkedProgram* program);

}  // namespace kxgpu
