/*
 * Builds a window-sized node whose origin sits mid-screen and routes touches to its item children.
 * Init creates the listener and onEnter registers it. The touch handlers then share
 * m_selectedItem, the item currently highlighted: began sets it, moved switches it, ended clears
 * and activates it, cancelled just clears it. The two align methods place children around the
 * origin and play no part in touch handling.
 */
#include "engine/scene/Menu.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/MenuItem.h"

namespace eng {

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return createAutoreleased<Menu>([&](Menu* m) { return m->initWithItems(items); });
}

Menu::~Menu() = default;

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    // Layers ignore their anchor for positioning, so this moves the origin itself: a 960 x 640
    // window puts it at (480, 320).
    setPosition(Vec2(win.width / 2, win.height / 2));
    int z = 0;
    // Null entries are skipped without using up a z value: {a, null, b} gives a z 0 and b z 1.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);

    m_listener = EventListenerTouchOneByOne::create();
    if (!m_listener) return false;
    m_listener->setSwallowTouches(true);
    // The callbacks hold a bare this. The menu owns the listener, so a counted reference back to
    // the menu would form a cycle.
    m_listener->onBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    m_listener->onMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    m_listener->onEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    m_listener->onCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    return true;
}

// The listener is (re)registered on entering: a clean-up removes a node's listeners.
void Menu::onEnter() {
    Layer::onEnter();
    // A menu that left the scene without a clean-up may still have its listener registered; the
    // check avoids adding it twice.
    if (m_listener && !m_listener->isRegistered() && m_eventDispatcher)
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
}

void Menu::onExit() {
    // A touch may still be in progress here. Left set, m_selectedItem would make onTouchBegan
    // refuse every touch after the menu re-enters, and the item would stay enlarged.
    if (m_selectedItem) {
        m_selectedItem->unselected();
        m_selectedItem.reset();
    }
    Layer::onExit();
}

bool Menu::isShownOnScreen() const {
    // Visibility is a flag on each node, so a hidden ancestor is found only by walking up to the
    // root.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) {
    if (!touch) return nullptr;
    // The reverse walk below relies on children being in drawing order, which pending additions or
    // z changes may have upset.
    sortAllChildren();
    const Vec2 world = touch->getLocation();
    // Topmost first: the last drawn item wins where items overlap.
    const auto& kids = m_children.data();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its rotation and scale into account, so the box
        // can start at (0, 0) whatever the anchor.
        Vec2 local = item->convertToNodeSpace(world);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!m_enabled || !m_running || !isShownOnScreen() || m_selectedItem) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_selectedItem = item;
    item->selected();
    return true;
}

// The finger may slide from one item to another, or off all items, which leaves the selection null
// until it reaches one again.
void Menu::onTouchMoved(Touch* touch) {
    MenuItem* current = itemForTouch(touch);
    if (m_selectedItem == current) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = current;
    if (current) current->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    // The selection is emptied before the callback runs, so a callback that takes the menu off the
    // scene finds nothing selected in onExit. The local reference keeps the item alive, and no
    // menu member is used after activate, which may destroy the menu.
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    if (!item) return;
    item->unselected();
    item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    if (item) item->unselected();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding cancels the one padding too many that the loop adds. Heights 40 and 60
    // with padding 5 give -5 + 45 + 65 = 105, so y starts at 52.5 and the centres land at 32.5 and
    // -22.5.
    float height = -padding;
    for (Node* c : m_children)
        height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : m_children) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // The same sum for widths, but placed from the left edge rightwards: widths 40 and 60 with
    // padding 5 start at x = -52.5 and put the centres at -32.5 and 22.5.
    float width = -padding;
    for (Node* c : m_children)
        width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : m_children) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

} // namespace eng
