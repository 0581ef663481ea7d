// Parsing the effect source format (see EffectSource.h) into an effect container.
#include "EffectSource.h"

#include <map>
#include <sstream>
#include <vector>

namespace fxbuild {

namespace {

using kxgpu::EffectContainer;

// Splits at runs of white space, so a blank line gives an empty list. A carriage return counts as
// white space too, so it does not end up in a token.
std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    for (std::string word; stream >> word;) result.push_back(word);
    return result;
}

// Without "//" find returns npos, and substr then keeps the whole line.
std::string withoutComment(const std::string& line) { return line.substr(0, line.find("//")); }

bool isBlank(const std::string& line) { return words(withoutComment(line)).empty(); }

// Works line by line: a line whose first visible character is '@' goes to openSection(), and the
// others go to addLine(), which treats them according to the section last opened. Results are
// written straight into the container, so a failed parse leaves it partly filled. Passes are the
// exception: they wait in m_passLines until the end of the text, when the stages are known. An
// object is meant for one text, since its state is not reset.
class SourceParser {
public:
    explicit SourceParser(EffectContainer* effect) : m_effect(effect) {}

    bool parse(const std::string& text, std::string* error) {
        std::istringstream stream(text);
        std::string line;
        for (unsigned number = 1; std::getline(stream, line); ++number) {
            m_line = number;
            const size_t first = line.find_first_not_of(" \t");
            const bool directive = first != std::string::npos && line[first] == '@';
            if (!(directive ? openSection(words(line.substr(first))) : addLine(line))) {
                *error = "line " + std::to_string(number) + ": " + m_error;
                return false;
            }
        }
        // The messages of finishPasses() get no line prefix here, because the last line read is
        // not where the problem is; a missing stage brings the line of its pass instead.
        if (!finishPasses()) {
            *error = m_error;
            return false;
        }
        return true;
    }

private:
    enum class Section { None, Parameters, Common, Stage, Technique };

    // Returns false so that a check can record its message and leave in one expression, as in
    // "isBlank(line) || fail(...)".
    bool fail(std::string message) {
        m_error = std::move(message);
        return false;
    }

    bool openSection(const std::vector<std::string>& tokens) {
        // There is at least one token, since the line starts with '@' at this point. Comments are
        // not removed from these lines, so words after "//" count as tokens and make the section
        // malformed.
        const std::string& kind = tokens[0];
        if (kind == "@parameters" && tokens.size() == 1) return startText(Section::Parameters, &m_effect->shared.parameters);
        if (kind == "@common" && tokens.size() == 1) return startText(Section::Common, &m_effect->shared.common);
        if (kind == "@sampler") return addSampler(tokens);
        if ((kind == "@vertex" || kind == "@fragment") && tokens.size() == 2) return addStage(kind == "@vertex", tokens[1]);
        if (kind == "@technique" && tokens.size() == 2) return addTechnique(tokens[1]);
        return fail("unknown or malformed section '" + kind + "'");
    }

    bool startText(Section section, kxgpu::GlslText* text) {
        // Text already present shows a repeated section. @parameters also has a flag, which
        // catches a second one even when the first had no lines. A stage passes this test because
        // addStage() hands in a fresh, empty text.
        if (!text->text.empty() || (section == Section::Parameters && m_sawParameters))
            return fail("the section is given twice");
        m_sawParameters = m_sawParameters || section == Section::Parameters;
        m_section = section;
        m_text = text;
        m_text->firstLine = m_line + 1;
        return true;
    }

    bool addSampler(const std::vector<std::string>& tokens) {
        if (tokens.size() < 2) return fail("@sampler needs a parameter name");
        // Only the name is set here; a filter or address that is not given keeps the default of
        // EffectSampler. When a setting is repeated, the last one counts.
        kxgpu::EffectSampler sampler{tokens[1]};
        for (size_t i = 2; i < tokens.size(); ++i) {
            const std::string& setting = tokens[i];
            if (setting == "filter=linear") sampler.filter = kxgpu::SamplerFilter::Linear;
            else if (setting == "filter=point") sampler.filter = kxgpu::SamplerFilter::Point;
            else if (setting == "address=clamp") sampler.address = kxgpu::SamplerAddress::Clamp;
            else if (setting == "address=border") sampler.address = kxgpu::SamplerAddress::Border;
            else if (setting == "address=wrap") sampler.address = kxgpu::SamplerAddress::Wrap;
            else return fail("unknown sampler setting '" + setting + "'");
        }
        m_effect->samplers.push_back(sampler);
        // A sampler is complete on its own line, so only blank lines, comments or another
        // directive may follow it.
        m_section = Section::None;
        return true;
    }

    bool addStage(bool vertex, const std::string& name) {
        m_effect->stages.push_back(
            kxgpu::EffectStage{vertex ? kxgpu::StageKind::Vertex : kxgpu::StageKind::Fragment, name, {}});
        // The address must be taken after push_back, which may move the stages and invalidate an
        // earlier pointer. The old m_text is not used again, because startText() replaces it.
        return startText(Section::Stage, &m_effect->stages.back().glsl);
    }

    bool addTechnique(const std::string& name) {
        m_effect->techniques.push_back(kxgpu::EffectTechnique{name, {}});
        // Grows together with the techniques, so that the same index finds a technique and its
        // pass lines in finishPasses().
        m_passLines.emplace_back();
        m_section = Section::Technique;
        return true;
    }

