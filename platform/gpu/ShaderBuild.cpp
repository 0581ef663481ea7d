// Stage wrapping, compiling and linking (see ShaderBuild.h).
#include "gpu/ShaderBuild.h"

#include <cstdint>
#include <vector>

namespace kxgpu {

namespace {

std::string lineDirective(unsigned line) { return "#line " + std::to_string(line) + "\n"; }

// Direct3D's clip space is y up with depth 0..1 and meant for a top-down image. Render targets
// are stored bottom row first by GL, so their rows are flipped (kxClip.x = -1); without
// glClipControl depth is remapped to GL's -1..1 (kxClip.y = 1).
constexpr const char* kVertexEpilogue = R"(
uniform vec2 kxClip;
void main() {
    kxStageMain();
    gl_Position.y *= kxClip.x;
    if (kxClip.y > 0.5) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

constexpr const char* kFragmentEpilogue = R"(
void main() { kxStageMain(); }
)";

// The comparison codes are D3DCMP_NEVER (1) to D3DCMP_ALWAYS (8).
constexpr const char* kAlphaTestedFragmentEpilogue = R"(
uniform int kxAlphaFunc;
uniform float kxAlphaRef;
bool kxAlphaPasses(float a) {
    if (kxAlphaFunc == 1) return false;
    if (kxAlphaFunc == 2) return a < kxAlphaRef;
    if (kxAlphaFunc == 3) return a == kxAlphaRef;
    if (kxAlphaFunc == 4) return a <= kxAlphaRef;
    if (kxAlphaFunc == 5) return a > kxAlphaRef;
    if (kxAlphaFunc == 6) return a != kxAlphaRef;
    if (kxAlphaFunc == 7) return a >= kxAlphaRef;
    return true;
}
void main() {
    kxStageMain();
    if (!kxAlphaPasses(outColour.a)) discard;
}
)";

// Serves both object kinds, since GL has separate queries for shaders and programs. An object
// without a log gives an empty string.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    // The buffer is zeroed and one byte longer than GL asks for, so the text ends in a NUL even if
    // the driver writes nothing, and the conversion to a string below stops inside the buffer.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

}  // namespace

// The order is fixed: the version line must come before everything else, the shared declarations
// before the body that uses them, and the epilogue last because it calls the body's renamed main.
// alphaTest has no effect on a vertex stage.
std::string composeStage(StageKind kind, const SharedGlsl& shared, const GlslText& body, bool alphaTest) {
    std::string source = "#version 330 core\n";
    // The newline added after each piece keeps the directive that follows at the start of its own
    // line, even when the piece does not end in one.
    source += lineDirective(shared.parameters.firstLine) + shared.parameters.text + "\n";
    source += lineDirective(shared.common.firstLine) + shared.common.text + "\n";
    // The body keeps its own main() in its text, but the preprocessor turns it into kxStageMain().
    // The macro has to be undefined again before the epilogue, or the layer's main() would be
    // renamed too and the stage would have no entry point.
    source += "#define main kxStageMain\n";
    source += lineDirective(body.firstLine) + body.text + "\n";
    source += "#undef main\n";
    if (kind == StageKind::Vertex) source += kVertexEpilogue;
    else source += alphaTest ? kAlphaTestedFragmentEpilogue : kFragmentEpilogue;
    return source;
}

// The driver gets the text with its length, and never one holding a NUL: drivers end the text
// there in some places and not in others.
bool compileStage(StageKind kind, const std::string& source, GLuint* shader, std::string* log) {
    // The upper limit is there because the length is handed to GL as a signed 32-bit GLint.
    if (source.find('\0') != std::string::npos || source.size() > static_cast<size_t>(INT32_MAX)) {
        if (log) *log += "the stage's source is no text a driver can take (a NUL byte, or too long)\n";
        return false;
    }
    const GLuint id = glCreateShader(kind == StageKind::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(id, 1, &text, &length);
    glCompileShader(id);
    GLint compiled = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &compiled);
    // The output handle is written on success alone. On failure the shader object is deleted after
    // its log has been read, as the log goes away with it.
    if (compiled != GL_TRUE) {
        if (log) *log += infoLog(id, false);
        glDeleteShader(id);
        return false;
    }
    *shader = id;
    return true;
}

bool linkProgram(const SharedGlsl& shared, const GlslText& vertex, const GlslText& fragment, bool alphaTest,
                 LinkedProgram* program, std::string* log) {
    GLuint vertexShader = 0, fragmentShader = 0;
    // Messages are appended to the log, so text the caller already put there stays. A null log
    // just drops them.
    if (!compileStage(StageKind::Vertex, composeStage(StageKind::Vertex, shared, vertex, alphaTest), &vertexShader,
                      log))
        return false;
    if (!compileStage(StageKind::Fragment, composeStage(StageKind::Fragment, shared, fragment, alphaTest),
                      &fragmentShader, log)) {
        glDeleteShader(vertexShader);
        return false;
    }
    // linkShaders detaches both shaders whether or not the link succeeds, so the two deletions
    // below free them at once and a single cleanup path serves both results.
    const bool linked = linkShaders(vertexShader, fragmentShader, program, log);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return linked;
}

bool linkShaders(GLuint vertexShader, GLuint fragmentShader, LinkedProgram* program, std::string* log) {
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader);
    glAttachShader(id, fragmentShader);
    // The binding takes effect at the next link, so it has to come before glLinkProgram. It ties
    // the output named outColour to colour buffer 0.
    glBindFragDataLocation(id, 0, "outColour");
    glLinkProgram(id);
    // The linked program keeps its own executable and no longer needs the shader objects.
    // Detaching them lets their owner delete them or link them into another program.
    glDetachShader(id, vertexShader);
    glDetachShader(id, fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        if (log) *log += infoLog(id, true);
        glDeleteProgram(id);
        return false;
    }
    program->id = id;
    // GL returns -1 for a uniform the program does not use, as with the two alpha uniforms in the
    // plain variant. Setting a uniform at location -1 is silently ignored.
    program->clipUniform = glGetUniformLocation(id, "kxClip");
    program->alphaFuncUniform = glGetUniformLocation(id, "kxAlphaFunc");
    program->alphaRefUniform = glGetUniformLocation(id, "kxAlphaRef");
    return true;
}

// Resetting the struct puts the id back to 0, which makes a second call harmless and marks the
// slot as not built.
void deleteProgram(LinkedProgram* program) {
    if (program->id != 0) glDeleteProgram(program->id);
    *program = LinkedProgram{};
}

}  // namespace kxgpu
