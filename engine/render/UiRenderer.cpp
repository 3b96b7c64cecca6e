#include "engine/render/UiRenderer.h"

#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Gl.h"
#include "engine/ui/Controls.h"

namespace engine::render {
namespace {

constexpr float kFontPixels = 18;
const char* kUiFont = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa" into a colour; false for anything else.
bool ParseHexColor(std::string_view s, ImU32& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        int hi = Hex(s[1 + 2 * i]), lo = Hex(s[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    out = IM_COL32(v[0], v[1], v[2], v[3]);
    return true;
}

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
    ImGui::GetStyle().WindowRounding = 0;
    ImGui::GetStyle().FrameRounding = 4;
    if (FILE* f = std::fopen(kUiFont, "rb")) {
        std::fclose(f);
        io.Fonts->AddFontFromFileTTF(kUiFont, kFontPixels);
        m_BaseFontSize = kFontPixels;
    } else {
        io.Fonts->AddFontDefault();
    }
    SDL_GL_MakeCurrent(window.handle(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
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
            io.AddInputCharactersUTF8(e.text.text);
            return m_Typing;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const int sc = e.key.keysym.scancode;
            if (sc >= 0 && sc < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[sc] = down;
            const Uint16 mod = e.key.keysym.mod;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
            if (down && !e.key.repeat && sc == SDL_SCANCODE_F3) m_Overlay = !m_Overlay;
            // A key going down while typing belongs to the field; a key going up
            // is passed on, or a key held before typing began would stay held.
            return down && m_Typing;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_MouseHeld = {};
            break;
        default: break;
    }
    return false;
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
    m_OptionRects.clear();
    m_OpenDropdown = nullptr;
    // Controls are laid out in the picture's frame (the whole window unless a
    // fixed picture size is shown with bars).
    const glm::ivec4 picture = m_Window.pictureRectInWindow();
    m_PictureOrigin = {static_cast<float>(picture.x), static_cast<float>(picture.y)};
    const glm::vec2 screen(static_cast<float>(picture.z), static_cast<float>(picture.w));
    for (const Canvas* canvas : m_Canvases) DrawCanvas(*canvas, screen);
    if (m_Overlay) DrawOverlay(frameSeconds);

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
    // Copy first: a click may switch pages, which changes what is active.
    for (std::size_t i = 0; i < m_Controls.size(); ++i) DrawControl(*m_Controls[i], screen);
}

void UiRenderer::DrawControl(UiControl& control, glm::vec2 screen) {
    glm::vec4 rect = control.layout.RectOn(screen);
    rect.x += m_PictureOrigin.x;
    rect.y += m_PictureOrigin.y;
    char name[40];
    std::snprintf(name, sizeof name, "##ui%p", static_cast<const void*>(&control));
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
    ImGui::SetNextWindowSize(ImVec2(rect.z, rect.w));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav;
    const bool open = ImGui::Begin(name, nullptr, flags);
    ImGui::PopStyleVar(3);
    if (!open) {
        ImGui::End();
        return;
    }
    const char* label = control.label.empty() ? "##c" : control.label.c_str();
    ImGui::BeginDisabled(!control.interactable);
    if (auto* text = dynamic_cast<Text*>(&control)) {
        DrawRichText(*text);
    } else if (auto* button = dynamic_cast<Button*>(&control)) {
        if (ImGui::Button(label, ImVec2(rect.z, rect.w))) button->Click();
    } else if (auto* toggle = dynamic_cast<Toggle*>(&control)) {
        bool on = toggle->isOn();
        if (ImGui::Checkbox(label, &on)) toggle->SetIsOn(on);
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(&control)) {
        const int value = dropdown->value();
        const char* shown =
            value >= 0 && value < static_cast<int>(dropdown->options.size()) ? dropdown->options[value].c_str() : "";
        ImGui::SetNextItemWidth(control.label.empty() ? rect.z : rect.z * 0.6f);
        if (ImGui::BeginCombo(label, shown)) {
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
    } else if (auto* field = dynamic_cast<InputField*>(&control)) {
        ImGuiInputTextFlags tf = 0;
        ImGuiInputTextCallback filter = nullptr;
        if (field->contentType == InputField::ContentType::DecimalNumber) tf |= ImGuiInputTextFlags_CharsDecimal;
        if (field->contentType == InputField::ContentType::IntegerNumber) {
            tf |= ImGuiInputTextFlags_CallbackCharFilter;
            filter = IntegerFilter;
        }
        m_EditBuffer = field->text();
        ImGui::SetNextItemWidth(control.label.empty() ? rect.z : rect.z * 0.6f);
        const bool changed = ImGui::InputTextWithHint(label, field->placeholder.c_str(), &m_EditBuffer, tf, filter);
        if (changed) {
            if (field->characterLimit > 0 && static_cast<int>(m_EditBuffer.size()) > field->characterLimit)
                m_EditBuffer.resize(field->characterLimit);
            field->SetText(m_EditBuffer);
        }
        if (ImGui::IsItemDeactivated()) field->EndEdit();
    }
    ImGui::EndDisabled();
    ImGui::End();
}

void UiRenderer::DrawRichText(const Text& text) {
    const ImU32 base = ToImColor(text.color);
    const float baseScale = text.fontSize / m_BaseFontSize;
    ImGui::PushTextWrapPos(0);
    if (!text.richText) {
        ImGui::SetWindowFontScale(baseScale);
        ImGui::PushStyleColor(ImGuiCol_Text, base);
        ImGui::TextUnformatted(text.text.c_str(), text.text.c_str() + text.text.size());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        return;
    }
    // <color=#rrggbb>, <size=n> and their closing tags change the look of what
    // follows; <b> and <i> are accepted and drawn plain (one face only). Tags
    // nest one deep per kind, which is all labels use; anything else is text.
    ImU32 color = base;
    float scale = baseScale;
    bool lineStarted = false;
    const std::string& s = text.text;
    std::size_t i = 0;
    auto emit = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            std::size_t nl = s.find('\n', from);
            std::size_t end = nl == std::string::npos || nl > to ? to : nl;
            if (end > from) {
                if (lineStarted) ImGui::SameLine(0, 0);
                ImGui::SetWindowFontScale(scale);
                ImGui::PushStyleColor(ImGuiCol_Text, color);
                ImGui::TextUnformatted(s.c_str() + from, s.c_str() + end);
                ImGui::PopStyleColor();
                lineStarted = true;
            }
            if (end < to) {
                if (!lineStarted) ImGui::NewLine();
                lineStarted = false;
                from = end + 1;
            } else {
                from = end;
            }
        }
    };
    std::size_t runStart = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        std::size_t close = s.find('>', i);
        if (close == std::string::npos) break;
        std::string_view tag(s.c_str() + i + 1, close - i - 1);
        bool known = true;
        if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
        } else if (tag.starts_with("color=")) {
            ImU32 parsed;
            known = ParseHexColor(tag.substr(6), parsed);
            if (known) {
                emit(runStart, i);
                color = parsed;
            }
        } else if (tag == "/color") {
            emit(runStart, i);
            color = base;
        } else if (tag.starts_with("size=")) {
            int px = std::atoi(std::string(tag.substr(5)).c_str());
            known = px > 0 && px < 400;
            if (known) {
                emit(runStart, i);
                scale = static_cast<float>(px) / m_BaseFontSize;
            }
        } else if (tag == "/size") {
            emit(runStart, i);
            scale = baseScale;
        } else {
            known = false;
        }
        if (known) {
            if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") emit(runStart, i);
            runStart = close + 1;
            i = close + 1;
        } else {
            ++i;
        }
    }
    emit(runStart, s.size());
    ImGui::PopTextWrapPos();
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
