/*
 * Turns each platform report into one touch event. The four phase calls and cancelAll all go
 * through report, which first brings the finger list up to date for the whole batch and only then
 * dispatches, so handlers see the list as it stands after the report. A finger's entry owns one
 * reference to its touch from began until ended, cancelled or reset.
 */
#include "engine/core/TouchInput.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"

#include <algorithm>

namespace eng {

TouchInput& TouchInput::instance() {
    static TouchInput input;
    return input;
}

TouchInput::~TouchInput() { reset(); }

void TouchInput::began(int n, const intptr_t ids[], const Vec2 pts[]) { report(Phase::Began, n, ids, pts); }
void TouchInput::moved(int n, const intptr_t ids[], const Vec2 pts[]) { report(Phase::Moved, n, ids, pts); }
void TouchInput::ended(int n, const intptr_t ids[], const Vec2 pts[]) { report(Phase::Ended, n, ids, pts); }
void TouchInput::cancelled(int n, const intptr_t ids[], const Vec2 pts[]) { report(Phase::Cancelled, n, ids, pts); }

// The pointers carry no extra reference; a caller that keeps one past the finger's lifetime must
// retain it.
std::vector<Touch*> TouchInput::getAllTouches() const {
    std::vector<Touch*> out;
    out.reserve(m_fingers.size());
    for (const Finger& f : m_fingers)
        out.push_back(f.touch);
    return out;
}

void TouchInput::cancelAll() {
    if (m_fingers.empty()) return;
    // Copied out first, because report erases from m_fingers as it goes. Passing the current
    // location makes the previous one equal to it, so a cancelled touch has a zero delta.
    std::vector<intptr_t> ids;
    std::vector<Vec2> points;
    for (const Finger& f : m_fingers) {
        ids.push_back(f.platformId);
        points.push_back(f.touch->getLocation());
    }
    report(Phase::Cancelled, static_cast<int>(ids.size()), ids.data(), points.data());
}

void TouchInput::reset() {
    // The list is emptied before the releases, so anything they trigger finds no finger down.
    auto fingers = std::move(m_fingers);
    m_fingers.clear();
    for (Finger& f : fingers)
        f.touch->release();
}

void TouchInput::report(Phase phase, int n, const intptr_t ids[], const Vec2 pts[]) {
    if (n <= 0 || !ids || !pts) return;
    // The event's touches hold a reference each, so a handler that resets the input (or a
    // listener that drops a stored touch) cannot free a touch still being dispatched.
    std::vector<Touch*> touches;
    touches.reserve(static_cast<size_t>(n));

    for (int i = 0; i < n; ++i) {
        auto it =
            std::find_if(m_fingers.begin(), m_fingers.end(), [&](const Finger& f) { return f.platformId == ids[i]; });
        if (phase == Phase::Began) {
            if (it != m_fingers.end()) {
                engineLog("TouchInput::began: finger %ld is already down", static_cast<long>(ids[i]));
                continue;
            }
            // Checked per finger, so a batch can be taken in part: with 9 down, a began of 2
            // accepts the first and ignores the second.
            if (static_cast<int>(m_fingers.size()) >= MAX_TOUCHES) {
                engineLog("TouchInput::began: more than %d fingers, finger %ld ignored", MAX_TOUCHES,
                          static_cast<long>(ids[i]));
                continue;
            }
            // With ids 0, 1 and 2 down, lifting 1 makes the next finger 1 again. The limit above
            // keeps ids below MAX_TOUCHES.
            int id = 0; // smallest id not in use
            while (std::any_of(m_fingers.begin(), m_fingers.end(),
                               [id](const Finger& f) { return f.touch->getId() == id; }))
                ++id;
            auto* touch = new Touch();
            touch->setTouchInfo(id, pts[i]);
            m_fingers.push_back({ids[i], touch});
            touch->retain();
            touches.push_back(touch);
            continue;
        }
        if (it == m_fingers.end()) {
            engineLog("TouchInput: finger %ld is not down", static_cast<long>(ids[i]));
            continue;
        }
        Touch* touch = it->touch;
        // Keeping the id makes this a move, so the start location survives.
        touch->setTouchInfo(touch->getId(), pts[i]);
        touch->retain();
        touches.push_back(touch);
        if (phase == Phase::Ended || phase == Phase::Cancelled) {
            m_fingers.erase(it);
            touch->release(); // the finger's reference; the event's one follows below
        }
    }
    if (touches.empty()) return;

    // Indexed by Phase, so the order must match that enum.
    static const EventTouch::Phase kPhase[] = {EventTouch::Phase::Began, EventTouch::Phase::Moved,
                                               EventTouch::Phase::Ended, EventTouch::Phase::Cancelled};
    EventTouch ev(kPhase[static_cast<int>(phase)], touches);
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) dispatcher->dispatchEvent(&ev);
    for (Touch* t : touches)
        t->release();
}

} // namespace eng
