// The message box (see Os.h): SDL's own box where it can show one and take the keyboard, else
// our message window, else - with no display at all - a line on standard error. Also the two
// questions about the display that it shares with the framework's window creation.
#include "os/Os.h"

#include "os/MessageWindow.h"
#include "os/WindowManager.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

Uint32 sdlIcon(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// SDL's box where it works as a box should; ours where SDL's fails (no X core fonts, no
// zenity) and where it could not take the keyboard (X11 without a window manager), which ours
// then takes itself.
bool showOnDisplay(const std::string& caption, const std::string& text, UINT type)
{
    // The headless drivers that tests ask for have nothing to show a box on.
    if (!DisplayNamed() || IsHeadlessVideoDriver(std::getenv("SDL_VIDEODRIVER")))
        return false;
    const bool unmanaged = X11DisplayWithoutWindowManager();
    if (!unmanaged && SDL_ShowSimpleMessageBox(sdlIcon(type), caption.c_str(), text.c_str(), nullptr) == 0)
        return true;
    return kxos::ShowMessageWindow(caption, text, unmanaged);
}

}  // namespace

bool DisplayNamed()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool IsHeadlessVideoDriver(const char* name)
{
    return name && (std::string_view(name) == "offscreen" || std::string_view(name) == "dummy");
}

int MessageBoxW(HWND /*owner*/, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const std::string utf8Text = ToUtf8(text ? text : L"");
    const std::string utf8Caption = ToUtf8(caption ? caption : L"");
    if (!showOnDisplay(utf8Caption, utf8Text, type))
        std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    return IDOK;
}
