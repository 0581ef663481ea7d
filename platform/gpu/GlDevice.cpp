// The device over GL 3.3 core (see GlDevice.h): creation, scenes and targets, clears, viewport,
// render states, texture stages, streams and draws.
#include "gpu/GlDevice.h"

#include "gpu/Buffers.h"
#include "gpu/Capabilities.h"
#include "gpu/FaultPlan.h"
#include "gpu/Surfaces.h"
#include "gpu/Texture.h"
#include "gpu/VolumeTexture.h"

#include <algorithm>
#include <cstring>

namespace kxgpu {

namespace {

// Where position, normal and texture coordinate set 0 sit in a vertex of a flexible format.
struct VertexLayout {
    UINT size = 0;
    bool hasNormal = false;
    GLint texCoordComponents = 0;  // 0: no texture coordinates
};

// Turns a flexible vertex format into byte sizes, refusing any format with bits beyond position,
// normal and one texture coordinate set. Position is mandatory. Position, normal and a
// two-component set give 12 + 12 + 8 = 32 bytes; position alone gives 12.
bool layoutFor(DWORD fvf, VertexLayout* layout) {
    constexpr DWORD kTexCountMask = 0xF00u;
    constexpr DWORD kSet0SizeMask = 0x30000u;
    if ((fvf & ~(D3DFVF_XYZ | D3DFVF_NORMAL | kTexCountMask | kSet0SizeMask)) != 0) return false;
    if ((fvf & D3DFVF_XYZ) == 0) return false;
    const DWORD texSets = (fvf & kTexCountMask) >> 8;
    if (texSets > 1) return false;
    // Direct3D's size codes do not run in order: code 0 means two floats, 1 three, 2 four and 3
    // one.
    static constexpr GLint kComponentsBySizeCode[4] = {2, 3, 4, 1};
    layout->hasNormal = (fvf & D3DFVF_NORMAL) != 0;
    layout->texCoordComponents = texSets == 1 ? kComponentsBySizeCode[(fvf & kSet0SizeMask) >> 16] : 0;
    layout->size = 12 + (layout->hasNormal ? 12 : 0) + 4 * static_cast<UINT>(layout->texCoordComponents);
    return true;
}

bool vertexCountFor(D3DPRIMITIVETYPE type, UINT primitives, UINT* vertices, GLenum* mode) {
    // The cap keeps the products below from wrapping and their results within GLsizei: 2^24
    // triangles of a list need 50,331,648 vertices. Zero primitives are refused too, so a
    // successful return gives at least one vertex, which prepareDraw relies on.
    if (primitives == 0 || primitives > (1u << 24)) return false;
    switch (type) {
    case D3DPT_POINTLIST: *vertices = primitives; *mode = GL_POINTS; return true;
    case D3DPT_LINELIST: *vertices = primitives * 2; *mode = GL_LINES; return true;
    case D3DPT_LINESTRIP: *vertices = primitives + 1; *mode = GL_LINE_STRIP; return true;
    case D3DPT_TRIANGLELIST: *vertices = primitives * 3; *mode = GL_TRIANGLES; return true;
    case D3DPT_TRIANGLESTRIP: *vertices = primitives + 2; *mode = GL_TRIANGLE_STRIP; return true;
    case D3DPT_TRIANGLEFAN: *vertices = primitives + 2; *mode = GL_TRIANGLE_FAN; return true;
    }
    return false;
}

// The last argument of glVertexAttribPointer is a byte offset into the buffer bound to
// GL_ARRAY_BUFFER, passed as a pointer. The vertex array and that buffer must therefore be bound
// before this is called.
void setAttribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

// ---- Creation --------------------------------------------------------------------------------

HRESULT GlDevice::create(UINT width, UINT height, bool offscreen, std::shared_ptr<void> keepAlive,
                         IDirect3DDevice9** device) {
    if (!device || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    // epoxy reports the version of the current context as ten times major plus minor, so 33 is GL
    // 3.3. A context must be current by now.
    if (epoxy_gl_version() < 33) return D3DERR_NOTAVAILABLE;
    GlDevice* created = new GlDevice(width, height, offscreen, std::move(keepAlive));
    if (offscreen) {
        if (HRESULT result = created->createOffscreenBackBuffer(); FAILED(result)) {
            // A device without its back buffer is given up through its reference count, and the
            // caller's pointer is left as it was.
            created->Release();
            return result;
        }
    }
    *device = created;
    return S_OK;
}

GlDevice::GlDevice(UINT width, UINT height, bool offscreen, std::shared_ptr<void> keepAlive)
    : m_keepAlive(std::move(keepAlive)), m_offscreen(offscreen), m_backBufferWidth(width), m_backBufferHeight(height) {
    glGenVertexArrays(1, &m_vertexArray);
    m_clipControl = hasClipControl();
    // GL's own clip space runs in depth from -1 to 1, Direct3D's from 0 to 1. Where the context
    // can switch, it is switched once here; m_clipControl remembers the outcome so that
    // setLayerUniforms can tell each program which range is in force.
    if (m_clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    m_backBufferSurface = std::make_unique<BackBufferSurface>(this);
    m_viewport = m_backBufferViewport = wholeTarget();
}

// m_keepAlive is a member and so is destroyed only after this body has run: the GL objects are
// deleted while whatever it holds still exists.
GlDevice::~GlDevice() {
    m_state = DeviceStateBlock{};
    glDeleteVertexArrays(1, &m_vertexArray);
    releaseOffscreenBackBuffer();
}

GlDevice* GlDevice::from(IDirect3DDevice9* device) { return dynamic_cast<GlDevice*>(device); }

// Two counts govern the device's life: references, dropped here, and holds, dropped in
// releaseHold. Only releaseHold deletes, and only when both are zero, so the device can outlast
// its last reference while a hold remains. The count is returned from a local because the object
// may be gone by then.
ULONG GlDevice::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        // Held while the bindings go, as their release may drop the last hold.
        hold();
        m_state = DeviceStateBlock{};
        releaseHold();
    }
    return left;
}

void GlDevice::releaseHold() {
    // The hold is dropped first in the condition, so it is counted off even while references
    // remain.
    if (--m_holds == 0 && m_references == 0) delete this;
}

HRESULT GlDevice::createOffscreenBackBuffer() {
    // Errors left by earlier GL calls are drained, so that the glGetError check at the end speaks
    // only for the calls made here.
    while (glGetError() != GL_NO_ERROR) {}
    const auto width = static_cast<GLsizei>(m_backBufferWidth), height = static_cast<GLsizei>(m_backBufferHeight);
    glGenFramebuffers(1, &m_offscreenFramebuffer);
    glGenRenderbuffers(1, &m_offscreenColour);
    glGenRenderbuffers(1, &m_offscreenDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_offscreenColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_offscreenDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_offscreenFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_offscreenColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_offscreenDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Completeness alone is not enough: a failed storage allocation is reported through
    // glGetError. Either way the objects made so far are deleted again.
    if (!complete || glGetError() != GL_NO_ERROR) {
        releaseOffscreenBackBuffer();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return S_OK;
}

// Names are put back to zero after deletion, so a repeated call, such as the destructor's after a
// failed creation, deletes nothing twice.
void GlDevice::releaseOffscreenBackBuffer() {
    if (m_offscreenFramebuffer != 0) glDeleteFramebuffers(1, &m_offscreenFramebuffer);
    if (m_offscreenColour != 0) glDeleteRenderbuffers(1, &m_offscreenColour);
    if (m_offscreenDepth != 0) glDeleteRenderbuffers(1, &m_offscreenDepth);
    m_offscreenFramebuffer = m_offscreenColour = m_offscreenDepth = 0;
}

// Works only between scenes. Every binding and render state returns to its default, so callers
// must set them again before drawing. The new size is stored before the offscreen buffer is
// remade, because createOffscreenBackBuffer reads it from the members.
HRESULT GlDevice::resetBackBuffer(UINT width, UINT height) {
    if (width == 0 || height == 0 || m_inScene) return D3DERR_INVALIDCALL;
    m_state = DeviceStateBlock{};
    m_backBufferWidth = width;
    m_backBufferHeight = height;
    m_backBufferSurface->resize(width, height);
    m_viewport = m_backBufferViewport = wholeTarget();
    if (!m_offscreen) return S_OK;
    releaseOffscreenBackBuffer();
    return createOffscreenBackBuffer();
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    return queryCapabilities(caps) ? S_OK : D3DERR_NOTAVAILABLE;
}

// ---- Scenes and targets ----------------------------------------------------------------------

HRESULT GlDevice::BeginScene() {
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    recordScene(nullptr);
    return S_OK;
}

HRESULT GlDevice::EndScene() {
    // A scene opened by beginTargetScene also sets m_inScene, but it has to be closed by
    // endTargetScene, which restores the target and viewport; ending it here is refused.
    if (!m_inScene || m_inTargetScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return S_OK;
}

// Target scenes and back-buffer scenes exclude each other: both set m_inScene, so neither can
// start inside the other. Without a viewport from the caller, the whole target is used.
HRESULT GlDevice::beginTargetScene(const TargetBinding& target, const D3DVIEWPORT9* viewport) {
    if (m_inScene) return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9 whole{0, 0, target.width, target.height, 0.0f, 1.0f};
    m_backBufferViewport = m_viewport;
    m_target = target;
    m_inTargetScene = m_inScene = true;
    // fitsTarget measures against the target in force, so the new target had to be installed
    // before this test. On refusal it is taken out again; m_viewport has not been touched yet and
    // needs no repair.
    if (viewport && !fitsTarget(*viewport)) {
        m_target = TargetBinding{};
        m_inTargetScene = m_inScene = false;
        return D3DERR_INVALIDCALL;
    }
    m_viewport = viewport ? *viewport : whole;
    recordScene(target.surface);
    return S_OK;
}

HRESULT GlDevice::endTargetScene() {
    if (!m_inTargetScene) return D3DERR_INVALIDCALL;
    m_inTargetScene = m_inScene = false;
    m_target = TargetBinding{};
    // Brings back the viewport saved at the start, so a SetViewport made during the target scene
    // does not carry over to the back buffer.
    m_viewport = m_backBufferViewport;
    // Must follow the clearing of m_inTargetScene, which decides the framebuffer chosen; before
    // it, the finished target would be bound again.
    bindCurrentTarget();
    return S_OK;
}

void GlDevice::bindCurrentTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_inTargetScene ? m_target.framebuffer : backBufferFramebuffer());
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) {
    if (swapChain != 0 || backBuffer != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    return giveReference(static_cast<IDirect3DSurface9*>(m_backBufferSurface.get()), surface);
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    if (index != 0) return D3DERR_INVALIDCALL;
    IDirect3DSurface9* current = m_inTargetScene ? m_target.surface : m_backBufferSurface.get();
    return giveReference(current, surface);
}

// Delivers tightly packed BGRA rows, top row first. glReadPixels starts at the bottom, so the rows
// are copied in reverse: with a height of 4, output row 0 comes from row 3 of what was read.
void GlDevice::readBackBuffer(std::vector<std::uint8_t>* pixels) {
    const size_t rowBytes = size_t{m_backBufferWidth} * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * m_backBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBufferFramebuffer());
    glReadBuffer(m_offscreen ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    // A larger alignment left set elsewhere could pad the rows past the buffer's size: at 8, a row
    // of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(m_backBufferWidth), static_cast<GLsizei>(m_backBufferHeight), GL_BGRA,
                 GL_UNSIGNED_BYTE, bottomUp.data());
    pixels->resize(bottomUp.size());
    for (UINT row = 0; row < m_backBufferHeight; ++row) {
        std::memcpy(pixels->data() + row * rowBytes, bottomUp.data() + (m_backBufferHeight - 1 - row) * rowBytes,
                    rowBytes);
    }
    // Every fourth byte from index 3 is alpha; it is forced opaque, whatever blending left in the
    // buffer.
    for (size_t alpha = 3; alpha < pixels->size(); alpha += 4) (*pixels)[alpha] = 0xFF;
}

// ---- Resources -------------------------------------------------------------------------------

HRESULT GlDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE*) {
    if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // Comes after the pool check, so a call refused there does not use up an armed fault. The
    // other creation methods that check arguments keep the same order.
    if (HRESULT fault = checkFault(FaultKind::TextureCreation); FAILED(fault)) return fault;
    return CpuSurface::create(this, width, height, format, surface);
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) {
    ReadableSurface* source = renderTarget ? asReadable(renderTarget) : nullptr;
    // dynamic_cast turns a null pointer into null, so a missing destination is refused by the same
    // test as a surface of another class.
    auto* destination = dynamic_cast<CpuSurface*>(destSurface);
    if (!source || !destination) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->description();
    const D3DSURFACE_DESC& to = destination->description();
    // Pixels are copied without scaling or conversion, so size and format must match exactly, and
    // the source must be a render target.
    if ((from.Usage & D3DUSAGE_RENDERTARGET) == 0 || from.Width != to.Width || from.Height != to.Height ||
        from.Format != to.Format)
        return D3DERR_INVALIDCALL;
    // Read into a local buffer first, so a failed read leaves the destination's pixels as they
    // were.
    std::vector<std::uint8_t> pixels;
    if (HRESULT result = source->readPixels(&pixels); FAILED(result)) return result;
    destination->assign(std::move(pixels));
    return S_OK;
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE*) {
    // Level counts 0 and 1 are both accepted, and the number is not passed on, so the two give the
    // same texture.
    if (levels > 1) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::TextureCreation); FAILED(fault)) return fault;
    return Texture2D::create(this, width, height, usage, format, pool, texture);
}

