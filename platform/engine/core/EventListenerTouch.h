// Touch listeners.
//
// One-by-one: gets each touch on its own. `onBegan` answers whether the listener takes the touch;
// only taken touches reach its moved, ended and cancelled handlers. A swallowing listener that
// takes a touch keeps it from every later listener.
//
// All-at-once: gets, for each event, the list of touches that no swallowing one-by-one listener
// took. It has no say over which touches it gets.
#pragma once

#include "engine/core/EventListener.h"

#include <functional>
#include <vector>

namespace eng {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne();
    ~EventListenerTouchOneByOne() override;

    std::function<bool(Touch*, Event*)> onBegan;
    std::function<void(Touch*, Event*)> onMoved;
    std::function<void(Touch*, Event*)> onEnded;
    std::function<void(Touch*, Event*)> onCancelled;

    // May be changed at any time; it counts for touches that begin afterwards (a touch taken
    // without swallowing keeps reaching the other listeners that took it, until it ends).
    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

    // Whether the listener took this touch and the touch has not ended yet.
    bool hasClaimed(const Touch* touch) const;

    bool checkAvailable() const override { return static_cast<bool>(onBegan); }

  private:
    friend class EventDispatcher;
    struct Claim {
        Touch* touch; // holds a reference
        bool swallowed;
    };
    void claim(Touch* touch, bool swallowed);
    // Answers whether the touch was claimed; `swallowed` tells how it was taken.
    bool findClaim(const Touch* touch, bool* swallowed) const;
    void unclaim(Touch* touch);
    void unclaimAll();

    bool m_swallow = false;
    std::vector<Claim> m_claimed;
};

class EventListenerTouchAllAtOnce : public EventListener {
  public:
    static EventListenerTouchAllAtOnce* create();
    EventListenerTouchAllAtOnce();

    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onBegan;
    Handler onMoved;
    Handler onEnded;
    Handler onCancelled;

    bool checkAvailable() const override { return onBegan || onMoved || onEnded || onCancelled; }
};

} // namespace eng
