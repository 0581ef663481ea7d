// SDL events become the window messages of the original platform, so that the program's
// message callback and the GUI's dialogs see (message, wParam, lParam) as they were designed
// for. Pure functions: the framework feeds them its events, tests feed them synthetic ones.
#pragma once

#include "framework/WinMessages.h"

#include <SDL.h>

#include <vector>

struct WindowMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What the translation needs to know of the window beyond the event itself.
struct WindowFacts {
    bool maximized = false;
    int width = 0;
    int height = 0;
    int mouseX = 0;  // where the mouse is, for wheel messages
    int mouseY = 0;
};

// The virtual-key code of an SDL key (letters as upper case), 0 for keys without one.
UINT VirtualKeyFromKeycode(SDL_Keycode key);

// Zero or more messages for one event.
std::vector<WindowMessage> TranslateEvent(const SDL_Event& event, const WindowFacts& facts);

// True for the four key messages, and then whether it is a key-down and Alt was held.
bool IsKeyMessage(UINT msg);
bool IsKeyDownMessage(UINT msg);
bool IsAltHeld(LPARAM lParam);