HRESULT GlDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                      D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture,
                                      HANDLE*) {
    if (levels > 1) return D3DERR_INVALIDCALL;
    if (HRESULT fault = checkFault(FaultKind::VolumeCreation); FAILED(fault)) return fault;
    return VolumeTexture::create(this, width, height, depth, usage, format, pool, volumeTexture);
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** vertexBuffer, HANDLE*) {
    if (HRESULT fault = checkFault(FaultKind::VertexBufferCreation); FAILED(fault)) return fault;
    return GpuVertexBuffer::create(this, length, usage, fvf, pool, vertexBuffer);
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** indexBuffer, HANDLE*) {
    if (HRESULT fault = checkFault(FaultKind::IndexBufferCreation); FAILED(fault)) return fault;
    return GpuIndexBuffer::create(this, length, usage, format, pool, indexBuffer);
}

// ---- Clear and viewport ----------------------------------------------------------------------

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    // Only clears of the whole current viewport are supported: a rectangle list, an empty flag set
    // or an unknown flag is refused. Asking for depth or stencil on a target that has none is also
    // refused.
    constexpr DWORD kKnownFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (count != 0 || rects || flags == 0 || (flags & ~kKnownFlags) != 0) return D3DERR_INVALIDCALL;
    const bool targetHasDepth = !m_inTargetScene || m_target.hasDepth;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && !targetHasDepth) return D3DERR_INVALIDCALL;
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;

    bindCurrentTarget();
    applyViewport();
    // glClear ignores the viewport but obeys the scissor box. Reading back what applyViewport has
    // just set gives the box in GL's row order, with the flip for the back buffer already made.
    GLint box[4];
    glGetIntegerv(GL_VIEWPORT, box);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        // glClear obeys the write masks as well, so each one is opened before its buffer is
        // cleared; a mask left closed by an earlier draw would turn the clear into nothing.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The colour is packed as 0xAARRGGBB: 0xFF336699 gives red 51 / 255 = 0.2, green 0.4, blue
        // 0.6 and alpha 1.
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                     ((colour >> 24) & 0xFF) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glStencilMask(0xFF);
        // Only the low eight bits count, matching an eight-bit stencil buffer: 0x1FF clears to
        // 0xFF.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    recordClear();
    return S_OK;
}

