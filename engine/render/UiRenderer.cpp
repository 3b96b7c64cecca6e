#include "engine/render/UiRenderer.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Gl.h"
#include "engine/ui/Chart.h"
#include "engine/ui/Controls.h"

namespace engine::render {
namespace {

constexpr float kFontPixels = 18;
// The large font: printable ASCII only (numbers, "GO!", short banners), so its
// atlas stays small.
constexpr float kLargeFontPixels = 112;
const ImWchar kLargeGlyphs[] = {0x0020, 0x007E, 0};

bool IsPrintableAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

const char* kUiFont = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";
// Latin-1 (the cent sign among it), the dashes and arrows, the true minus
// sign of the tuner's read-out ("A4 \u221212\u00a2"), and the flat, natural
// and sharp signs the menus write note names with (FreeSans has them all).
const ImWchar kUiGlyphs[] = {0x0020, 0x00FF, 0x2010, 0x2015, 0x2190, 0x2193, 0x2212, 0x2212, 0x266D, 0x266F, 0};

// A stick pushed less than this far does not move the menu's focus.
constexpr float kStickDeadZone = 0.5f;
// Flags past ImGui's inputs: the left stick, pushed, counts as the d-pad.
constexpr int kStickLeft = ImGuiNavInput_COUNT, kStickRight = kStickLeft + 1, kStickUp = kStickLeft + 2,
              kStickDown = kStickLeft + 3;
static_assert(kStickDown < 28, "UiRenderer keeps one flag per navigation input");

// Which navigation input a controller button stands for, or -1.
int NavInputForPad(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return ImGuiNavInput_Activate;
        case SDL_CONTROLLER_BUTTON_B: return ImGuiNavInput_Cancel;
        case SDL_CONTROLLER_BUTTON_Y: return ImGuiNavInput_Input;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return ImGuiNavInput_DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ImGuiNavInput_DpadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return ImGuiNavInput_DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return ImGuiNavInput_DpadDown;
        default: return -1;
    }
}

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Integer fields take digits and a leading sign only.
int IntegerFilter(ImGuiInputTextCallbackData* data) {
    ImWchar c = data->EventChar;
    return (c >= '0' && c <= '9') || c == '-' || c == '+' ? 0 : 1;
}

}  // namespace

