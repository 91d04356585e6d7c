// An item of an engine menu: any node as its label (a text label, a sprite) and a callback that
// runs when a touch that started on the item ends on it. The item takes the label's size.
#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace eng {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(RefCounted* sender)>;

    // The font of text items: a label made for a menu item should use it.
    static const std::string& getDefaultFontName();
    static void setDefaultFontName(const std::string& name);
    static float getDefaultFontSize();
    static void setDefaultFontSize(float size);

    static MenuItem* create(Node* label, const Callback& callback);
    // A text item: a system-font label of the default font and size (null when no label can be made).
    static MenuItem* createWithText(const std::string& text, const Callback& callback);
    bool initWithLabel(Node* label, const Callback& callback);

    void setLabel(Node* label);
    Node* getLabel() const { return m_label; }
    void setCallback(const Callback& callback) { m_callback = callback; }

    // Disabled items take no touch and show their label in the disabled colour.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setDisabledColor(const Rgb8& c) { m_disabledColor = c; }
    const Rgb8& getDisabledColor() const { return m_disabledColor; }

    // Touch feedback: selected while a touch that began on the item is on it.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    // Runs the callback (when enabled).
    virtual void activate();

    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

  protected:
    Node* m_label = nullptr; // a child of the item
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
    float m_unselectedScale = 1;
    Rgb8 m_labelColor = Rgb8::WHITE;
    Rgb8 m_disabledColor = Rgb8(126, 126, 126);
};

} // namespace eng