bool GlDevice::fitsTarget(const D3DVIEWPORT9& viewport) const {
    // Summed in 64 bits, as X of 0xFFFFFFFF plus a width of 1 would wrap to 0 in 32 bits and seem
    // to fit.
    const auto right = 1ull * viewport.X + viewport.Width, bottom = 1ull * viewport.Y + viewport.Height;
    return viewport.Width != 0 && viewport.Height != 0 && right <= targetWidth() && bottom <= targetHeight() &&
           viewport.MinZ >= 0.0f && viewport.MaxZ <= 1.0f && viewport.MinZ <= viewport.MaxZ;
}

D3DVIEWPORT9 GlDevice::wholeTarget() const { return D3DVIEWPORT9{0, 0, targetWidth(), targetHeight(), 0.0f, 1.0f}; }

// Checked against the target of the current scene and only stored; GL learns of it when the next
// clear or draw calls applyViewport.
HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    if (!viewport || !fitsTarget(*viewport)) return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    return S_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return S_OK;
}

// Viewports count rows from the top. Targets are drawn with flipped rows, so their top is GL's
// row 0; the back buffer's top is GL's last row.
void GlDevice::applyViewport() {
    const auto height = static_cast<GLint>(m_viewport.Height);
    // On a back buffer 600 rows high, a viewport at Y 100 and 200 high starts at GL row 600 - 100
    // - 200 = 300. In a target scene Y is passed on unchanged.
    const GLint y = m_inTargetScene ? static_cast<GLint>(m_viewport.Y)
                                    : static_cast<GLint>(m_backBufferHeight) - static_cast<GLint>(m_viewport.Y) - height;
    glViewport(static_cast<GLint>(m_viewport.X), y, static_cast<GLsizei>(m_viewport.Width), height);
    glDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
}

