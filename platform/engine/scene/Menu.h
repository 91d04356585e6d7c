// The engine menu: a layer of menu items that reacts to touches. A touch that begins on an
// enabled, visible item selects it; moving selects the item under the finger; lifting the finger
// on an item activates it. The menu swallows the touches it takes.
//
// Like a layer it covers the window and its position names its bottom-left corner; by default it
// sits at the window's middle, so items at (0, 0) are centred.
#pragma once

#include "engine/scene/Layer.h"

#include <vector>

namespace eng {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Stack the items, centred on the menu's origin, with `padding` points between them.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onEnter() override;
    void onExit() override;

    // The touch handling (also reachable for tests and for menus that route touches themselves).
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

  protected:
    MenuItem* itemForTouch(const Touch* touch);
    bool isShownOnScreen() const;

    bool m_enabled = true;
    RefPtr<MenuItem> m_selectedItem; // while a touch tracks it
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

} // namespace eng
