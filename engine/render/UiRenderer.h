#pragma once
// Draws the UI controls of every active Canvas with Dear ImGui, each at its
// layout rectangle, and writes what the player does back into the controls:
// a click calls Button::Click, a toggle SetIsOn, a choice Dropdown::SetValue,
// typing InputField::SetText, leaving the field EndEdit. So a change through
// the UI raises exactly the events a scripted change raises.
// Also draws the frame-time overlay (F3).
//
// Install it after the Renderer, so that it paints over the 3D picture.
#include <SDL2/SDL.h>

#include <array>
#include <deque>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/System.h"
#include "engine/render/DrawnText.h"
#include "engine/render/RichText.h"
#include "engine/render/Window.h"

struct ImGuiContext;

// Declared, not included: the UI pass needs only pointers to the controls.
struct ImFont;

namespace engine {
class Canvas;
class UiControl;
class Text;
class Chart;
class Dropdown;
}  // namespace engine

namespace engine::render {

class UiRenderer : public EngineSystem {
public:
    explicit UiRenderer(Window& window);
    ~UiRenderer() override;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(Scene& scene) override;

    bool overlayVisible() const { return m_Overlay; }
    void SetOverlayVisible(bool on) { m_Overlay = on; }
    // True while a text field has the keyboard: key presses then go to it only.
    bool typing() const { return m_Typing; }
    // Where the open dropdown drew its options in the last frame, in window
    // pixels (x, y, width, height from the top left); empty when none is open.
    const std::vector<glm::vec4>& openOptionRects() const { return m_OptionRects; }
    const Dropdown* openDropdown() const { return m_OpenDropdown; }
    // The control the keyboard works in the last frame, or null.
    const UiControl* focusedControl() const { return m_Focused; }
    // Every text the last frame drew: labels, and the captions and values of
    // buttons, toggles, dropdowns and fields (their whole box: the caption is
    // read with it), in window pixels.
    const std::vector<DrawnText>& drawnTexts() const { return m_DrawnTexts; }
    const std::vector<DrawnControl>& drawnControls() const { return m_DrawnControls; }

private:
    bool HandleEvent(const SDL_Event& e);
    // A navigation input (ImGuiNavInput_*, or the stick's four directions) held by a key, button or stick.
    void SetNavInput(int input, bool down);
    void DrawCanvas(const Canvas& canvas, glm::vec2 screen);
    void DrawControl(UiControl& control, glm::vec2 screen);
    glm::vec2 m_PictureOrigin{0, 0};  // window coordinates of the picture's top left
    // Both return the ink's bounds (min x, min y, max x, max y), in window pixels.
    glm::vec4 DrawRichText(const Text& text);
    glm::vec4 DrawRuns(const std::vector<TextRun>& runs);
    // Records what a control drew inside its box `box` (x, y, width, height).
    void Record(const UiControl& control, std::string_view text, glm::vec4 bounds, glm::vec4 box, bool cut = false);
    void DrawChart(const Chart& chart, glm::vec4 rect);
    void DrawOverlay(float frameSeconds);

    Window& m_Window;
    ImGuiContext* m_Context = nullptr;
    int m_ListenerId = 0;
    bool m_Overlay = false;
    bool m_Typing = false;
    float m_BaseFontSize = 13;
    // The UI's scale the fonts were last made for (UiLayout::UiScale); the
    // fonts are remade at the scaled size, never stretched.
    float m_Scale = 0;
    void MakeFonts(float scale);
    // Rasterised at kLargeFontPixels for text of twice the base size and more:
    // the base font scaled up eight times is a blur.
    ImFont* m_LargeFont = nullptr;
    std::vector<TextRun> m_Runs;  // reused by every rich label
    char* m_Clipboard = nullptr;  // SDL's copy of the clipboard text ImGui last asked for
    // A press and its release can arrive within one frame; the press is kept
    // for one frame so that ImGui sees the button go down at all.
    std::array<bool, 3> m_MouseHeld{};
    std::array<bool, 3> m_MousePressed{};
    float m_MouseWheel = 0;
    // Navigation inputs, kept like the mouse buttons: held, and pressed since the last frame.
    std::array<bool, 28> m_NavHeld{};
    std::array<bool, 28> m_NavPressed{};
    bool m_NavRequested = false;  // a navigation key or button is in use this frame
    // Tab walks the controls of the topmost canvas that has any, in the order
    // they are drawn (the scene's order, which the menus build in reading
    // order); a page that opens has its first control focused. The lists are
    // last frame's; their pointers are only compared, never followed.
    int m_TabSteps = 0;
    std::vector<const UiControl*> m_Focusables, m_NextFocusables;
    const UiControl* m_Focused = nullptr;       // the control with the keyboard focus last frame
    const UiControl* m_FocusedNow = nullptr;    // being found this frame
    const UiControl* m_FocusRequest = nullptr;  // to be given the focus this frame
    bool m_CollectingFocusables = false;
    // A text field with the keyboard's focus but not yet typed in takes the
    // first character keys itself (not the game: they may be the piano's): it
    // starts the edit, and what was typed meanwhile is handed to it once it
    // takes text.
    const UiControl* m_StartTypingIn = nullptr;
    std::string m_PendingText;
    // The charts' axis texts of this frame, for drawnTexts to point into
    // (a deque: its strings stay where they are as it grows).
    std::deque<std::string> m_ChartTicks;

    // Reused every frame.
    std::vector<const Canvas*> m_Canvases;
    std::vector<UiControl*> m_Controls;
    std::vector<glm::vec4> m_OptionRects;
    std::vector<DrawnText> m_DrawnTexts;
    std::vector<DrawnControl> m_DrawnControls;
    const Dropdown* m_OpenDropdown = nullptr;
    std::string m_EditBuffer;
    std::array<float, 120> m_FrameTimes{};
    std::size_t m_FrameIndex = 0, m_FrameCount = 0;
};

}  // namespace engine::render