// ---- States and bindings ---------------------------------------------------------------------

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD* field = m_state.states.field(state);
    if (!field || !RenderStates::accepts(state, value)) return D3DERR_INVALIDCALL;
    *field = value;
    return S_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    const DWORD* field = m_state.states.field(state);
    if (!field || !value) return D3DERR_INVALIDCALL;
    *value = *field;
    return S_OK;
}

// A null texture empties the stage. Any other must be a GlBindable that can be bound at this
// moment; otherwise the call is refused and the earlier binding stays.
HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= kTextureStages) return D3DERR_INVALIDCALL;
    if (texture) {
        auto* bindable = dynamic_cast<GlBindable*>(texture);
        if (!bindable || !bindable->canBeBound()) return D3DERR_INVALIDCALL;
    }
    m_state.textures[stage] = RefPtr<IDirect3DBaseTexture9>(texture);
    return S_OK;
}

HRESULT GlDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (stage >= kTextureStages) return D3DERR_INVALIDCALL;
    return giveReference(m_state.textures[stage].get(), texture);
}

void GlDevice::setStageSampler(DWORD stage, GLuint sampler) {
    // With no result to report through, a stage out of range is simply ignored.
    if (stage < kTextureStages) m_state.samplers[stage] = sampler;
}

HRESULT GlDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                  UINT stride) {
    if (streamNumber != 0 || (streamData && !GpuVertexBuffer::from(streamData))) return D3DERR_INVALIDCALL;
    m_state.stream = RefPtr<IDirect3DVertexBuffer9>(streamData);
    // Offset and stride are taken as given. They can be judged only together with the vertex
    // format, which may be set later, so prepareDraw checks them.
    m_state.streamOffset = offsetInBytes;
    m_state.streamStride = stride;
    return S_OK;
}

