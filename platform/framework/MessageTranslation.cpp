// SDL events to window messages. Key messages carry the Windows lParam bits that the
// framework and the program read (Alt, repeat, key-up); with Alt held a key becomes a
// "system" key, as Alt+Enter's full-screen toggle expects.
#include "framework/MessageTranslation.h"

namespace {

struct KeyName {
    SDL_Keycode key;
    UINT vk;
};

// Both Enter keys, and the left and right of each modifier, share one code, so the callbacks can't
// tell them apart. Letters, digits and F1 to F12 are worked out by range in VirtualKeyFromKeycode
// and need no entry here.
constexpr KeyName kNamedKeys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},        {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},  {SDLK_RCTRL, VK_CONTROL},  {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},      {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},   {SDLK_PAGEDOWN, VK_NEXT},  {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},      {SDLK_LEFT, VK_LEFT},      {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},    {SDLK_DOWN, VK_DOWN},      {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
};

// Builds lParam from a repeat count of 1 plus the flag bits. Pressing Enter with Alt held gives
// WM_SYSKEYDOWN with 0x20000001; releasing a key without Alt gives WM_KEYUP with 0xC0000001.
WindowMessage keyMessage(const SDL_KeyboardEvent& key)
{
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    LPARAM lParam = 1;  // repeat count
    if (alt)
        lParam |= KF_ALTDOWN_BIT;
    // The bit says that the key was down before this message, which holds for a release as well as
    // for an auto-repeat.
    if (!down || key.repeat)
        lParam |= KF_REPEAT_BIT;
    if (!down)
        lParam |= KF_UP_BIT;
    const UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    return {msg, VirtualKeyFromKeycode(key.keysym.sym), lParam};
}

std::vector<WindowMessage> windowEventMessages(const SDL_WindowEvent& window, const WindowFacts& facts)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The new size comes from the event itself, whereas the restore case below has to take it
        // from the facts, because a restore event carries none.
        return {{WM_SIZE, facts.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(window.data1, window.data2)}};
    case SDL_WINDOWEVENT_MINIMIZED:
        return {{WM_SIZE, SIZE_MINIMIZED, 0}};
    case SDL_WINDOWEVENT_RESTORED:
        return {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(facts.width, facts.height)}};
    case SDL_WINDOWEVENT_CLOSE:
        return {{WM_CLOSE, 0, 0}};
    default:
        return {};
    }
}

}  // namespace

// Relies on SDL keeping letters, digits and F1 to F12 in unbroken runs, so an offset within the
// run is enough: SDLK_c becomes 'C' (0x43) and SDLK_F5 becomes 0x70 + 4 = 0x74.
UINT VirtualKeyFromKeycode(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    for (const KeyName& named : kNamedKeys)
        if (named.key == key)
            return named.vk;
    return 0;
}

std::vector<WindowMessage> TranslateEvent(const SDL_Event& event, const WindowFacts& facts)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const WindowMessage message = keyMessage(event.key);
        // A key without a virtual-key code produces no message at all, so neither callback hears
        // of it. Keypad digits are among these.
        if (message.wParam == 0)
            return {};
        return {message};
    }
    case SDL_MOUSEMOTION: {
        // Only the left button is reported as held; dragging with another button looks like a
        // plain move.
        const WPARAM buttons = (event.motion.state & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0;
        return {{WM_MOUSEMOVE, buttons, MAKELPARAM(event.motion.x, event.motion.y)}};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT)
            return {};
        const LPARAM point = MAKELPARAM(event.button.x, event.button.y);
        // The button is no longer held at its release, so wParam is 0 here and MK_LBUTTON for the
        // presses below.
        if (event.type == SDL_MOUSEBUTTONUP)
            return {{WM_LBUTTONUP, 0, point}};
        // Every second click of a quick series is a double click, as on the original platform.
        const UINT msg = event.button.clicks % 2 == 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        return {{msg, MK_LBUTTON, point}};
    }
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its steps with the opposite sign, which is turned back here. One
        // notch towards the user gives -120.
        const int delta = (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1) * event.wheel.y * WHEEL_DELTA;
        // Purely sideways scrolling has no vertical step and sends nothing.
        if (delta == 0)
            return {};
        // The cast to 16 bits keeps the sign bits out of the rest of wParam: -120 becomes 0xFF88,
        // then 0xFF880000, and GET_WHEEL_DELTA_WPARAM reads -120 back from the high word.
        const WPARAM wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16;
        return {{WM_MOUSEWHEEL, wParam, MAKELPARAM(facts.mouseX, facts.mouseY)}};
    }
    case SDL_WINDOWEVENT:
        return windowEventMessages(event.window, facts);
    case SDL_QUIT:
        // A request to quit the application takes the same path as closing the window, so the
        // message callback can mark it handled.
        return {{WM_CLOSE, 0, 0}};
    default:
        return {};
    }
}

bool IsKeyMessage(UINT msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

bool IsKeyDownMessage(UINT msg)
{
    return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
}

bool IsAltHeld(LPARAM lParam)
{
    return (lParam & KF_ALTDOWN_BIT) != 0;
}
