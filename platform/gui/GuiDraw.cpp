// The ImGui frame cycle behind DrawNow, and the GL renderer's life.
#include "gui/GuiDraw.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace kxgui {
namespace {

// The renderer builds its GL objects in its first frame; only after that may the font texture
// be rebuilt by hand (earlier, it would be made twice).
bool g_rendererHasObjects = false;

bool backBufferSize(IDirect3DDevice9* device, ImVec2* size)
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
        return false;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = backBuffer->GetDesc(&desc);
    backBuffer->Release();
    if (FAILED(hr) || desc.Width == 0 || desc.Height == 0)
        return false;
    *size = ImVec2(static_cast<float>(desc.Width), static_cast<float>(desc.Height));
    return true;
}

void rebuildFontsIfChanged()
{
    if (g_rendererHasObjects && !ImGui::GetIO().Fonts->IsBuilt()) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

}  // namespace

bool StartRenderer()
{
    if (!ImGui::GetCurrentContext())
        return false;
    if (RendererStarted())
        return true;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return false;
    g_rendererHasObjects = false;
    return true;
}

void StopRenderer()
{
    if (!RendererStarted())
        return;
    ImGui_ImplOpenGL3_Shutdown();
    g_rendererHasObjects = false;
}

// The renderer keeps its state in the GUI context, so a context made anew (a new device
// after a teardown) has none, whatever became of the old one.
bool RendererStarted()
{
    return ImGui::GetCurrentContext() && ImGui::GetIO().BackendRendererUserData;
}

bool DrawNow(IDirect3DDevice9* device, const std::function<void()>& draw)
{
    ImVec2 size;
    if (!RendererStarted() || !backBufferSize(device, &size))
        return false;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = size;
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = 1.0f / 60.0f;
    rebuildFontsIfChanged();
    ImGui_ImplOpenGL3_NewFrame();
    g_rendererHasObjects = true;
    ImGui::NewFrame();
    draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return true;
}

unsigned int ToImColour(D3DCOLOR colour)
{
    const unsigned int a = (colour >> 24) & 0xFF;
    const unsigned int r = (colour >> 16) & 0xFF;
    const unsigned int g = (colour >> 8) & 0xFF;
    const unsigned int b = colour & 0xFF;
    return IM_COL32(r, g, b, a);
}

}  // namespace kxgui
