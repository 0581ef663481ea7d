// ID3DXRenderToSurface: a framebuffer with a 16-bit depth buffer of its own, bound to a render
// target surface for one scene at a time.
#include "gpu/D3DX.h"
#include "gpu/FaultPlan.h"
#include "gpu/GlDevice.h"
#include "gpu/RefCounted.h"
#include "gpu/Texture.h"

namespace kxgpu {

namespace {

// One framebuffer serves scene after scene: each BeginScene attaches the given surface's texture
// to it and hands it to the device as target. A set m_surface marks the scene as open until
// EndScene.
class RenderToSurface final : public RefCounted<ID3DXRenderToSurface> {
public:
    // Expects arguments that D3DXCreateRenderToSurface has checked; out is written without a test
    // and receives the first reference.
    static HRESULT create(GlDevice* device, const D3DXRTS_DESC& desc, ID3DXRenderToSurface** out) {
        GLuint depth = 0;
        if (desc.DepthStencil) {
            // Drains errors left by earlier GL calls, so that the check below sees only those of
            // this allocation.
            while (glGetError() != GL_NO_ERROR) {}
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(desc.Width),
                                  static_cast<GLsizei>(desc.Height));
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            // A renderbuffer too large for the driver or for memory shows up only as a GL error;
            // the name is deleted because no object owns it yet.
            if (glGetError() != GL_NO_ERROR) {
                glDeleteRenderbuffers(1, &depth);
                return D3DERR_OUTOFVIDEOMEMORY;
            }
        }
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        *out = new RenderToSurface(device, desc, framebuffer, depth);
        return S_OK;
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override { return giveReference(m_device.get(), device); }

    HRESULT GetDesc(D3DXRTS_DESC* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = m_desc;
        return S_OK;
    }

    HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) override {
        // A null surface, or one that does not belong to a texture, gives null here and is refused
        // below, as is a second BeginScene before EndScene.
        auto* levelSurface = dynamic_cast<TextureSurface*>(surface);
        if (!levelSurface || m_surface) return D3DERR_INVALIDCALL;
        const D3DSURFACE_DESC& desc = levelSurface->description();
        // Size and format must match the description exactly: a 256 x 256 object refuses a 512 x
        // 512 surface, since its depth buffer and TargetBinding have the fixed size.
        if ((desc.Usage & D3DUSAGE_RENDERTARGET) == 0 || desc.Width != m_desc.Width || desc.Height != m_desc.Height ||
            desc.Format != m_desc.Format)
            return D3DERR_INVALIDCALL;
        // Attaching comes first, so the device never switches to an incomplete framebuffer.
        if (HRESULT result = attach(*levelSurface->texture()); FAILED(result)) return result;
        const TargetBinding target{m_framebuffer, m_desc.Width, m_desc.Height, m_depth != 0, surface};
        // The device refuses while another scene is open, including one begun by a different
        // render-to-surface object.
        if (HRESULT result = m_device->beginTargetScene(target, viewport); FAILED(result))
            return result;
        // Taken only once the device has accepted the scene, so a failed BeginScene leaves this
        // object ready for another try. The reference keeps the target alive, as TargetBinding
        // holds just a raw pointer.
        m_surface = RefPtr<IDirect3DSurface9>(surface);
        return S_OK;
    }

    // The filter argument is ignored.
    HRESULT EndScene(DWORD) override {
        if (!m_surface) return D3DERR_INVALIDCALL;
        m_surface.reset();
        return m_device->endTargetScene();
    }

    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    RenderToSurface(GlDevice* device, const D3DXRTS_DESC& desc, GLuint framebuffer, GLuint depth)
        : m_device(device), m_desc(desc), m_framebuffer(framebuffer), m_depth(depth) {}

    ~RenderToSurface() override {
        glDeleteFramebuffers(1, &m_framebuffer);
        if (m_depth != 0) glDeleteRenderbuffers(1, &m_depth);
    }

    // Leaves framebuffer 0 bound whether or not it succeeds; beginTargetScene does the switch to
    // the target.
    HRESULT attach(Texture2D& texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.glTextureForDraw(), 0);
        // When m_depth is 0 this detaches the depth attachment, and the framebuffer has colour
        // only.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete ? S_OK : D3DERR_INVALIDCALL;
    }

    // Members are destroyed after the destructor's body, so the device and its GL context still
    // exist while the GL objects are deleted.
    DeviceHold m_device;
    D3DXRTS_DESC m_desc;
    GLuint m_framebuffer;
    GLuint m_depth;
    RefPtr<IDirect3DSurface9> m_surface;  // inside a scene
};

// Further formats also need a GlFormat row that GL can render to.
bool isColourTargetFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R32F ||
           format == D3DFMT_A32B32G32R32F;
}

}  // namespace

}  // namespace kxgpu

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  ID3DXRenderToSurface** renderToSurface) {
    kxgpu::GlDevice* ours = device ? kxgpu::GlDevice::from(device) : nullptr;
    if (!ours || !renderToSurface || width == 0 || height == 0 || !kxgpu::isColourTargetFormat(format))
        return D3DERR_INVALIDCALL;
    // The depth format matters only when a depth buffer is asked for; otherwise it is ignored and
    // recorded as D3DFMT_UNKNOWN.
    if (depthStencil && depthStencilFormat != D3DFMT_D16) return D3DERR_INVALIDCALL;
    // Asked after the argument checks, so an invalid call reports D3DERR_INVALIDCALL and not a
    // planned fault.
    if (HRESULT fault = kxgpu::checkFault(kxgpu::FaultKind::RenderToSurfaceCreation); FAILED(fault)) return fault;
    const D3DXRTS_DESC desc{width, height, format, depthStencil, depthStencil ? depthStencilFormat : D3DFMT_UNKNOWN};
    return kxgpu::RenderToSurface::create(ours, desc, renderToSurface);
}
