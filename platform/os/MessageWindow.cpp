// The message window (see MessageWindow.h): its layout from the text's measured size, one ImGui
// frame per event so that a press and a release of the button are seen apart, and the events of
// other windows kept aside while it waits.
#include "os/MessageWindow.h"

#include "os/Fonts.h"
#include "os/SdlImGuiDraw.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace kxos {
namespace {

constexpr float kFontPixels = 15.0f;
constexpr float kPadding = 18.0f;
constexpr float kTextWidth = 420.0f;  // the widest line before the text wraps
constexpr float kButtonWidth = 88.0f;
constexpr float kButtonHeight = 28.0f;
constexpr float kMinimumWidth = 240.0f;

struct Layout {
    float width;
    float height;
    float wrapWidth;
    ImVec2 button;  // top left
};

Layout layOut(const ImFont* font, const std::string& text)
{
    const ImVec2 textSize = font->CalcTextSizeA(kFontPixels, FLT_MAX, kTextWidth, text.c_str());
    Layout layout{};
    layout.wrapWidth = kTextWidth;
    layout.width = std::max(textSize.x + 2.0f * kPadding, kMinimumWidth);
    layout.height = kPadding + textSize.y + kPadding + kButtonHeight + kPadding;
    layout.button = ImVec2((layout.width - kButtonWidth) * 0.5f, layout.height - kPadding - kButtonHeight);
    return layout;
}

// The GUI's font in the box's own atlas, built at once: the layout measures the text with it.
const ImFont* loadFont()
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const std::string path = LiberationSansPath(false);
    ImFont* font = path.empty() ? nullptr : atlas->AddFontFromFileTTF(path.c_str(), kFontPixels);
    if (!font) {
        ImFontConfig config;
        config.SizePixels = kFontPixels;
        font = atlas->AddFontDefault(&config);
    }
    atlas->Build();
    return font;
}

// Everything the window holds, released in reverse order whatever happened; the GUI context,
// the GL context and the keyboard focus are where they were before (the framework's) afterwards.
class Session {
public:
    explicit Session(bool handsFocus)
        : m_previousContext(ImGui::GetCurrentContext()),
          m_previousGlWindow(SDL_GL_GetCurrentWindow()),
          m_previousGlContext(SDL_GL_GetCurrentContext()),
          m_previousFocus(SDL_GetKeyboardFocus()),
          m_handsFocus(handsFocus)
    {
        m_videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        m_context = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_context);
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().LogFilename = nullptr;
        ImGui::StyleColorsDark();
    }

    ~Session()
    {
        if (m_fontTexture)
            SDL_DestroyTexture(m_fontTexture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
        // The keyboard goes back where it was: without a window manager nobody else does it.
        if (m_handsFocus && m_window && m_previousFocus)
            SDL_SetWindowInputFocus(m_previousFocus);
        ImGui::DestroyContext(m_context);
        ImGui::SetCurrentContext(m_previousContext);
        if (m_previousGlContext)
            SDL_GL_MakeCurrent(m_previousGlWindow, m_previousGlContext);
        for (SDL_Event& event : m_kept)
            SDL_PushEvent(&event);
        if (m_videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool open(const std::string& caption, const Layout& layout)
    {
        if (!m_videoStarted)
            return false;
        m_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    static_cast<int>(layout.width), static_cast<int>(layout.height),
                                    SDL_WINDOW_HIDDEN);
        if (!m_window)
            return false;
        // Software rendering into the window's own framebuffer: the box must also show when the
        // graphics driver is what failed, and must leave the program's GL context alone (SDL
        // would otherwise back the framebuffer with a GL texture of a context of its own).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_renderer)
            return false;
        m_fontTexture = CreateFontTexture(m_renderer);
        if (!m_fontTexture)
            return false;
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
        // Without a window manager nobody else gives a new window the keyboard. With one, focus
        // is its business: a reparenting manager maps the frame after the window, and asking for
        // the focus of a window not yet viewable is an X error that ends the program.
        if (m_handsFocus)
            SDL_SetWindowInputFocus(m_window);
        return true;
    }

    SDL_Window* window() const { return m_window; }
    SDL_Renderer* renderer() const { return m_renderer; }
    void keep(const SDL_Event& event) { m_kept.push_back(event); }

private:
    ImGuiContext* m_previousContext;
    SDL_Window* m_previousGlWindow;
    SDL_GLContext m_previousGlContext;
    SDL_Window* m_previousFocus;
    bool m_handsFocus;
    ImGuiContext* m_context = nullptr;
    bool m_videoStarted = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_fontTexture = nullptr;
    std::vector<SDL_Event> m_kept;
};

// One frame of the box; true when this frame saw OK clicked.
bool drawFrame(const Session& session, const Layout& layout, const std::string& text)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(layout.width, layout.height);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("message", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorPos(ImVec2(kPadding, kPadding));
    ImGui::PushTextWrapPos(kPadding + layout.wrapWidth);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::SetCursorPos(layout.button);
    const bool clicked = ImGui::Button("OK", ImVec2(kButtonWidth, kButtonHeight));
    ImGui::End();
    ImGui::Render();

    SDL_SetRenderDrawColor(session.renderer(), 0, 0, 0, 255);
    SDL_RenderClear(session.renderer());
    RenderDrawData(session.renderer(), ImGui::GetDrawData());
    SDL_RenderPresent(session.renderer());
    return clicked;
}

bool isDismissKey(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE;
}

Uint32 windowOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    default:
        return 0;
    }
}

// Feeds one event of the box to ImGui or answers that it dismisses the box.
bool handleOwnEvent(const SDL_Event& event)
{
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN:
        return isDismissKey(event.key.keysym.sym);
    case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        io.MousePos = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        if (event.button.button == SDL_BUTTON_LEFT)
            io.MouseDown[0] = event.type == SDL_MOUSEBUTTONDOWN;
        return false;
    default:
        return false;
    }
}

// Handles one event; true when it ends the wait. Window events of other windows and a request
// to quit are kept for their owner (a quit also ends the wait); other windows' input is dropped.
bool handleEvent(Session& session, const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        session.keep(event);
        return true;
    }
    const Uint32 own = SDL_GetWindowID(session.window());
    const Uint32 target = windowOf(event);
    if (target == own)
        return handleOwnEvent(event);
    if (event.type == SDL_WINDOWEVENT)
        session.keep(event);
    return false;
}

}  // namespace

bool ShowMessageWindow(const std::string& caption, const std::string& text, bool handFocus)
{
    Session session(handFocus);
    const ImFont* font = loadFont();
    const Layout layout = layOut(font, text);
    if (!session.open(caption, layout))
        return false;
    for (;;) {
        if (drawFrame(session, layout, text))
            return true;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 250) && handleEvent(session, event))
            return true;
    }
}

}  // namespace kxos
