// The atlas registry of the GUI's fonts. The registry is plain data on purpose: the framework's
// teardown runs at process exit and may still draw, after ordinary static objects of this
// library could already have been destroyed.
#include "gui/GuiFonts.h"

#include "os/Fonts.h"

#include <imgui.h>

#include <cstdio>

namespace kxgui {
namespace {

struct FontEntry {
    ImGuiContext* context;
    int pixelHeight;
    bool bold;
    ImFont* font;
};

constexpr int kMaxFonts = 16;
FontEntry g_fonts[kMaxFonts];
int g_fontCount = 0;

ImFont* addFont(int pixelHeight, bool bold)
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const std::string path = LiberationSansPath(bold);
    if (!path.empty())
        if (ImFont* font = atlas->AddFontFromFileTTF(path.c_str(), static_cast<float>(pixelHeight)))
            return font;
    std::fprintf(stderr, "Liberation Sans (fonts-liberation2) not found: using the built-in font\n");
    ImFontConfig config;
    config.SizePixels = static_cast<float>(pixelHeight);
    return atlas->AddFontDefault(&config);
}

}  // namespace

ImFont* AcquireFont(int pixelHeight, bool bold)
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context)
        return nullptr;
    for (int i = 0; i < g_fontCount; ++i) {
        const FontEntry& entry = g_fonts[i];
        if (entry.context == context && entry.pixelHeight == pixelHeight && entry.bold == bold)
            return entry.font;
    }
    ImFont* font = addFont(pixelHeight, bold);
    if (g_fontCount < kMaxFonts)
        g_fonts[g_fontCount++] = {context, pixelHeight, bold, font};
    return font;
}

void ForgetFonts()
{
    if (ImGui::GetCurrentContext())
        ImGui::GetIO().Fonts->Clear();
    g_fontCount = 0;
}

}  // namespace kxgui
