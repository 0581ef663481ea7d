// Effects: loading the container (and refusing what is not one, or what would take more memory
// than its bytes can fill), technique selection, parameters by name and when they take effect,
// and the states that Begin saves and End restores.
#include "GpuFixture.h"

#include "EffectFiles.h"
#include "TestSupport.h"
#include "gpu/EffectContainer.h"

#include <cstdlib>
#include <functional>

#include <fstream>

namespace gputest {
namespace {

class Effects : public GpuTest {
protected:
    // Loads an effect and, if asked, its messages. The log is filled whatever the result, since a
    // load can succeed and still report a stage that did not compile; without messages the
    // caller's string stays as it was.
    HRESULT load(const std::filesystem::path& path, Held<ID3DXEffect>* effect, std::string* log = nullptr) {
        Held<ID3DXBuffer> errors;
        const HRESULT result = D3DXCreateEffectFromFileW(m_device, FromUtf8(path.string()).c_str(), nullptr, nullptr, 0,
                                                         nullptr, effect->out(), errors.out());
        if (log && errors.get()) *log = static_cast<const char*>(errors->GetBufferPointer());
        return result;
    }

    void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The colour pass 0 leaves in a 1 x 1 float target, red channel.
    float colourPassResult(ID3DXEffect* effect, const std::function<void()>& insidePass = [] {}) {
        Target target;
        makeTarget(&target, 1, 1, D3DFMT_A32B32G32R32F);
        target.renderToSurface->BeginScene(target.surface.get(), nullptr);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        inPass(effect, 0, [&] {
            // Runs with the pass already begun and the quad not yet drawn, so a parameter set here
            // shows in the result just if it reaches the open pass.
            insidePass();
            drawQuad(-1, -1, 1, 1);
        });
        target.renderToSurface->EndScene(0);
        return readFloats(target.surface.get())[0];
    }
};

TEST_F(Effects, FirstValidTechniqueSkipsOneThatDoesNotCompile) {
    Held<ID3DXEffect> effect;
    std::string log;
    // A stage that fails to compile does not fail the load: it makes its technique invalid, and
    // the log names the function.
    ASSERT_EQ(load(writeEffect(kTestEffectSource), &effect, &log), S_OK);
    EXPECT_NE(log.find("brokenFS"), std::string::npos) << log;

    D3DXHANDLE technique = nullptr;
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &technique), S_OK);
    // The handle can be read as the technique's name, which is why plain names serve as handles in
    // the calls below.
    EXPECT_STREQ(technique, "main");
    // The search goes on after the technique given. Nothing valid follows "main", so it fails and
    // sets the handle to null instead of leaving the old one.
    EXPECT_EQ(effect->FindNextValidTechnique(technique, &technique), E_FAIL);
    EXPECT_EQ(technique, nullptr);
    // A technique that exists but did not compile is refused with the same code as one that is not
    // there.
    EXPECT_EQ(effect->SetTechnique("broken"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("absent"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("main"), S_OK);
    EXPECT_STREQ(effect->GetCurrentTechnique(), "main");
}

TEST_F(Effects, AnEffectWithoutAValidTechniqueLoadsButFindsNone) {
    // Keeps the source up to the point where the valid technique starts. If that marker were
    // renamed, find would give npos, the whole source would stay and the E_FAIL below would no
    // longer come.
    const std::string onlyBroken = std::string(kTestEffectSource).substr(0, std::string(kTestEffectSource).find("@technique main"));
    Held<ID3DXEffect> effect;
    ASSERT_EQ(load(writeEffect(onlyBroken), &effect), S_OK);
    // Starts as something other than null, so the null check below proves that the call wrote it.
    D3DXHANDLE technique = "unset";
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &technique), E_FAIL);
    EXPECT_EQ(technique, nullptr);
}

