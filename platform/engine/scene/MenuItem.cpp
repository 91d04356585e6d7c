/*
 * Wraps a label node in a box that shows its state through scale and colour: selecting enlarges
 * the item, disabling recolours the label. Each change is undone from a saved value,
 * m_unselectedScale or m_labelColor, so the value must be saved before the change is made. Text
 * items read the file-wide font defaults at creation, and changing these leaves existing items
 * alone.
 */
#include "engine/scene/MenuItem.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/text/Label.h"

#include "engine/base/Log.h"

namespace eng {

namespace {
std::string g_fontName = "DejaVu Sans";
float g_fontSize = 32;
constexpr float kSelectedZoom = 1.2f;
} // namespace

const std::string& MenuItem::getDefaultFontName() { return g_fontName; }
void MenuItem::setDefaultFontName(const std::string& name) { g_fontName = name; }
float MenuItem::getDefaultFontSize() { return g_fontSize; }
void MenuItem::setDefaultFontSize(float size) {
    if (size > 0) g_fontSize = size;
}

MenuItem* MenuItem::create(Node* label, const Callback& callback) {
    return createAutoreleased<MenuItem>([&](MenuItem* item) { return item->initWithLabel(label, callback); });
}

bool MenuItem::initWithLabel(Node* label, const Callback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_callback = callback;
    setLabel(label);
    return true;
}

void MenuItem::setLabel(Node* label) {
    // Setting the current label again must stop here, or it would be removed with clean-up and
    // could be freed before being added back.
    if (label == m_label) return;
    if (m_label) removeChild(m_label, true);
    m_label = label;
    if (!label) {
        setContentSize(Size());
        return;
    }
    // With anchor and position at zero the label covers exactly the item's box, whose size is
    // copied from it below.
    label->setAnchorPoint(Vec2());
    label->setPosition(Vec2());
    addChild(label);
    // Read before the disabled colour goes on, since setEnabled(true) puts this value back.
    m_labelColor = label->getColor();
    setContentSize(label->getContentSize());
    if (!m_enabled) label->setColor(m_disabledColor);
}

void MenuItem::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    if (!enabled && m_selected) unselected();
    m_enabled = enabled;
    if (m_label) m_label->setColor(enabled ? m_labelColor : m_disabledColor);
}

void MenuItem::selected() {
    // A repeated call must not save the enlarged scale: 1 would become 1.2, then 1.44, and
    // unselected would return to 1.2.
    if (!m_enabled || m_selected) return;
    m_selected = true;
    m_unselectedScale = getScale();
    setScale(m_unselectedScale * kSelectedZoom);
}

void MenuItem::unselected() {
    if (!m_selected) return;
    m_selected = false;
    setScale(m_unselectedScale);
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    RefPtr<MenuItem> keep(this); // the callback may remove the item (or the whole menu)
    // A copy is run because the callback may call setCallback, which would replace the function
    // while it executes.
    Callback cb = m_callback;
    cb(this);
}

} // namespace eng

namespace eng {

MenuItem* MenuItem::createWithText(const std::string& text, const Callback& callback) {
    Label* label = Label::createWithSystemFont(text, getDefaultFontName(), getDefaultFontSize());
    return label ? create(label, callback) : nullptr;
}

} // namespace eng
