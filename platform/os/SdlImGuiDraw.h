// Dear ImGui drawn through an SDL renderer, for the one window of ours that must not depend on
// OpenGL: the message window (MessageWindow.h), which also reports that the graphics device
// could not be made. The font atlas becomes one SDL texture; each draw command becomes one
// clipped SDL_RenderGeometryRaw call.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;
struct ImDrawData;

namespace kxos {

// The current ImGui context's font atlas as a texture of renderer, set as the atlas's texture
// ID; nullptr when the texture cannot be made. The caller destroys it.
SDL_Texture* CreateFontTexture(SDL_Renderer* renderer);

// Renders one finished ImGui frame's draw data.
void RenderDrawData(SDL_Renderer* renderer, const ImDrawData* drawData);

}  // namespace kxos