HRESULT GlDevice::SetFVF(DWORD fvf) {
    VertexLayout layout;
    // The layout is worked out only to refuse unsupported formats early; prepareDraw and
    // bindVertexStream derive it again from the stored value.
    if (!layoutFor(fvf, &layout)) return D3DERR_INVALIDCALL;
    m_state.fvf = fvf;
    return S_OK;
}

HRESULT GlDevice::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_state.fvf;
    return S_OK;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* indexData) {
    if (indexData && !GpuIndexBuffer::from(indexData)) return D3DERR_INVALIDCALL;
    m_state.indices = RefPtr<IDirect3DIndexBuffer9>(indexData);
    return S_OK;
}

// ---- Draws -----------------------------------------------------------------------------------

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    UINT vertices = 0;
    GLenum mode = GL_NONE;
    if (!vertexCountFor(primitiveType, primitiveCount, &vertices, &mode)) return D3DERR_INVALIDCALL;
    // Keeps the start within GLint, and start plus vertex count as well, since vertexCountFor
    // yields at most about 50 million.
    if (startVertex > (1u << 30)) return D3DERR_INVALIDCALL;
    if (HRESULT result = prepareDraw(static_cast<INT>(startVertex), vertices); FAILED(result)) return result;
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    recordDraw(primitiveType);
    return S_OK;
}

