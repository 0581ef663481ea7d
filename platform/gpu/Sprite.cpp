// ID3DXSprite: textured rectangles in target pixels (x right, y down) through a 2-D transform,
// drawn at once by each Draw with the layer's own small program.
#include "gpu/Buffers.h"
#include "gpu/D3DX.h"
#include "gpu/GlDevice.h"
#include "gpu/RefCounted.h"
#include "gpu/ShaderBuild.h"
#include "gpu/Texture.h"

#include <array>
#include <cstring>

namespace kxgpu {

namespace {

// The flags describe SpriteVertex in memory order: three position floats, three normal floats and
// one pair of texture coordinates. Change both together.
constexpr DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112

struct SpriteVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};
// Eight floats of 4 bytes make 32. The stride given to SetStreamSource and the layout implied by
// the FVF both count on there being no padding.
static_assert(sizeof(SpriteVertex) == 32);

// composeStage puts these declarations in front of both stages, so each body can use the uniforms
// without declaring them.
const SharedGlsl kSpriteShared{
    {"uniform mat4 kxSpriteTransform;\n"
     "uniform vec4 kxSpriteViewport;\n"  // x, y, width, height of the viewport in pixels
     "uniform vec4 kxSpriteColour;\n"
     "uniform sampler2D kxSpriteTexture;\n",
     1},
    {"", 1}};

// Pixels run down from the viewport's top; clip space runs up.
const GlslText kSpriteVertex{R"(
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec2 inTexCoord;
out vec2 vTexCoord;
void main() {
    vec4 p = kxSpriteTransform * vec4(inPosition, 1.0);
    vec2 pixel = p.xy / p.w - kxSpriteViewport.xy;
    gl_Position = vec4(pixel.x / kxSpriteViewport.z * 2.0 - 1.0, 1.0 - pixel.y / kxSpriteViewport.w * 2.0, 0.0, 1.0);
    vTexCoord = inTexCoord;
}
)", 1};

// The output must be called outColour: linkShaders binds that name, and the alpha-tested epilogue
// reads its alpha.
const GlslText kSpriteFragment{R"(
in vec2 vTexCoord;
out vec4 outColour;
void main() { outColour = texture(kxSpriteTexture, vTexCoord) * kxSpriteColour; }
)", 1};

constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Draw is accepted between Begin and End only. It fills the one quad, installs the sprite as the
// device's draw program and issues the draw. prepareDraw then picks the plain or alpha-tested
// program and uploads the transform, viewport and colour as they stand at that moment, so a
// SetTransform between two draws affects the second alone.
class Sprite final : public RefCounted<ID3DXSprite>, public DrawProgram {
public:
    static HRESULT create(GlDevice* device, ID3DXSprite** out) {
        IDirect3DVertexBuffer9* quad = nullptr;
        if (HRESULT result = GpuVertexBuffer::create(device, 4 * sizeof(SpriteVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                     kSpriteFvf, D3DPOOL_DEFAULT, &quad);
            FAILED(result))
            return result;
        Sprite* sprite = new Sprite(device, RefPtr<IDirect3DVertexBuffer9>::adopt(quad));
        // The plain program is built here so that a shader failure shows up at creation. The
        // alpha-tested one waits until a draw needs it. The output pointer is not touched on
        // failure.
        if (!sprite->buildProgram(false)) {
            sprite->Release();
            return E_FAIL;
        }
        *out = sprite;
        return S_OK;
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override { return giveReference(m_device.get(), device); }

    HRESULT GetTransform(D3DXMATRIX* transform) override {
        if (!transform) return D3DERR_INVALIDCALL;
        // The matrix is copied as 16 consecutive floats, 64 bytes, without reordering.
        std::memcpy(reinterpret_cast<float*>(transform), m_transform.data(), sizeof m_transform);
        return S_OK;
    }

    // Allowed inside and outside a Begin/End pair. The matrix stays in force across pairs until it
    // is replaced.
    HRESULT SetTransform(const D3DXMATRIX* transform) override {
        if (!transform) return D3DERR_INVALIDCALL;
        std::memcpy(m_transform.data(), reinterpret_cast<const float*>(transform), sizeof m_transform);
        return S_OK;
    }

    HRESULT Begin(DWORD flags) override {
        if (m_begun) return D3DERR_INVALIDCALL;
        // The state is captured before setSpriteStates changes it, otherwise End would bring back
        // the sprite's own settings. With flags 0 the state is saved and the sprite states are set
        // with blending off.
        m_stateSaved = (flags & D3DXSPRITE_DONOTSAVESTATE) == 0;
        if (m_stateSaved) m_savedState = m_device->captureState();
        // D3DXSPRITE_ALPHABLEND counts only when the render states may be modified. Together with
        // D3DXSPRITE_DONOTMODIFY_RENDERSTATE it is ignored and the caller's blending stays.
        if ((flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE) == 0) setSpriteStates((flags & D3DXSPRITE_ALPHABLEND) != 0);
        m_begun = true;
        return S_OK;
    }

    HRESULT Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* centre,
                 const D3DXVECTOR3* position, D3DCOLOR colour) override {
        Texture2D* source = texture ? Texture2D::from(texture) : nullptr;
        if (!m_begun || !source) return D3DERR_INVALIDCALL;
        const D3DSURFACE_DESC& desc = source->description();
        const RECT whole{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        const RECT rect = srcRect ? *srcRect : whole;
        // The rectangle must lie inside the texture and must not be empty or inverted. On a 64 x
        // 64 texture a right edge of 64 is accepted and 65 is refused, as is a rectangle whose
        // left and right are both 10.
        if (rect.left < 0 || rect.top < 0 || rect.right > whole.right || rect.bottom > whole.bottom ||
            rect.left >= rect.right || rect.top >= rect.bottom)
            return D3DERR_INVALIDCALL;
        writeQuad(rect, desc, floatsOf(centre), floatsOf(position));
        // Kept in a member because prepareDraw, which turns it into a uniform, has no colour
        // parameter. It must be set before DrawPrimitive.
        m_colour = colour;
        m_device->SetStreamSource(0, m_quad.get(), 0, sizeof(SpriteVertex));
        m_device->SetFVF(kSpriteFvf);
        m_device->SetTexture(0, texture);
        m_device->setStageSampler(0, m_sampler);
        m_device->setDrawProgram(this);
        const HRESULT result = m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        // The draw program is taken off again even when the draw failed, so later draws by the
        // application do not run through the sprite.
        m_device->setDrawProgram(nullptr);
        return result;
    }

    // Draw submits its quad immediately, so there is nothing queued to send. Only the Begin/End
    // rule is checked.
    HRESULT Flush() override { return m_begun ? S_OK : D3DERR_INVALIDCALL; }

    HRESULT End() override {
        if (!m_begun) return D3DERR_INVALIDCALL;
        // Without a saved state, the stream, FVF, texture and sampler set by Draw stay on the
        // device after End.
        if (m_stateSaved) m_device->restoreState(m_savedState);
        m_savedState = DeviceStateBlock{};
        m_begun = false;
        return S_OK;
    }

    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    // Returns null when the wanted variant cannot be built. The pointer refers to a member, so it
    // lasts no longer than the sprite.
    const LinkedProgram* prepareDraw(bool alphaTest) override {
        if (!buildProgram(alphaTest)) return nullptr;
        const LinkedProgram& program = m_programs[alphaTest ? 1 : 0];
        D3DVIEWPORT9 viewport{};
        m_device->GetViewport(&viewport);
        // The glUniform calls below write to the program in use, so this has to come first.
        glUseProgram(program.id);
        // No transpose is asked for. Direct3D stores rows for row vectors, GL reads the same
        // floats as columns for column vectors, and the two differences cancel out: a translation
        // in elements 12 to 14 ends up in the last column, where the shader's matrix * vector
        // needs it.
        glUniformMatrix4fv(glGetUniformLocation(program.id, "kxSpriteTransform"), 1, GL_FALSE, m_transform.data());
        glUniform4f(glGetUniformLocation(program.id, "kxSpriteViewport"), float(viewport.X), float(viewport.Y),
                    float(viewport.Width), float(viewport.Height));
        // D3DCOLOR holds alpha, red, green and blue from the top byte down, while the shader takes
        // red first. 0x80FF0000 becomes (1, 0, 0, 0.502).
        glUniform4f(glGetUniformLocation(program.id, "kxSpriteColour"), ((m_colour >> 16) & 0xFF) / 255.0f,
                    ((m_colour >> 8) & 0xFF) / 255.0f, (m_colour & 0xFF) / 255.0f, ((m_colour >> 24) & 0xFF) / 255.0f);
        // Unit 0 matches stage 0, where Draw sets the texture and the sampler.
        glUniform1i(glGetUniformLocation(program.id, "kxSpriteTexture"), 0);
        return &program;
    }

private:
    Sprite(GlDevice* device, RefPtr<IDirect3DVertexBuffer9> quad)
        : m_device(device), m_quad(std::move(quad)) {
        // A bound sampler object overrides the texture's own parameters, so sprites are filtered
        // linearly and clamped even though textures start out with point filtering and wrapping.
        // Clamping keeps the opposite edge from bleeding in at the border.
        glGenSamplers(1, &m_sampler);
        glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    ~Sprite() override {
        // The device must not keep a pointer to a destroyed draw program. m_device is still alive
        // here, since members are destroyed after this body has run.
        if (m_device->drawProgram() == this) m_device->setDrawProgram(nullptr);
        for (LinkedProgram& program : m_programs) deleteProgram(&program);
        glDeleteSamplers(1, &m_sampler);
    }

    // Builds each variant once and reuses it while its id is not 0. A failed link leaves the id at
    // 0, so the next call tries again. The driver's log is dropped.
    bool buildProgram(bool alphaTest) {
        LinkedProgram& program = m_programs[alphaTest ? 1 : 0];
        if (program.id == 0) linkProgram(kSpriteShared, kSpriteVertex, kSpriteFragment, alphaTest, &program, nullptr);
        return program.id != 0;
    }

    // A missing centre or position counts as (0, 0, 0). The static array outlives the call, so the
    // returned pointer stays valid.
    static const float* floatsOf(const D3DXVECTOR3* vector) {
        static constexpr float kOrigin[3] = {0, 0, 0};
        return vector ? reinterpret_cast<const float*>(vector) : kOrigin;
    }

    // The source rectangle's pixels, from position - centre, as a two-triangle strip.
    void writeQuad(const RECT& rect, const D3DSURFACE_DESC& desc, const float* centre, const float* position) {
        // For the rectangle (16, 0)-(48, 32) of a 64 x 64 texture, with centre (16, 16) and
        // position (100, 50), the quad is 32 x 32 with its top left corner at (84, 34), u runs
        // from 0.25 to 0.75 and v from 0 to 0.5. The transform is applied later, in the vertex
        // shader.
        const float width = float(rect.right - rect.left), height = float(rect.bottom - rect.top);
        const float x0 = position[0] - centre[0], y0 = position[1] - centre[1], z = position[2] - centre[2];
        const float u0 = float(rect.left) / float(desc.Width), u1 = float(rect.right) / float(desc.Width);
        const float v0 = float(rect.top) / float(desc.Height), v1 = float(rect.bottom) / float(desc.Height);
        const SpriteVertex quad[4] = {
            {{x0, y0, z}, {0, 0, 0}, {u0, v0}},
            {{x0 + width, y0, z}, {0, 0, 0}, {u1, v0}},
            {{x0, y0 + height, z}, {0, 0, 0}, {u0, v1}},
            {{x0 + width, y0 + height, z}, {0, 0, 0}, {u1, v1}},
        };
        void* data = nullptr;
        // All four vertices are rewritten each time, so the old contents can be discarded.
        if (FAILED(m_quad->Lock(0, 0, &data, D3DLOCK_DISCARD))) return;
        std::memcpy(data, quad, sizeof quad);
        m_quad->Unlock();
    }

    // Blending gives source * alpha + target * (1 - alpha). The factors are set even when blending
    // is off. Culling is off because a mirroring transform reverses the winding, and depth is off
    // so that sprites cover each other in drawing order.
    void setSpriteStates(bool alphaBlend) {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend ? TRUE : FALSE);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    DeviceHold m_device;
    RefPtr<IDirect3DVertexBuffer9> m_quad;
    GLuint m_sampler = 0;
    LinkedProgram m_programs[2];  // plain, alpha-tested
    std::array<float, 16> m_transform = kIdentity;
    D3DCOLOR m_colour = 0xFFFFFFFF;
    bool m_begun = false;
    // Set by Begin and read by End, to tell whether m_savedState holds anything to restore.
    bool m_stateSaved = false;
    DeviceStateBlock m_savedState;
};

}  // namespace

}  // namespace kxgpu

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    kxgpu::GlDevice* ours = device ? kxgpu::GlDevice::from(device) : nullptr;
    if (!ours || !sprite) return D3DERR_INVALIDCALL;
    return kxgpu::Sprite::create(ours, sprite);
}
