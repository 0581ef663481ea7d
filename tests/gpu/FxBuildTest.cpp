// The effect builder as the build runs it: a good source becomes a container that loads, and a
// source that breaks the format or does not compile fails with its reason and writes nothing.
#include "GpuFixture.h"

#include "TestSupport.h"

#include <cstdlib>

namespace gputest {
namespace {

// Runs the builder as a separate process on sources written to the test's folder, then judges it
// by its status, its messages and the output file. The helper writes the source, starts the
// program through the shell and reads back what it sent to standard error. One test loads the
// result through D3DX, and the others feed in faulty sources and look for a telling piece of the
// message. The relative program path means the tests must be started from the folder that holds
// it.
class FxBuild : public GpuTest {
protected:
    // Runs ./fxbuild (it lies beside the tests) and returns its exit status; its messages go to
    // `messages`.
    int run(const std::string& source, const std::filesystem::path& output, std::string* messages) {
        // Both names are fixed, so a further run in the same test overwrites the source and log of
        // the one before.
        const std::filesystem::path sourcePath = m_folder / "effect.fx", log = m_folder / "fxbuild.log";
        kxtest::writeFileBytes(sourcePath, source);
        // The single quotes keep paths with spaces whole in the shell, and 2> sends standard error
        // to the log.
        const std::string command = "./fxbuild '" + sourcePath.string() + "' '" + output.string() + "' 2> '" + log.string() + "'";
        const int status = std::system(command.c_str());
        *messages = kxtest::readFileBytes(log);
        return status;
    }
};

TEST_F(FxBuild, BuildsAContainerThatLoads) {
    // Swaps the undeclared name, 19 characters long, for a valid colour so that brokenFS compiles.
    // The first copy of the source is edited and the second only finds the offset; if the name
    // left the source, replace would throw.
    const std::string valid = std::string(kTestEffectSource).replace(std::string(kTestEffectSource).find("notDeclaredAnywhere"),
                                                                     19, "vec4(1.0)");
    const std::filesystem::path output = m_folder / "built.fxo";
    std::string messages;
    ASSERT_EQ(run(valid, output, &messages), 0) << messages;
    Held<ID3DXEffect> effect;
    ASSERT_EQ(D3DXCreateEffectFromFileW(m_device, FromUtf8(output.string()).c_str(), nullptr, nullptr, 0, nullptr,
                                        effect.out(), nullptr),
              S_OK);
    D3DXHANDLE technique = nullptr;
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &technique), S_OK);
    // "broken" stands first in the source, so it is the first valid technique once its shader
    // compiles.
    EXPECT_STREQ(technique, "broken");  // now valid
}

TEST_F(FxBuild, ShaderErrorsFailTheBuildWithTheirLog) {
    const std::filesystem::path output = m_folder / "broken.fxo";
    std::string messages;
    EXPECT_NE(run(kTestEffectSource, output, &messages), 0);
    EXPECT_NE(messages.find("brokenFS"), std::string::npos) << messages;
    EXPECT_NE(messages.find("notDeclaredAnywhere"), std::string::npos) << messages;
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(FxBuild, FormatErrorsNameTheirLine) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"@parameters\nuniform dvec2 uBad;\n@technique t\npass 0 a b\n", "line 2"},
        {"@vertex v\nvoid main() {}\n@fragment f\nvoid main() {}\n@technique t\npass 1 v f\n", "without gaps"},
        {"@vertex v\nvoid main() {}\n@technique t\npass 0 v missing\n", "no fragment stage 'missing'"},
        {"@shader x\n", "line 1"},
        {"@parameters\nuniform float u;\n@sampler u filter=linear\n@vertex v\nvoid main() {}\n@fragment f\n"
         "void main() {}\n@technique t\npass 0 v f\n",
         "not a texture parameter"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_NE(run(c.source, m_folder / "out.fxo", &messages), 0) << c.source;
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    // One check after the loop is enough, because all the cases name the same output file.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out.fxo"));
}

}  // namespace
}  // namespace gputest