    bool addLine(const std::string& line) {
        switch (m_section) {
        case Section::None: return isBlank(line) || fail("text outside a section");
        case Section::Technique: return isBlank(line) || addPass(words(withoutComment(line)));
        case Section::Parameters:
            // A parameter line is both recorded as a parameter and, by falling through, kept in
            // the section's text.
            if (!addParameter(line)) return false;
            [[fallthrough]];
        default:
            // Blank and comment lines are kept as well, so the n-th line of the text remains line
            // firstLine + n - 1 of the file.
            m_text->text += line + "\n";
            return true;
        }
    }

    bool addParameter(const std::string& line) {
        const std::vector<std::string> tokens = words(withoutComment(line));
        // Other lines are no error here: they declare no parameter and simply stay in the text.
        if (tokens.empty() || tokens[0] != "uniform") return true;
        // The semicolon must be attached to the name: "uniform vec3 eye;" has three tokens, while
        // "uniform vec3 eye ;" has four and is refused. The length test refuses a lone ";" as the
        // name.
        if (tokens.size() != 3 || tokens[2].size() < 2 || tokens[2].back() != ';')
            return fail("write a parameter as 'uniform TYPE NAME;'");
        kxgpu::EffectParameter parameter{tokens[2].substr(0, tokens[2].size() - 1)};
        if (!kxgpu::parameterTypeFromGlsl(tokens[1], &parameter.type))
            return fail("parameter type '" + tokens[1] + "' is not float, vec2, vec3, vec4, mat4, sampler2D or sampler3D");
        m_effect->parameters.push_back(parameter);
        return true;
    }

    bool addPass(const std::vector<std::string>& tokens) {
        if (tokens.size() != 4 || tokens[0] != "pass") return fail("write a pass as 'pass INDEX VERTEX FRAGMENT'");
        unsigned index = 0;
        try {
            size_t used = 0;
            index = static_cast<unsigned>(std::stoul(tokens[1], &used));
            // stoul stops quietly at the first character that is no digit; comparing the count
            // catches this: "1x" uses 1 of 2 characters. The throw joins stoul's own exceptions in
            // the handler below.
            if (used != tokens[1].size()) throw std::invalid_argument("index");
        } catch (const std::exception&) {
            return fail("pass index '" + tokens[1] + "' is not a number");
        }
        // The map creates an empty entry for a new index, and an empty vertex name marks it as
        // unused, since tokens are not empty.
        PassLine& pass = m_passLines.back()[index];
        if (!pass.vertex.empty()) return fail("pass " + tokens[1] + " is given twice");
        // The line is stored because names are resolved only after the whole text is read, when
        // m_line has moved on.
        pass = PassLine{tokens[2], tokens[3], m_line};
        return true;
    }

    // Passes name their stages, which may be defined anywhere in the file.
    bool finishPasses() {
        for (size_t t = 0; t < m_effect->techniques.size(); ++t) {
            kxgpu::EffectTechnique& technique = m_effect->techniques[t];
            unsigned expected = 0;
            // The map runs in ascending index order, so passes may be written in any order. With
            // passes 0 and 2, index 2 meets an expected 1 and the gap is reported.
            for (const auto& [index, pass] : m_passLines[t]) {
                if (index != expected++)
                    return fail("technique " + technique.name + ": passes must be numbered 0, 1, 2 ... without gaps");
                kxgpu::EffectPass stages;
                if (!findStage(pass.vertex, kxgpu::StageKind::Vertex, pass.line, &stages.vertexStage) ||
                    !findStage(pass.fragment, kxgpu::StageKind::Fragment, pass.line, &stages.fragmentStage))
                    return false;
                technique.passes.push_back(stages);
            }
        }
        return true;
    }

    // Name and kind must both match, so a vertex and a fragment stage with the same name are told
    // apart here. The result is the position in the container's stages, which follow the order of
    // the file.
    bool findStage(const std::string& name, kxgpu::StageKind kind, unsigned line, std::uint32_t* index) {
        for (size_t i = 0; i < m_effect->stages.size(); ++i) {
            if (m_effect->stages[i].name == name && m_effect->stages[i].kind == kind) {
                *index = static_cast<std::uint32_t>(i);
                return true;
            }
        }
        const char* kindName = kind == kxgpu::StageKind::Vertex ? "vertex" : "fragment";
        return fail("line " + std::to_string(line) + ": no " + kindName + " stage '" + name + "'");
    }

    struct PassLine {
        std::string vertex, fragment;
        unsigned line = 0;
    };

    EffectContainer* m_effect;
    Section m_section = Section::None;
    kxgpu::GlslText* m_text = nullptr;
    bool m_sawParameters = false;
    unsigned m_line = 0;
    std::vector<std::map<unsigned, PassLine>> m_passLines;  // per technique, by pass index
    std::string m_error;
};

}  // namespace

// Parses into a local container, so a syntax error leaves *effect untouched. The result then
// passes through the serialised form, and *effect is filled from that by parseEffect().
bool parseEffectSource(const std::string& text, kxgpu::EffectContainer* effect, std::string* error) {
    EffectContainer parsed;
    if (!SourceParser(&parsed).parse(text, error)) return false;
    // The container's own checks: unique names, samplers of texture parameters, a technique.
    if (FAILED(kxgpu::parseEffect(kxgpu::serializeEffect(parsed), effect, error))) return false;
    return true;
}

}  // namespace fxbuild