// The two unnamed parameters, the caller's own vertex range, are ignored: the range is measured
// from the indices themselves.
HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT, UINT,
                                       UINT startIndex, UINT primitiveCount) {
    UINT indexCount = 0;
    GLenum mode = GL_NONE;
    if (!vertexCountFor(primitiveType, primitiveCount, &indexCount, &mode)) return D3DERR_INVALIDCALL;
    auto* indices = m_state.indices ? GpuIndexBuffer::from(m_state.indices.get()) : nullptr;
    std::uint32_t largest = 0;
    if (!indices || !indices->largestIndex(startIndex, indexCount, &largest)) return D3DERR_INVALIDCALL;
    // Added in 64 bits so that a large base and a large index cannot overflow before the limit is
    // tested.
    const long long lastVertex = static_cast<long long>(baseVertexIndex) + largest;
    if (baseVertexIndex < 0 || lastVertex >= (1ll << 30)) return D3DERR_INVALIDCALL;
    // The vertices used lie between the base and the largest index; check that whole span.
    if (HRESULT result = prepareDraw(baseVertexIndex, static_cast<UINT>(largest) + 1); FAILED(result)) return result;
    // The element buffer binding belongs to the vertex array, so it must come after prepareDraw,
    // which binds that array through bindVertexStream.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->storage().buffer());
    const GLenum type = indices->indexSize() == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // GL wants the start as a byte offset: index 6 of a two-byte buffer is byte 12.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(indexCount), type,
                             reinterpret_cast<const void*>(size_t{startIndex} * indices->indexSize()),
                             baseVertexIndex);
    recordDraw(primitiveType);
    return S_OK;
}

