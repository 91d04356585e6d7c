// One finger on the screen. Locations are in design units, origin bottom-left (the "GL" space
// that nodes convert from); the view forms flip y so the origin is top-left, x is the same.
//
// A touch is reference counted so that code may keep it past a callback (a node remembers "its"
// touch, a drag stores the current touch); the touch input holds one reference while the finger
// is down.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

namespace eng {

class Touch : public RefCounted {
  public:
    // An autoreleased touch at `location`; start and previous location are the same point.
    static Touch* create(int id, const Vec2& location);
    // An autoreleased copy (id and all three locations).
    static Touch* createCopy(const Touch& other);
    Touch() = default;

    int getId() const { return m_id; }

    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    // Location minus previous location.
    Vec2 getDelta() const { return m_location - m_previous; }

    // Same points with y measured down from the top of the window (design units).
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    Vec2 getStartLocationInView() const;

    // The first call (or one with a new id) sets all three locations; later calls move the
    // current location to the previous one first.
    void setTouchInfo(int id, const Vec2& location);

  private:
    int m_id = -1;
    bool m_started = false;
    Vec2 m_location;
    Vec2 m_previous;
    Vec2 m_start;
};

} // namespace eng
