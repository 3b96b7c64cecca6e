#pragma once
// UI controls as components: a value, and an event raised whenever the value
// changes. A change made by code (SetValue) raises exactly the event a click
// would, which is how tests and headless runs drive the menus. Showing and
// hiding is the object's active flag; the renderer draws the controls of every
// active Canvas at their layout rectangles.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/graphics/Color.h"

namespace engine {

// Where a control sits on the screen, so that it survives resizing: the
// anchor is a point given as a fraction of the screen (0,0 top left, 1,1
// bottom right); `position` is the offset of the control's centre from it;
// `size` is its width and height. Offsets and sizes are pixels of the
// reference screen, 1280 x 720; on another screen they are scaled by
// UiScale, so that a menu fills a 4K screen as it fills a 720p one.
struct UiLayout {
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{160.0f, 32.0f};

    // The rectangle (x, y, width, height) on a screen of this size.
    glm::vec4 RectOn(glm::vec2 screen) const { return RectOn(screen, UiScale(screen)); }
    glm::vec4 RectOn(glm::vec2 screen, float scale) const {
        glm::vec2 centre = anchor * screen + position * scale;
        return {centre - size * scale * 0.5f, size * scale};
    }

    static constexpr glm::vec2 kReferenceScreen{1280.0f, 720.0f};
    // How much larger than on the reference screen everything is drawn: by
    // the height, unless the screen is narrower than the reference's shape.
    // Never smaller: text under 18 px stops reading, so a small window shows
    // the reference size (as a window always did) rather than shrinking it.
    static float UiScale(glm::vec2 screen) {
        const glm::vec2 ratio = screen / kReferenceScreen;
        const float scale = ratio.x < ratio.y ? ratio.x : ratio.y;
        return scale > 1 ? scale : 1;
    }
};

class UiControl : public Component {
public:
    UiLayout layout;
    // Text shown on or beside the control (a button's caption, a toggle's label).
    std::string label;
    bool interactable = true;
};

class Canvas : public Component {
public:
    // Higher draws on top.
    int sortOrder = 0;
    // Painted over the whole screen under the canvas's controls; transparent by
    // default. A pause menu dims the picture behind it so that its text reads.
    Color background{0, 0, 0, 0};
};

class Text : public UiControl {
public:
    enum class Alignment { Left, Centre };

    std::string text;
    // Honours <b>, <i>, <color=#rrggbb> and <size=n> tags when drawn.
    bool richText = false;
    float fontSize = 18;
    Color color = Color::White();
    // Across the control's rectangle; Centre centres the block of plain text
    // (its widest line), as a big countdown number wants. Rich text stays left.
    Alignment alignment = Alignment::Left;
    // Painted over the control's rectangle under the text; transparent by
    // default. A banner over the moving race reads on it whatever lies behind.
    Color background{0, 0, 0, 0};

    void SetText(std::string value) { text = std::move(value); }
};

class Button : public UiControl {
public:
    Event<> onClick;
    // What a click does; nothing when not interactable.
    void Click() {
        if (interactable) onClick.Invoke();
    }
};

class Toggle : public UiControl {
public:
    Event<bool> onValueChanged;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool on) {
        if (on == m_IsOn) return;
        m_IsOn = on;
        onValueChanged.Invoke(on);
    }
    void SetIsOnWithoutNotify(bool on) { m_IsOn = on; }

private:
    bool m_IsOn = false;
};

class Dropdown : public UiControl {
public:
    Event<int> onValueChanged;
    std::vector<std::string> options;

    int value() const { return m_Value; }
    // Clamped to the options (0 when there are none); raises the event when the value changes.
    void SetValue(int v) {
        v = Clamp(v);
        if (v == m_Value) return;
        m_Value = v;
        onValueChanged.Invoke(v);
    }
    void SetValueWithoutNotify(int v) { m_Value = Clamp(v); }

private:
    int Clamp(int v) const {
        if (options.empty() || v < 0) return 0;
        return v >= static_cast<int>(options.size()) ? static_cast<int>(options.size()) - 1 : v;
    }
    int m_Value = 0;
};

class InputField : public UiControl {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber };

    // Raised on every change of the text, typed or set.
    Event<const std::string&> onValueChanged;
    // Raised when editing ends (Enter, or the field loses focus).
    Event<const std::string&> onEndEdit;
    ContentType contentType = ContentType::Standard;
    // 0: no limit.
    int characterLimit = 0;
    std::string placeholder;

    const std::string& text() const { return m_Text; }
    void SetText(std::string t) {
        if (characterLimit > 0 && static_cast<int>(t.size()) > characterLimit) t.resize(characterLimit);
        if (t == m_Text) return;
        m_Text = std::move(t);
        onValueChanged.Invoke(m_Text);
    }
    void SetTextWithoutNotify(std::string t) { m_Text = std::move(t); }
    void EndEdit() { onEndEdit.Invoke(m_Text); }

private:
    std::string m_Text;
};

}  // namespace engine