// Brings GL in line with the stored state for drawing count vertices from first. The scene,
// bindings, format and buffer range are checked before the target is bound, so a draw refused for
// them leaves the framebuffer and viewport alone. Both arguments arrive checked: first is not
// negative and count is at least 1.
HRESULT GlDevice::prepareDraw(INT first, UINT count) {
    if (!m_inScene || !m_state.program || !m_state.stream) return D3DERR_INVALIDCALL;
    VertexLayout layout;
    if (!layoutFor(m_state.fvf, &layout) || m_state.streamStride < layout.size) return D3DERR_INVALIDCALL;
    const size_t bufferSize = GpuVertexBuffer::from(m_state.stream.get())->storage().bytes().size();
    // The last vertex needs only its own fields, not a full stride. Three vertices of 20 bytes at
    // a stride of 32 from offset 0 end at 2 * 32 + 20 = 84.
    const unsigned long long end = m_state.streamOffset + (static_cast<unsigned long long>(first) + count - 1) *
                                                              m_state.streamStride + layout.size;
    if (end > bufferSize) return D3DERR_INVALIDCALL;

    // Core GL has no fixed alpha test, so the program is asked for with the test's state as an
    // argument. A null answer refuses the draw.
    const LinkedProgram* program = m_state.program->prepareDraw(m_state.states.alphaTestActive());
    if (!program) return D3DERR_INVALIDCALL;
    bindCurrentTarget();
    applyViewport();
    applyRenderStates(m_state.states, m_inTargetScene);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    if (HRESULT result = bindVertexStream(); FAILED(result)) return result;
    bindTextures();
    glUseProgram(program->id);
    setLayerUniforms(*program);
    return S_OK;
}

HRESULT GlDevice::bindVertexStream() {
    VertexLayout layout;
    // The result can be ignored, as prepareDraw has already accepted this same format.
    layoutFor(m_state.fvf, &layout);
    const auto stride = static_cast<GLsizei>(m_state.streamStride);
    const size_t base = m_state.streamOffset;
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, GpuVertexBuffer::from(m_state.stream.get())->storage().buffer());
    // Attribute 0 is position, 1 the normal and 2 the texture coordinates; the fields lie in that
    // order in the vertex, which is why next moves on only when a normal is present.
    setAttribute(0, 3, stride, base);
    size_t next = base + 12;
    if (layout.hasNormal) {
        setAttribute(1, 3, stride, next);
        next += 12;
    } else {
        // One vertex array serves all draws, so an attribute enabled by an earlier format stays
        // on, with its old pointer, until switched off.
        glDisableVertexAttribArray(1);
    }
    if (layout.texCoordComponents > 0) setAttribute(2, layout.texCoordComponents, stride, next);
    else glDisableVertexAttribArray(2);
    return S_OK;
}

void GlDevice::bindTextures() {
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        GLenum target = GL_TEXTURE_2D;
        GLuint texture = 0;
        // An empty stage also fails the cast and keeps texture 0, which unbinds whatever the last
        // draw left there.
        if (auto* bindable = dynamic_cast<GlBindable*>(m_state.textures[stage].get())) {
            target = bindable->glTarget();
            texture = bindable->glTextureForDraw();
        }
        glActiveTexture(GL_TEXTURE0 + stage);
        // A unit has separate 2D and 3D bindings. Both are set each time, so a stage that changes
        // from a volume to a flat texture does not keep the old volume bound.
        glBindTexture(GL_TEXTURE_2D, target == GL_TEXTURE_2D ? texture : 0);
        glBindTexture(GL_TEXTURE_3D, target == GL_TEXTURE_3D ? texture : 0);
        glBindSampler(stage, m_state.samplers[stage]);
    }
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::setLayerUniforms(const LinkedProgram& program) {
    // The first value is -1 in a target scene, where rows are flipped as applyViewport expects.
    // The second is 1 when GL's own -1 to 1 clip depth is still in force. glUniform writes to the
    // program in use, so glUseProgram must come first.
    glUniform2f(program.clipUniform, m_inTargetScene ? -1.0f : 1.0f, m_clipControl ? 0.0f : 1.0f);
    // A negative location means that this program has no such uniform. The reference is stored as
    // 0 to 255 and handed over as 0 to 1, so 51 becomes 0.2.
    if (program.alphaFuncUniform >= 0) glUniform1i(program.alphaFuncUniform, static_cast<GLint>(m_state.states.alphaFunc));
    if (program.alphaRefUniform >= 0) glUniform1f(program.alphaRefUniform, static_cast<float>(m_state.states.alphaRef) / 255.0f);
}

}  // namespace kxgpu
