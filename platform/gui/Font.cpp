// The D3DX font over the GUI's font atlas: each DrawTextW is one immediate ImGui drawing of
// the text into the back buffer (GuiDraw.h), in the weight and size the font was made with.
#include "gpu/Font.h"

#include "gui/GuiDraw.h"
#include "gui/GuiFonts.h"
#include "os/Os.h"

#include <imgui.h>

#include <cwchar>
#include <new>

namespace {

// Draws or measures text by converting it to UTF-8, fetching the atlas font for the stored size
// and weight, and running one ImGui frame per drawn string. D3DXCreateFontW hands the object out
// with one reference, and the last Release deletes it. The object holds its own device reference
// until then. Between OnLostDevice and OnResetDevice, DrawTextW returns 0 for both drawing and
// measuring.
class Font final : public ID3DXFont {
public:
    Font(IDirect3DDevice9* device, int pixelHeight, bool bold)
        : m_pDevice(device), m_pixelHeight(pixelHeight), m_bold(bold)
    {
        m_pDevice->AddRef();
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        // Copied to a local because m_references no longer exists once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        m_pDevice->AddRef();
        *device = m_pDevice;
        return S_OK;
    }

    INT DrawTextW(ID3DXSprite*, LPCWSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR colour) override
    {
        if (m_lost || !text || !rect)
            return 0;
        // Looked up on every call instead of being kept, since ForgetFonts clears the atlas and
        // would leave a stored pointer dangling.
        ImFont* font = kxgui::AcquireFont(m_pixelHeight, m_bold);
        if (!font)
            return 0;
        const std::size_t length = count < 0 ? std::wcslen(text) : static_cast<std::size_t>(count);
        const std::string utf8 = ToUtf8(std::wstring_view(text, length));
        const float size = static_cast<float>(m_pixelHeight);
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, utf8.c_str());
        // Measuring returns before a frame is started and moves only right and bottom: left 10 and
        // a text width of 52.6 give right 63.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + static_cast<LONG>(extent.x + 0.5f);
            rect->bottom = rect->top + static_cast<LONG>(extent.y + 0.5f);
            return static_cast<INT>(extent.y + 0.5f);
        }
        const ImVec2 position = alignedPosition(*rect, format, extent);
        const bool clip = !(format & DT_NOCLIP);
        // DrawNow runs the lambda before it returns, so the locals captured by reference are still
        // alive.
        kxgui::DrawNow(m_pDevice, [&] {
            ImDrawList* drawList = ImGui::GetForegroundDrawList();
            if (clip)
                drawList->PushClipRect(ImVec2(static_cast<float>(rect->left), static_cast<float>(rect->top)),
                                       ImVec2(static_cast<float>(rect->right), static_cast<float>(rect->bottom)));
            drawList->AddText(font, size, position, kxgui::ToImColour(colour), utf8.c_str());
            if (clip)
                drawList->PopClipRect();
        });
        return static_cast<INT>(extent.y + 0.5f);
    }

    HRESULT OnLostDevice() override
    {
        m_lost = true;
        return S_OK;
    }

    HRESULT OnResetDevice() override
    {
        m_lost = false;
        return S_OK;
    }

private:
    ~Font() override { m_pDevice->Release(); }

    static ImVec2 alignedPosition(const RECT& rect, DWORD format, ImVec2 extent)
    {
        float x = static_cast<float>(rect.left);
        float y = static_cast<float>(rect.top);
        const float width = static_cast<float>(rect.right - rect.left);
        const float height = static_cast<float>(rect.bottom - rect.top);
        // Centring wins if both flags are set. In a rectangle from 100 to 300, text 60 wide starts
        // at 170 centred or 240 right-aligned; text wider than the rectangle starts left of it.
        if (format & DT_CENTER)
            x += (width - extent.x) * 0.5f;
        else if (format & DT_RIGHT)
            x += width - extent.x;
        if (format & DT_VCENTER)
            y += (height - extent.y) * 0.5f;
        else if (format & DT_BOTTOM)
            y += height - extent.y;
        return ImVec2(x, y);
    }

    ULONG m_references = 1;
    IDirect3DDevice9* m_pDevice;
    int m_pixelHeight;
    bool m_bold;
    bool m_lost = false;
};

}  // namespace

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT, UINT weight, UINT, BOOL, DWORD, DWORD, DWORD,
                        DWORD, LPCWSTR, ID3DXFont** font)
{
    if (!device || !font)
        return D3DERR_INVALIDCALL;
    *font = nullptr;
    // The sign is dropped, so -20 and 20 both give 20 pixels, while 0 selects 16.
    const int pixelHeight = height == 0 ? 16 : (height < 0 ? -height : height);
    // Weights collapse into two cuts: 400 gives regular, 700 gives bold.
    Font* created = new (std::nothrow) Font(device, pixelHeight, weight >= 600);
    if (!created)
        return E_OUTOFMEMORY;
    *font = created;
    return S_OK;
}