TEST_F(Effects, ParametersSetByNameReachTheNextPassOrCommit) {
    Held<ID3DXEffect> effect;
    loadTestEffect(&effect);
    const D3DXVECTOR4 colour(0.5f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(effect->SetVector("uColour", &colour), S_OK);
    ASSERT_EQ(effect->SetFloat("uScale", 3.0f), S_OK);
    // Pass 0 gives uColour times uScale: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(colourPassResult(effect.get()), 1.5f);

    // Set inside the pass: not seen until CommitChanges.
    EXPECT_FLOAT_EQ(colourPassResult(effect.get(), [&] { effect->SetFloat("uScale", 5.0f); }), 1.5f);
    // The 5 set in the previous draw was kept and applies when this pass begins, so without the
    // commit the result would be 0.5 * 5 = 2.5. With it the new 4 counts: 0.5 * 4 = 2.
    EXPECT_FLOAT_EQ(colourPassResult(effect.get(), [&] {
                        effect->SetFloat("uScale", 4.0f);
                        effect->CommitChanges();
                    }),
                    2.0f);
}

TEST_F(Effects, UnknownNamesAndMismatchedTypesAreInvalidCalls) {
    Held<ID3DXEffect> effect;
    loadTestEffect(&effect);
    const D3DXVECTOR4 vector(1, 2, 3, 4);
    const D3DXMATRIX matrix = identity();
    Held<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 2, 2, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, volume.out()), S_OK);
    EXPECT_EQ(effect->SetFloat("uNoSuchName", 1.0f), D3DERR_INVALIDCALL);
    // A setter must match the declared type: uScale is a float and uColour a vector, and neither
    // is converted.
    EXPECT_EQ(effect->SetVector("uScale", &vector), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetMatrix("uColour", &matrix), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("tInput", volume.get()), D3DERR_INVALIDCALL);  // a 2-D sampler
    // The type is checked even when the texture is null: clearing works for a sampler, as for
    // tVolume below, but not for a float.
    EXPECT_EQ(effect->SetTexture("uScale", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("tVolume", volume.get()), S_OK);
    EXPECT_EQ(effect->SetTexture("tVolume", nullptr), S_OK);
}

// End undoes what the passes did (their texture stages) but keeps the render states the caller
// set in between: a render leaves its depth and blend states behind.
TEST_F(Effects, EndRestoresWhatItsPassesChangedAndKeepsTheCallersStates) {
    Held<ID3DXEffect> effect;
    loadTestEffect(&effect);
    Held<IDirect3DTexture9> before, texture;
    ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, before.out()), S_OK);
    ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out()), S_OK);
    // The caller's own texture on stage 0. Pass 3 puts tInput there, so End has something to put
    // back.
    m_device->SetTexture(0, before.get());
    ASSERT_EQ(effect->SetTexture("tInput", texture.get()), S_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 5u);
    ASSERT_EQ(effect->BeginPass(3), S_OK);
    // Set while a pass is open, yet by the caller and not by the effect, so it must outlast End.
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    Held<IDirect3DBaseTexture9> bound;
    m_device->GetTexture(0, bound.out());  // tInput, the first texture parameter
    EXPECT_EQ(bound.get(), texture.get());
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL);  // a pass is open
    effect->EndPass();
    ASSERT_EQ(effect->End(), S_OK);
    DWORD zFunc = 0;
    m_device->GetRenderState(D3DRS_ZFUNC, &zFunc);
    EXPECT_EQ(zFunc, DWORD{D3DCMP_GREATER});
    // The same holder takes the stage's texture again, now after End, when it must be the
    // caller's.
    m_device->GetTexture(0, bound.out());
    EXPECT_EQ(bound.get(), before.get());
    // End has closed the effect, so a second End and a BeginPass without a new Begin are both
    // refused.
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
    // GetTexture adds a reference, which this gives back before the stage and the parameter are
    // cleared.
    bound.reset();
    m_device->SetTexture(0, nullptr);
    effect->SetTexture("tInput", nullptr);
}