UiRenderer::UiRenderer(Window& window) : m_Window(window) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // layout comes from the controls, never from a file
    io.LogFilename = nullptr;
    io.BackendPlatformName = "notekart_sdl2";
    // The menus are worked by keyboard and controller too: arrows, d-pad or
    // stick move the focus, Space, Enter or A choose, Escape or B back out.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
    io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
    // SDL hands out a fresh copy each time; ImGui reads it at once, so one is kept until the next.
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = [](void* self) -> const char* {
        auto* ui = static_cast<UiRenderer*>(self);
        if (ui->m_Clipboard) SDL_free(ui->m_Clipboard);
        ui->m_Clipboard = SDL_GetClipboardText();
        return ui->m_Clipboard;
    };
    ImGui::StyleColorsDark();
    // Opaque controls: the menu sits over a moving 3D picture and must read clearly.
    ImVec4* colors = ImGui::GetStyle().Colors;
    colors[ImGuiCol_Button] = ImVec4(0.16f, 0.35f, 0.62f, 1.0f);
    colors[ImGuiCol_FrameBg] = ImVec4(0.12f, 0.2f, 0.33f, 1.0f);
    colors[ImGuiCol_PopupBg].w = 1.0f;
    ImGui::GetStyle().WindowRounding = 0;
    ImGui::GetStyle().FrameRounding = 4;
    SDL_GL_MakeCurrent(window.handle(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    MakeFonts(UiLayout::UiScale(glm::vec2(window.windowSize())));
    m_ListenerId = window.AddListener([this](const SDL_Event& e) { return HandleEvent(e); });
    if (previous) ImGui::SetCurrentContext(previous);
}

UiRenderer::~UiRenderer() {
    m_Window.RemoveListener(m_ListenerId);
    SDL_GL_MakeCurrent(m_Window.handle(), m_Window.glContext());
    ImGui::SetCurrentContext(m_Context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(m_Context);
    if (m_Clipboard) SDL_free(m_Clipboard);
}

void UiRenderer::MakeFonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    static const ImGuiStyle kStyle = ImGui::GetStyle();  // as set up above, at scale 1
    ImGui::GetStyle() = kStyle;
    ImGui::GetStyle().ScaleAllSizes(scale);
    io.Fonts->Clear();
    m_LargeFont = nullptr;
    if (FILE* f = std::fopen(kUiFont, "rb")) {
        std::fclose(f);
        m_BaseFontSize = std::round(kFontPixels * scale);
        io.Fonts->AddFontFromFileTTF(kUiFont, m_BaseFontSize, nullptr, kUiGlyphs);
        m_LargeFont = io.Fonts->AddFontFromFileTTF(kUiFont, std::round(kLargeFontPixels * scale), nullptr, kLargeGlyphs);
    } else {
        io.Fonts->AddFontDefault();
        m_BaseFontSize = 13;
    }
    // The first atlas is uploaded with the backend's other objects at the
    // first frame; a new one replaces the old at once.
    if (m_Scale > 0) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    m_Scale = scale;
}

namespace {

// A key that types a character (a letter, a digit, a sign, the space), not a
// shortcut: no Ctrl, left Alt or Super held (AltGr types characters).
bool StartsText(const SDL_Keysym& key) {
    if (key.mod & (KMOD_CTRL | KMOD_LALT | KMOD_GUI)) return false;
    return key.sym >= SDLK_SPACE && key.sym != SDLK_DELETE && !(key.sym & SDLK_SCANCODE_MASK);
}

}  // namespace

bool UiRenderer::HandleEvent(const SDL_Event& e) {
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    auto buttonIndex = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
    switch (e.type) {
        case SDL_MOUSEMOTION: io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN: {
            io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            int i = buttonIndex(e.button.button);
            if (i >= 0) m_MouseHeld[i] = m_MousePressed[i] = true;
            // A click chooses where to type, over a field focused before it.
            m_StartTypingIn = nullptr;
            m_PendingText.clear();
            return io.WantCaptureMouse;
        }
        case SDL_MOUSEBUTTONUP: {
            io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            int i = buttonIndex(e.button.button);
            if (i >= 0) m_MouseHeld[i] = false;
            break;
        }
        case SDL_MOUSEWHEEL: m_MouseWheel += static_cast<float>(e.wheel.y); break;
        case SDL_TEXTINPUT:
            if (m_StartTypingIn && !m_Typing) {
                m_PendingText += e.text.text;
                return true;
            }
            io.AddInputCharactersUTF8(e.text.text);
            return m_Typing;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const int sc = e.key.keysym.scancode;
            const Uint16 mod = e.key.keysym.mod;
            // Outside a text field, Tab walks through every control (ImGui's own
            // Tab stops at text fields only) and Enter chooses, like Space.
            const bool navKey = !m_Typing && (sc == SDL_SCANCODE_TAB || sc == SDL_SCANCODE_RETURN);
            if (navKey && sc == SDL_SCANCODE_TAB && down) {
                // In reading order (see m_Focusables), not by position as ImGui's own moves go.
                m_TabSteps += (mod & KMOD_SHIFT) ? -1 : 1;
                m_NavRequested = true;
            }
            if (navKey && !e.key.repeat && sc == SDL_SCANCODE_RETURN) SetNavInput(ImGuiNavInput_Activate, down);
            if (sc >= 0 && sc < IM_ARRAYSIZE(io.KeysDown) && !(navKey && down && sc == SDL_SCANCODE_TAB))
                io.KeysDown[sc] = down;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
            if (down && !e.key.repeat && sc == SDL_SCANCODE_F3) m_Overlay = !m_Overlay;
            if (down && !m_Typing && StartsText(e.key.keysym)) {
                const UiControl* field = m_StartTypingIn ? m_StartTypingIn : m_Focused;
                if (const auto* f = dynamic_cast<const InputField*>(field); f && f->interactable) {
                    m_StartTypingIn = field;
                    return true;
                }
            }
            // Escape closes an open dropdown and nothing else: the menu stays.
            if (down && sc == SDL_SCANCODE_ESCAPE && m_OpenDropdown) return true;
            // A key going down while typing belongs to the field; a key going up
            // is passed on, or a key held before typing began would stay held.
            return down && m_Typing;
        }
        // Controllers drive the game too: their events are never kept from it.
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (int nav = NavInputForPad(e.cbutton.button); nav >= 0)
                SetNavInput(nav, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
                // ImGui's own stick inputs scroll; the menus want the stick to move the focus like the d-pad.
                SetNavInput(x ? kStickLeft : kStickUp, v <= -kStickDeadZone);
                SetNavInput(x ? kStickRight : kStickDown, v >= kStickDeadZone);
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_MouseHeld = {};
            break;
        default: break;
    }
    return false;
}

void UiRenderer::SetNavInput(int input, bool down) {
    if (input < 0 || input >= static_cast<int>(m_NavHeld.size())) return;
    if (down && !m_NavHeld[input]) m_NavPressed[input] = true;
    m_NavHeld[input] = down;
}

void UiRenderer::Draw(Scene& scene) {
    SDL_GL_MakeCurrent(m_Window.handle(), m_Window.glContext());
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    const glm::ivec2 win = m_Window.windowSize(), drawable = m_Window.drawableSize();
    io.DisplaySize = ImVec2(static_cast<float>(win.x), static_cast<float>(win.y));
    if (win.x > 0 && win.y > 0)
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(drawable.x) / static_cast<float>(win.x),
                                            static_cast<float>(drawable.y) / static_cast<float>(win.y));
    const float frameSeconds = scene.engine().time().unscaledDeltaTime();
    io.DeltaTime = std::max(frameSeconds, 1e-4f);
    for (std::size_t i = 0; i < m_MouseHeld.size(); ++i) {
        io.MouseDown[i] = m_MouseHeld[i] || m_MousePressed[i];
        m_MousePressed[i] = false;
    }
    io.MouseWheel = m_MouseWheel;
    m_MouseWheel = 0;
    // ImGui clears these at the end of each frame and adds the keyboard's own in NewFrame.
    auto navDown = [this](int i) { return m_NavHeld[i] || m_NavPressed[i]; };
    m_NavRequested = false;
    for (std::size_t i = 0; i < m_NavPressed.size(); ++i) m_NavRequested = m_NavRequested || m_NavPressed[i];
    for (int sc : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE})
        m_NavRequested = m_NavRequested || io.KeysDown[sc];
    for (int i = 0; i < ImGuiNavInput_COUNT; ++i)
        if (navDown(i)) io.NavInputs[i] = 1.0f;
    const std::pair<int, int> stickAsDpad[] = {{kStickLeft, ImGuiNavInput_DpadLeft},
                                               {kStickRight, ImGuiNavInput_DpadRight},
                                               {kStickUp, ImGuiNavInput_DpadUp},
                                               {kStickDown, ImGuiNavInput_DpadDown}};
    for (auto [stick, dpad] : stickAsDpad)
        if (navDown(stick)) io.NavInputs[dpad] = 1.0f;
    m_NavPressed = {};

    // Controls are laid out in the picture's frame (the whole window unless a
    // fixed picture size is shown with bars).
    const glm::ivec4 picture = m_Window.pictureRectInWindow();
    const glm::vec2 screen(static_cast<float>(picture.z), static_cast<float>(picture.w));
    if (const float scale = UiLayout::UiScale(screen); scale != m_Scale) MakeFonts(scale);

    // The characters typed while a focused field was starting its edit.
    if (m_StartTypingIn && (m_Typing || m_StartTypingIn != m_Focused)) {
        if (m_Typing) io.AddInputCharactersUTF8(m_PendingText.c_str());
        m_PendingText.clear();
        m_StartTypingIn = nullptr;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    // Canvases in sort order (then scene order), so a higher one paints on top.
    m_Canvases.clear();
    for (const auto& object : scene.objects()) {
        if (object->destroying() || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled()) m_Canvases.push_back(canvas);
    }
    for (std::size_t i = 1; i < m_Canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && m_Canvases[j - 1]->sortOrder > m_Canvases[j]->sortOrder; --j)
            std::swap(m_Canvases[j - 1], m_Canvases[j]);
    // The focus wanted this frame: Tab's next control, or the first one of a
    // page that has just opened (nothing focused among last frame's controls).
    // Never while a list is open or a field is being typed in: they keep it.
    m_FocusRequest = nullptr;
    if (!m_Focusables.empty() && !m_OpenDropdown && !m_Typing) {
        const auto n = static_cast<int>(m_Focusables.size());
        const auto found = std::find(m_Focusables.begin(), m_Focusables.end(), m_Focused);
        if (m_TabSteps != 0) {
            const int from = found == m_Focusables.end() ? (m_TabSteps > 0 ? -1 : n) : static_cast<int>(found - m_Focusables.begin());
            m_FocusRequest = m_Focusables[static_cast<std::size_t>((((from + m_TabSteps) % n) + n) % n)];
        } else if (found == m_Focusables.end()) {
            m_FocusRequest = m_Focusables.front();
        }
    }
    m_TabSteps = 0;
    m_FocusedNow = nullptr;
    m_NextFocusables.clear();
    m_OptionRects.clear();
    m_DrawnTexts.clear();
    m_DrawnControls.clear();
    m_ChartTicks.clear();
    m_OpenDropdown = nullptr;
    m_PictureOrigin = {static_cast<float>(picture.x), static_cast<float>(picture.y)};
    // ImGui puts a new window made with NoBringToFrontOnFocus (every canvas's)
    // under all the windows there are, and never moves it: so the canvases
    // are begun from the highest sort order down, and of those that first
    // show in one frame the highest ends on top. (One that shows later goes
    // under the others; in the game a later canvas is always a lower one.)
    for (auto it = m_Canvases.rbegin(); it != m_Canvases.rend(); ++it) DrawCanvas(**it, screen);
    if (m_Overlay) DrawOverlay(frameSeconds);
    std::swap(m_Focusables, m_NextFocusables);
    m_Focused = m_FocusedNow;

    ImGui::Render();
    glViewport(0, 0, drawable.x, drawable.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    m_Typing = io.WantTextInput;
}

void UiRenderer::DrawCanvas(const Canvas& canvas, glm::vec2 screen) {
    // The controls are the canvas object's and its descendants', depth first,
    // down to any nested canvas, which draws its own.
    m_Controls.clear();
    auto walk = [this, &canvas](auto&& self, const Transform& t) -> void {
        const GameObject& object = t.gameObject();
        if (object.destroying() || !object.activeSelf()) return;
        if (&object != &canvas.gameObject() && object.GetComponent<Canvas>()) return;
        for (const auto& c : object.components())
            if (auto* control = dynamic_cast<UiControl*>(c.get()); control && control->enabled())
                m_Controls.push_back(control);
        for (const Transform* child : t.children()) self(self, *child);
    };
    walk(walk, canvas.transform());
    // One window per canvas, so that keyboard and controller navigation moves
    // across all of its controls; each control is a child window of it at its
    // own rectangle. The canvas window itself takes no mouse input, so the
    // empty parts of a canvas never hide the controls of another.
    char name[48];
    std::snprintf(name, sizeof name, "##canvas%p", static_cast<const void*>(&canvas));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(screen.x, screen.y));
    // Keys work the topmost canvas when nothing has the focus (at start, or
    // after a click on the empty screen).
    if (m_NavRequested && &canvas == m_Canvases.back() && !ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow))
        ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    const bool open = ImGui::Begin(name, nullptr, flags);
    ImGui::PopStyleVar(2);
    if (open && canvas.background.a > 0)
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), ToImColor(canvas.background));
    // Canvases are drawn from the top down: the first with controls to work is the one Tab walks.
    m_CollectingFocusables = m_NextFocusables.empty();
    // Copy first: a click may switch pages, which changes what is active.
    if (open)
        for (std::size_t i = 0; i < m_Controls.size(); ++i) DrawControl(*m_Controls[i], screen);
    m_CollectingFocusables = false;
    ImGui::End();
}

