// See SdlImGuiDraw.h. ImGui's packed colours (IM_COL32) hold red in their lowest byte, so in
// memory they are the bytes r, g, b, a of an SDL_Color, and a vertex's colour can be handed to
// SDL as it is.
#include "os/SdlImGuiDraw.h"

#include <SDL.h>
#include <imgui.h>

#include <cmath>
#include <cstddef>

namespace kxos {

SDL_Texture* CreateFontTexture(SDL_Renderer* renderer)
{
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture)
        return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    io.Fonts->SetTexID(static_cast<ImTextureID>(texture));
    return texture;
}

void RenderDrawData(SDL_Renderer* renderer, const ImDrawData* drawData)
{
    for (int list = 0; list < drawData->CmdListsCount; ++list) {
        const ImDrawList* commands = drawData->CmdLists[list];
        const ImDrawVert* vertices = commands->VtxBuffer.Data;
        const ImDrawIdx* indices = commands->IdxBuffer.Data;
        for (const ImDrawCmd& command : commands->CmdBuffer) {
            if (command.UserCallback)
                continue;  // the message window adds none
            const SDL_Rect clip{static_cast<int>(command.ClipRect.x), static_cast<int>(command.ClipRect.y),
                                static_cast<int>(std::ceil(command.ClipRect.z - command.ClipRect.x)),
                                static_cast<int>(std::ceil(command.ClipRect.w - command.ClipRect.y))};
            if (clip.w <= 0 || clip.h <= 0)
                continue;
            SDL_RenderSetClipRect(renderer, &clip);
            const ImDrawVert* first = vertices + command.VtxOffset;
            SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(command.GetTexID()), &first->pos.x,
                                  sizeof(ImDrawVert), reinterpret_cast<const SDL_Color*>(&first->col),
                                  sizeof(ImDrawVert), &first->uv.x, sizeof(ImDrawVert),
                                  commands->VtxBuffer.Size - static_cast<int>(command.VtxOffset),
                                  indices + command.IdxOffset, static_cast<int>(command.ElemCount),
                                  sizeof(ImDrawIdx));
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace kxos