TEST_F(Effects, MissingTruncatedAndForeignFilesFailCleanly) {
    Held<ID3DXEffect> effect;
    // Two kinds of failure are kept apart: what cannot be read as a file, such as a missing path
    // or a folder, is not available, while a file that reads but holds no whole container is
    // invalid data.
    EXPECT_EQ(load(m_folder / "absent.fxo", &effect), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(effect.get(), nullptr);

    const std::string bytes = kxtest::readFileBytes(writeEffect(kTestEffectSource));
    writeBytes(m_folder / "truncated.fxo", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(load(m_folder / "truncated.fxo", &effect), D3DXERR_INVALIDDATA);
    writeBytes(m_folder / "foreign.fxo", "\x89PNG\r\n\x1a\n and then some more bytes");
    EXPECT_EQ(load(m_folder / "foreign.fxo", &effect), D3DXERR_INVALIDDATA);
    writeBytes(m_folder / "empty.fxo", "");
    EXPECT_EQ(load(m_folder / "empty.fxo", &effect), D3DXERR_INVALIDDATA);
    EXPECT_EQ(load(m_folder, &effect), D3DERR_NOTAVAILABLE);  // a folder
    EXPECT_EQ(effect.get(), nullptr);
}

// 0x03FFFFCC stages would take over 5 GB as entries; the bytes after the count hold at most
// 5.2 million of them. The file is refused where only a fraction of that memory can be had.
TEST_F(Effects, AStageCountThatAsksForGigabytesIsRefused) {
    const std::filesystem::path path = m_folder / "stage-count.fxo";
    kxtest::writeFileBytes(path, kxtest::effectWithStageCount(kxtest::kJustUnderTheEffectFileCap, 0x03FFFFCC));
    auto refused = [&] {
        Held<ID3DXEffect> effect;
        return load(path, &effect) == D3DXERR_INVALIDDATA && effect.get() == nullptr;
    };
    // The address space cannot be limited under AddressSanitizer, so there the refusal is checked
    // in this process, without a bound on memory.
    if (kxtest::kAddressSanitizer) {
        EXPECT_TRUE(refused());
        return;
    }
    // EXPECT_EXIT runs this in a child process, so the limit of 1 GiB ends with it. The child
    // exits with 0 only if the limit was set and the load refused; a limit that could not be set
    // fails the test instead of passing it unproven.
    EXPECT_EXIT(std::_Exit(kxtest::limitAddressSpace(size_t{1} << 30) && refused() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

// Five million stages fit in the file's bytes but take about 400 MB as entries: where that
// cannot be had, the load fails with E_OUTOFMEMORY for the caller to report.
TEST_F(Effects, MemoryThatCannotBeHadIsOutOfMemory) {
    if (kxtest::kAddressSanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    const std::filesystem::path path = m_folder / "many-stages.fxo";
    kxtest::writeFileBytes(path, kxtest::effectWithStageCount(kxtest::kJustUnderTheEffectFileCap, 5'000'000));
    // The limit of 256 MiB is below the 400 MB or so the entries need. As 5,000,000 stages do fit
    // in the file's bytes, the count itself is accepted and it is the allocation that fails,
    // unlike in the test above.
    EXPECT_EXIT(
        {
            Held<ID3DXEffect> effect;
            const bool limited = kxtest::limitAddressSpace(size_t{256} << 20);
            std::_Exit(limited && load(path, &effect) == E_OUTOFMEMORY && effect.get() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Shader text holding a NUL is refused by the container and, from any other source, by the
// stage compiler, so it never reaches the driver.
TEST_F(Effects, GlslHoldingANulNeverReachesTheDriver) {
    const std::string bytes = kxtest::readFileBytes(writeEffect(kTestEffectSource));
    kxgpu::EffectContainer container;
    ASSERT_EQ(kxgpu::parseEffect(bytes, &container, nullptr), S_OK);
    // Puts a single NUL in the middle of the text. The container is written with it, so the
    // refusal has to come from the reading side.
    container.stages[0].glsl.text.insert(container.stages[0].glsl.text.size() / 2, 1, '\0');
    writeBytes(m_folder / "nul.fxo", kxgpu::serializeEffect(container));
    Held<ID3DXEffect> effect;
    EXPECT_EQ(load(m_folder / "nul.fxo", &effect), D3DXERR_INVALIDDATA);

    GLuint shader = 0;
    std::string log;
    // The length is given because a string built from the bare literal would end before the NUL,
    // leaving a plain "void main() {}" and nothing to refuse.
    EXPECT_FALSE(kxgpu::compileStage(kxgpu::StageKind::Fragment, std::string("void main() {}\0 }", 18), &shader, &log));
    EXPECT_EQ(shader, 0u);
    EXPECT_NE(log.find("NUL"), std::string::npos) << log;
}

// Every cut of a valid container is refused; so are a later version and stray bytes at the end.
TEST(EffectContainer, RefusesEveryTruncationAndOtherVersions) {
    kxgpu::EffectContainer container;
    container.parameters = {{"uScale", kxgpu::ParameterType::Float}, {"tInput", kxgpu::ParameterType::Sampler2D}};
    container.samplers = {{"tInput", kxgpu::SamplerFilter::Linear, kxgpu::SamplerAddress::Border}};
    container.stages = {{kxgpu::StageKind::Vertex, "vs", {"void main() {}", 3}},
                        {kxgpu::StageKind::Fragment, "fs", {"void main() {}", 9}}};
    container.techniques = {{"t", {{0, 1}}}};
    const std::string bytes = kxgpu::serializeEffect(container);
    kxgpu::EffectContainer parsed;
    std::string error;
    // The uncut container must read first, or the refusals below would prove nothing about the
    // cuts.
    ASSERT_EQ(kxgpu::parseEffect(bytes, &parsed, &error), S_OK) << error;
    EXPECT_EQ(parsed.samplers[0].address, kxgpu::SamplerAddress::Border);
    EXPECT_EQ(parsed.stages[1].glsl.firstLine, 9u);
    // Runs from the empty input up to one byte short of the whole.
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(kxgpu::parseEffect(std::string_view(bytes).substr(0, length), &parsed, &error), D3DXERR_INVALIDDATA)
            << length;
    }
    EXPECT_EQ(kxgpu::parseEffect(bytes + "x", &parsed, &error), D3DXERR_INVALIDDATA);
    std::string later = bytes;
    // Byte 4 belongs to the version; the error text checked below shows that this, and not some
    // other damage, is why it was refused.
    later[4] = 2;
    EXPECT_EQ(kxgpu::parseEffect(later, &parsed, &error), D3DXERR_INVALIDDATA);
    EXPECT_NE(error.find("version"), std::string::npos);
}

TEST(EffectContainer, RefusesContainersThatContradictThemselves) {
    // Two stages and one technique, whose pass gives the vertex stage's index and then the
    // fragment stage's. Each copy below gets one contradiction.
    auto base = [] {
        kxgpu::EffectContainer c;
        c.parameters = {{"uScale", kxgpu::ParameterType::Float}};
        c.stages = {{kxgpu::StageKind::Vertex, "vs", {}}, {kxgpu::StageKind::Fragment, "fs", {}}};
        c.techniques = {{"t", {{0, 1}}}};
        return c;
    };
    std::vector<kxgpu::EffectContainer> broken(5, base());
    broken[0].techniques[0].passes[0] = {1, 0};                           // stages of the wrong kind
    broken[1].techniques[0].passes[0] = {0, 7};                           // a missing stage
    broken[2].samplers = {{"uScale"}};                                    // a sampler of a float
    broken[3].parameters.push_back({"uScale", kxgpu::ParameterType::Vec4});  // a name twice
    broken[4].techniques.clear();
    for (size_t i = 0; i < broken.size(); ++i) {
        kxgpu::EffectContainer parsed;
        // serializeEffect writes these containers out as they are; the checks are made when the
        // bytes are read.
        EXPECT_EQ(kxgpu::parseEffect(kxgpu::serializeEffect(broken[i]), &parsed, nullptr), D3DXERR_INVALIDDATA) << i;
    }
}

TEST(EffectContainer, RefusesGlslHoldingANul) {
    kxgpu::EffectContainer base;
    base.stages = {{kxgpu::StageKind::Vertex, "vs", {"void main() {}"}}, {kxgpu::StageKind::Fragment, "fs", {}}};
    base.techniques = {{"t", {{0, 1}}}};
    // The explicit length of 3 keeps the NUL and the y after it. The text then goes into each
    // place that holds GLSL: the two shared texts and a stage.
    const std::string nul("x\0y", 3);
    std::vector<kxgpu::EffectContainer> broken(3, base);
    broken[0].shared.parameters.text = nul;
    broken[1].shared.common.text = nul;
    broken[2].stages[0].glsl.text += nul;
    for (size_t i = 0; i < broken.size(); ++i) {
        kxgpu::EffectContainer parsed;
        std::string error;
        EXPECT_EQ(kxgpu::parseEffect(kxgpu::serializeEffect(broken[i]), &parsed, &error), D3DXERR_INVALIDDATA) << i;
        EXPECT_NE(error.find("NUL"), std::string::npos) << error;
    }
    kxgpu::EffectContainer parsed;
    // The same container without a NUL reads, so the refusals above come from the NUL alone.
    EXPECT_EQ(kxgpu::parseEffect(kxgpu::serializeEffect(base), &parsed, nullptr), S_OK);
}

}  // namespace
}  // namespace gputest
