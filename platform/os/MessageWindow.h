// Our own message box, for displays where SDL's cannot show one (its X11 box needs X core
// fonts, its Wayland box needs zenity): a small window titled with the caption, holding the
// text and an OK button, drawn with Dear ImGui through SDL's software renderer, so that it needs
// no OpenGL and can also report that the graphics device could not be made. It is raised, and
// it waits until Return, Escape, a click on OK or the window's close button dismisses it.
#pragma once

#include <string>

namespace kxos {

// Shows the window and waits for its dismissal; false when no window could be shown (no video
// driver, no renderer), in which case nothing was shown. Events of other windows that arrive
// meanwhile are kept for their owner; their input is dropped, as a modal box does. With
// handFocus (where no window manager gives a new window the keyboard: WindowManager.h) the
// window takes the keyboard itself and hands it back to its previous owner when it closes.
bool ShowMessageWindow(const std::string& caption, const std::string& text, bool handFocus);

}  // namespace kxos
