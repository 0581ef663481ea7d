// The fonts of the GUI and the overlay text: Liberation Sans (regular for the dialogs, bold for
// the overlay), which stands in for Arial, loaded into the Dear ImGui font atlas on first use
// from where os/Fonts.h finds the files.
#pragma once

struct ImFont;

namespace kxgui {

// The dialogs' font size in pixels (the original's default dialog font was 14-pixel Arial).
constexpr int kDialogFontPixels = 14;

// The font of that size and cut in the current GUI context's atlas, added on first use (the
// atlas is then rebuilt before the next drawing). Falls back to ImGui's built-in font when the
// Liberation files are missing. nullptr without a GUI context.
ImFont* AcquireFont(int pixelHeight, bool bold);

// The GUI context's fonts are going away with its GL objects: forget them.
void ForgetFonts();

}  // namespace kxgui
