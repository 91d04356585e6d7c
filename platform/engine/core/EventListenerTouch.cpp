/*
 * Keeps the record of touches that a one-by-one listener has taken, one claim per touch, each
 * owning a reference. claim() adds an entry, unclaim() and unclaimAll() give the reference back,
 * and the destructor drops what is left. All-at-once listeners keep no such record.
 */
#include "engine/core/EventListenerTouch.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Touch.h"

#include <algorithm>

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerTouchOneByOne::EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() { unclaimAll(); }

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const { return findClaim(touch, nullptr); }

bool EventListenerTouchOneByOne::findClaim(const Touch* touch, bool* swallowed) const {
    for (const Claim& c : m_claimed)
        if (c.touch == touch) {
            if (swallowed) *swallowed = c.swallowed;
            return true;
        }
    return false;
}

void EventListenerTouchOneByOne::claim(Touch* touch, bool swallowed) {
    // A repeated claim changes nothing: the first swallow flag stays and no second reference is
    // taken, which matches the single release in unclaim().
    if (!touch || hasClaimed(touch)) return;
    touch->retain();
    m_claimed.push_back({touch, swallowed});
}

void EventListenerTouchOneByOne::unclaim(Touch* touch) {
    auto it = std::find_if(m_claimed.begin(), m_claimed.end(), [touch](const Claim& c) { return c.touch == touch; });
    if (it == m_claimed.end()) return;
    m_claimed.erase(it);
    // Released last, because this may destroy the touch.
    touch->release();
}

void EventListenerTouchOneByOne::unclaimAll() {
    // The list is emptied before the releases, so code run by a release finds no claim that is
    // already being dropped.
    auto claimed = std::move(m_claimed);
    m_claimed.clear();
    for (const Claim& c : claimed)
        c.touch->release();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased<EventListenerTouchAllAtOnce>();
}

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}

} // namespace eng
