/*
 * Creates touches and shifts their location history. Points are stored with y up; the view getters
 * flip them on each call with the height the director reports then.
 */
#include "engine/core/Touch.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"

namespace eng {

namespace {
// With a height of 640, y = 600 becomes 40.
Vec2 toView(const Vec2& p) { return {p.x, Director::getInstance()->getWinSize().height - p.y}; }
} // namespace

Touch* Touch::create(int id, const Vec2& location) {
    return createAutoreleased<Touch>([&](Touch* t) {
        t->setTouchInfo(id, location);
        return true;
    });
}

Touch* Touch::createCopy(const Touch& other) {
    return createAutoreleased<Touch>([&](Touch* t) {
        // Copied field by field, since setTouchInfo on a fresh touch would collapse all three
        // locations into one.
        t->m_id = other.m_id;
        t->m_started = other.m_started;
        t->m_location = other.m_location;
        t->m_previous = other.m_previous;
        t->m_start = other.m_start;
        return true;
    });
}

Vec2 Touch::getLocationInView() const { return toView(m_location); }
Vec2 Touch::getPreviousLocationInView() const { return toView(m_previous); }
Vec2 Touch::getStartLocationInView() const { return toView(m_start); }

void Touch::setTouchInfo(int id, const Vec2& location) {
    if (!m_started || id != m_id) {
        m_id = id;
        m_started = true;
        m_start = m_previous = m_location = location;
        return;
    }
    // Must come before the overwrite: x going 10, 15, 18 leaves previous 15, start 10.
    m_previous = m_location;
    m_location = location;
}

} // namespace eng
