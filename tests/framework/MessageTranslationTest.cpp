// SDL events to window messages: the codes and lParam bits that the keyboard callback, the
// full-screen toggle and the dialogs read.
#include "framework/MessageTranslation.h"

#include <gtest/gtest.h>

namespace {

// The remaining fields stay zero. The repeat flag stands for a key that is being held down, which
// the translation reports in the previously-down bit.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod, bool repeat = false)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

// A wrong count is recorded without ending the test. For an empty list a zero message is returned,
// because front() on an empty vector is undefined.
WindowMessage only(const std::vector<WindowMessage>& messages)
{
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? WindowMessage{0, 0, 0} : messages.front();
}

TEST(MessageTranslation, KeysBecomeVirtualKeyMessagesWithTheirBits)
{
    const struct {
        Uint32 type;
        SDL_Keycode key;
        Uint16 mod;
        bool repeat;
        UINT msg;
        WPARAM vk;
        // previouslyDown is expected for a repeated key-down, as in the E row, and for every
        // key-up, since a key being released was down. Shift changes nothing: Q stays 'Q'.
        bool alt, previouslyDown, up;
    } cases[] = {
        {SDL_KEYDOWN, SDLK_q, KMOD_NONE, false, WM_KEYDOWN, 'Q', false, false, false},
        {SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT, false, WM_KEYDOWN, 'Q', false, false, false},
        {SDL_KEYDOWN, SDLK_e, KMOD_NONE, true, WM_KEYDOWN, 'E', false, true, false},
        {SDL_KEYUP, SDLK_p, KMOD_NONE, false, WM_KEYUP, 'P', false, true, true},
        {SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, false, WM_SYSKEYDOWN, VK_RETURN, true, false, false},
        {SDL_KEYUP, SDLK_a, KMOD_RALT, false, WM_SYSKEYUP, 'A', true, true, true},
        {SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, false, WM_KEYDOWN, VK_ESCAPE, false, false, false},
        {SDL_KEYDOWN, SDLK_7, KMOD_NONE, false, WM_KEYDOWN, '7', false, false, false},
        {SDL_KEYDOWN, SDLK_F5, KMOD_NONE, false, WM_KEYDOWN, VK_F1 + 4, false, false, false},
    };
    for (const auto& c : cases) {
        // Keys need no facts about the window, so default ones are passed.
        const WindowMessage m = only(TranslateEvent(keyEvent(c.type, c.key, c.mod, c.repeat), {}));
        EXPECT_EQ(m.msg, c.msg) << c.key;
        EXPECT_EQ(m.wParam, c.vk) << c.key;
        EXPECT_EQ(IsAltHeld(m.lParam), c.alt) << c.key;
        EXPECT_EQ((m.lParam & KF_REPEAT_BIT) != 0, c.previouslyDown) << c.key;
        EXPECT_EQ((m.lParam & KF_UP_BIT) != 0, c.up) << c.key;
        EXPECT_EQ(IsKeyDownMessage(m.msg), c.type == SDL_KEYDOWN) << c.key;
    }
}

TEST(MessageTranslation, KeysWithoutVirtualKeyGiveNoMessage)
{
    // A key without a counterpart yields an empty list, not a message with key code 0 that
    // callbacks would have to filter out.
    EXPECT_TRUE(TranslateEvent(keyEvent(SDL_KEYDOWN, SDLK_KP_5, KMOD_NONE), {}).empty());
}

TEST(MessageTranslation, MouseMessagesCarrySignedClientPoints)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Each coordinate travels in 16 bits: -12 is stored as 0xFFF4. It has to be read back with the
    // signed macros, as LOWORD would give 65524.
    motion.motion.x = -12;
    motion.motion.y = 340;
    motion.motion.state = SDL_BUTTON_LMASK;
    const WindowMessage move = only(TranslateEvent(motion, {}));
    EXPECT_EQ(move.msg, WM_MOUSEMOVE);
    EXPECT_EQ(move.wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(move.lParam), -12);
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), 340);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 100;
    button.button.y = 560;
    // Indexed by clicks - 1: only a count of exactly 2 is a double click, and the third quick
    // click is a plain press again.
    const UINT expected[] = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN};
    for (Uint8 clicks = 1; clicks <= 3; ++clicks) {
        button.button.clicks = clicks;
        const WindowMessage down = only(TranslateEvent(button, {}));
        EXPECT_EQ(down.msg, expected[clicks - 1]);
        EXPECT_EQ(GET_X_LPARAM(down.lParam), 100);
        EXPECT_EQ(GET_Y_LPARAM(down.lParam), 560);
    }
    button.type = SDL_MOUSEBUTTONUP;
    EXPECT_EQ(only(TranslateEvent(button, {})).msg, WM_LBUTTONUP);
    // Releasing the right button gives no message, although the same event for the left one does.
    button.button.button = SDL_BUTTON_RIGHT;
    EXPECT_TRUE(TranslateEvent(button, {}).empty());
}

TEST(MessageTranslation, WheelCarriesNotchesAndTheMousePosition)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    // The position comes from these facts and not from the wheel event, whose own position is left
    // at zero here.
    WindowFacts facts;
    facts.mouseX = 30;
    facts.mouseY = 40;
    const WindowMessage m = only(TranslateEvent(wheel, facts));
    EXPECT_EQ(m.msg, WM_MOUSEWHEEL);
    // Two notches back give -2 * 120 = -240, so the sign has to survive the packing into wParam.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -2 * WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 40);
}

TEST(MessageTranslation, WindowEventsBecomeSizeAndClose)
{
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    window.window.data1 = 1100;
    window.window.data2 = 700;
    // The size event itself does not say whether the window is maximized; that comes from the
    // facts. The same event is therefore translated twice, first as restored, then as maximized.
    // Width 1100 goes into the low word and height 700 into the high word.
    WindowFacts facts;
    WindowMessage m = only(TranslateEvent(window, facts));
    EXPECT_EQ(m.msg, WM_SIZE);
    EXPECT_EQ(m.wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(m.lParam)), 1100);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(m.lParam)), 700);
    facts.maximized = true;
    EXPECT_EQ(only(TranslateEvent(window, facts)).wParam, SIZE_MAXIMIZED);

    window.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // The facts still say maximized at this point, so the minimize event has to win over them.
    EXPECT_EQ(only(TranslateEvent(window, facts)).wParam, SIZE_MINIMIZED);
    window.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(only(TranslateEvent(window, facts)).msg, WM_CLOSE);
    window.window.event = SDL_WINDOWEVENT_MOVED;
    // Moving the window is of no interest to the receivers and gives no message.
    EXPECT_TRUE(TranslateEvent(window, facts).empty());
}

}  // namespace