void UiRenderer::DrawControl(UiControl& control, glm::vec2 screen) {
    glm::vec4 rect = control.layout.RectOn(screen, m_Scale);
    rect.x += m_PictureOrigin.x;
    rect.y += m_PictureOrigin.y;
    char name[40];
    std::snprintf(name, sizeof name, "##ui%p", static_cast<const void*>(&control));
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NavFlattened;
    // A zero size would mean "fill the parent" to ImGui.
    if (!ImGui::BeginChild(name, ImVec2(std::max(rect.z, 1.0f), std::max(rect.w, 1.0f)), false, flags)) {
        ImGui::EndChild();
        return;
    }
    const char* label = control.label.empty() ? "##c" : control.label.c_str();
    if (dynamic_cast<Button*>(&control) || dynamic_cast<Toggle*>(&control) || dynamic_cast<Dropdown*>(&control) ||
        dynamic_cast<InputField*>(&control))
        m_DrawnControls.push_back({rect, &control});
    auto itemBounds = [] {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        return glm::vec4(lo.x, lo.y, hi.x, hi.y);
    };
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::BeginDisabled(!control.interactable);
    if (auto* text = dynamic_cast<Text*>(&control)) {
        if (text->background.a > 0)
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.z, rect.y + rect.w),
                                                      ToImColor(text->background));
        const glm::vec4 ink = DrawRichText(*text);
        if (!text->text.empty() && ink.z > ink.x) Record(control, text->text, ink, rect);
    } else if (auto* button = dynamic_cast<Button*>(&control)) {
        if (ImGui::Button(label, ImVec2(rect.z, rect.w))) button->Click();
        // The caption is centred; wider than the button, ImGui clips it.
        const ImVec2 size = ImGui::CalcTextSize(label, nullptr, true);
        const glm::vec2 centre(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
        Record(control, control.label,
               {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, centre.x + size.x * 0.5f, centre.y + size.y * 0.5f},
               rect, size.x > rect.z - 2 * style.FramePadding.x);
    } else if (auto* toggle = dynamic_cast<Toggle*>(&control)) {
        bool on = toggle->isOn();
        if (ImGui::Checkbox(label, &on)) toggle->SetIsOn(on);
        Record(control, control.label, itemBounds(), rect);
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(&control)) {
        const int value = dropdown->value();
        const char* shown =
            value >= 0 && value < static_cast<int>(dropdown->options.size()) ? dropdown->options[value].c_str() : "";
        const float frameWidth = control.label.empty() ? rect.z : rect.z * 0.6f;
        ImGui::SetNextItemWidth(frameWidth);
        const bool open = ImGui::BeginCombo(label, shown);
        {
            // The chosen option is clipped before the arrow when it is too long.
            const float room = frameWidth - ImGui::GetFrameHeight() - 2 * style.FramePadding.x;
            Record(control, shown, itemBounds(), rect, ImGui::CalcTextSize(shown).x > room);
        }
        if (open) {
            m_OpenDropdown = dropdown;
            for (int i = 0; i < static_cast<int>(dropdown->options.size()); ++i) {
                ImGui::PushID(i);
                const bool chosen = ImGui::Selectable(dropdown->options[i].c_str(), i == value);
                const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
                m_OptionRects.emplace_back(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
                if (chosen) dropdown->SetValue(i);
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    } else if (auto* chart = dynamic_cast<Chart*>(&control)) {
        DrawChart(*chart, rect);
    } else if (auto* field = dynamic_cast<InputField*>(&control)) {
        ImGuiInputTextFlags tf = 0;
        ImGuiInputTextCallback filter = nullptr;
        if (field->contentType == InputField::ContentType::DecimalNumber) tf |= ImGuiInputTextFlags_CharsDecimal;
        if (field->contentType == InputField::ContentType::IntegerNumber) {
            tf |= ImGuiInputTextFlags_CallbackCharFilter;
            filter = IntegerFilter;
        }
        m_EditBuffer = field->text();
        if (&control == m_StartTypingIn) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(control.label.empty() ? rect.z : rect.z * 0.6f);
        const bool changed = ImGui::InputTextWithHint(label, field->placeholder.c_str(), &m_EditBuffer, tf, filter);
        Record(control, control.label.empty() ? std::string_view(field->placeholder) : std::string_view(control.label),
               itemBounds(), rect);
        if (changed) {
            if (field->characterLimit > 0 && static_cast<int>(m_EditBuffer.size()) > field->characterLimit)
                m_EditBuffer.resize(field->characterLimit);
            field->SetText(m_EditBuffer);
        }
        if (ImGui::IsItemDeactivated()) field->EndEdit();
    }
    ImGui::EndDisabled();
    // Labels and charts are read, not worked: the keyboard's focus passes them by.
    const bool readOnly = dynamic_cast<Text*>(&control) || dynamic_cast<Chart*>(&control);
    if (!readOnly && control.interactable) {
        if (m_CollectingFocusables) m_NextFocusables.push_back(&control);
        if (&control == m_FocusRequest) {
            ImGuiWindow* here = ImGui::GetCurrentWindow();
            ImGui::FocusWindow(here);
            ImGui::SetFocusID(ImGui::GetItemID(), here);
            // Shown as the keyboard's focus, as after an arrow press.
            ImGuiContext& g = *ImGui::GetCurrentContext();
            g.NavDisableHighlight = false;
            g.NavDisableMouseHover = true;
        }
        if (ImGui::IsItemFocused() || &control == m_FocusRequest) m_FocusedNow = &control;
    }
    ImGui::EndChild();
}

void UiRenderer::Record(const UiControl& control, std::string_view text, glm::vec4 bounds, glm::vec4 box, bool cut) {
    if (text.empty()) return;
    // A little slack: ImGui rounds item rectangles to whole pixels.
    constexpr float kSlack = 1;
    cut = cut || bounds.x < box.x - kSlack || bounds.y < box.y - kSlack || bounds.z > box.x + box.z + kSlack ||
          bounds.w > box.y + box.w + kSlack;
    m_DrawnTexts.push_back({text, {bounds.x, bounds.y, bounds.z - bounds.x, bounds.w - bounds.y}, cut, &control});
}


// Axis on the left, labels under the plot; the plot keeps the rest.
void UiRenderer::DrawChart(const Chart& chart, glm::vec4 rect) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImFont* font = ImGui::GetFont();
    // Reference pixels, as the texts' sizes: grown with the window.
    const float size = chart.fontSize * m_Scale;
    const ImU32 ink = ToImColor(chart.ink);
    const float left = rect.x + size * 3.2f, right = rect.x + rect.z - 4;
    const float top = rect.y + size * 0.6f, bottom = rect.y + rect.w - size * 1.6f;
    const float axisTop = chart.top > 0 ? chart.top : 1;
    auto y = [&](float v) { return bottom - (bottom - top) * std::clamp(v / axisTop, 0.0f, 1.0f); };
    if (chart.gridStep > 0) {
        for (float v = 0; v <= axisTop + 1e-4f; v += chart.gridStep) {
            draw->AddLine(ImVec2(left, y(v)), ImVec2(right, y(v)), ToImColor({chart.ink.r, chart.ink.g, chart.ink.b, 0.25f}));
            char tick[32];
            std::snprintf(tick, sizeof tick, "%g %s", static_cast<double>(v), chart.unit.c_str());
            const ImVec2 w = font->CalcTextSizeA(size, FLT_MAX, 0, tick);
            const ImVec2 at(left - w.x - 6, y(v) - size * 0.5f);
            draw->AddText(font, size, at, ink, tick);
            Record(chart, m_ChartTicks.emplace_back(tick), {at.x, at.y, at.x + w.x, at.y + w.y}, rect);
        }
    }
    if (chart.points.empty()) {
        const ImVec2 w = font->CalcTextSizeA(size, FLT_MAX, 0, chart.emptyText.c_str());
        const ImVec2 at((left + right - w.x) * 0.5f, (top + bottom - size) * 0.5f);
        draw->AddText(font, size, at, ink, chart.emptyText.c_str());
        Record(chart, chart.emptyText, {at.x, at.y, at.x + w.x, at.y + w.y}, rect);
        return;
    }
    const float slot = (right - left) / static_cast<float>(chart.points.size());
    ImVec2 previous;
    for (std::size_t i = 0; i < chart.points.size(); ++i) {
        const Chart::Point& p = chart.points[i];
        const float mid = left + slot * (static_cast<float>(i) + 0.5f);
        const ImU32 colour = ToImColor(p.color);
        if (chart.kind == Chart::Kind::Bars) {
            const float half = std::max(slot * 0.35f, 1.0f);
            draw->AddRectFilled(ImVec2(mid - half, y(p.value)), ImVec2(mid + half, bottom), colour);
        } else {
            const ImVec2 at(mid, y(p.value));
            if (i > 0) draw->AddLine(previous, at, colour, 2.5f * m_Scale);
            draw->AddCircleFilled(at, 4.0f * m_Scale, colour);
            previous = at;
        }
        if (!p.label.empty()) {
            const ImVec2 w = font->CalcTextSizeA(size, FLT_MAX, 0, p.label.c_str());
            // Labels wider than their slot would overlap: only every n-th is drawn.
            const auto every = static_cast<std::size_t>(w.x / (slot * 0.95f)) + 1;
            if (i % every == 0) {
                const ImVec2 at(mid - w.x * 0.5f, bottom + size * 0.3f);
                draw->AddText(font, size, at, ink, p.label.c_str());
                Record(chart, p.label, {at.x, at.y, at.x + w.x, at.y + w.y}, rect);
            }
        }
    }
}

glm::vec4 UiRenderer::DrawRichText(const Text& text) {
    ImGui::PushTextWrapPos(0);
    glm::vec4 ink(0);
    if (text.richText) {
        ParseRichText(text.text, text.color, text.fontSize, m_Runs);
        ink = DrawRuns(m_Runs);
    } else {
        const float pixels = text.fontSize * m_Scale;
        const bool large = m_LargeFont && pixels >= 2 * m_BaseFontSize && IsPrintableAscii(text.text);
        if (large) ImGui::PushFont(m_LargeFont);
        ImGui::SetWindowFontScale(pixels / (large ? m_LargeFont->FontSize : m_BaseFontSize));
        const char* begin = text.text.c_str();
        const char* end = begin + text.text.size();
        if (text.alignment == Text::Alignment::Centre) {
            const float width = ImGui::CalcTextSize(begin, end).x;
            const float room = ImGui::GetContentRegionAvail().x;
            if (width < room) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) * 0.5f);
        }
        ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(text.color));
        ImGui::TextUnformatted(begin, end);
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ink = {lo.x, lo.y, hi.x, hi.y};
        ImGui::PopStyleColor();
        if (large) ImGui::PopFont();
    }
    ImGui::PopTextWrapPos();
    return ink;
}

// Runs follow each other on a line; a break starts the next line (an empty
// line still takes its height).
glm::vec4 UiRenderer::DrawRuns(const std::vector<TextRun>& runs) {
    bool lineStarted = false;
    glm::vec4 ink(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const TextRun& run : runs) {
        if (run.lineBreak) {
            if (!lineStarted) ImGui::NewLine();
            lineStarted = false;
            continue;
        }
        if (lineStarted) ImGui::SameLine(0, 0);
        ImGui::SetWindowFontScale(run.fontSize * m_Scale / m_BaseFontSize);
        ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(run.color));
        ImGui::TextUnformatted(run.text.data(), run.text.data() + run.text.size());
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ink = {std::min(ink.x, lo.x), std::min(ink.y, lo.y), std::max(ink.z, hi.x), std::max(ink.w, hi.y)};
        ImGui::PopStyleColor();
        lineStarted = true;
    }
    return ink.z >= ink.x ? ink : glm::vec4(0);
}

void UiRenderer::DrawOverlay(float frameSeconds) {
    m_FrameTimes[m_FrameIndex] = frameSeconds;
    m_FrameIndex = (m_FrameIndex + 1) % m_FrameTimes.size();
    m_FrameCount = std::min(m_FrameCount + 1, m_FrameTimes.size());
    float sum = 0, worst = 0;
    for (std::size_t i = 0; i < m_FrameCount; ++i) {
        sum += m_FrameTimes[i];
        worst = std::max(worst, m_FrameTimes[i]);
    }
    const float mean = m_FrameCount ? sum / static_cast<float>(m_FrameCount) : 0;
    ImGui::SetNextWindowPos(ImVec2(8, 8));
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("##frame-time", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::Text("%.0f fps", mean > 0 ? 1.0f / mean : 0.0f);
    ImGui::Text("%.2f ms  (worst %.2f ms)", mean * 1000.0f, worst * 1000.0f);
    ImGui::End();
}

}  // namespace engine::render
