// The touch input: turns the platform's finger reports into touches and touch events.
//
// The GL view calls it with points already in design units, origin bottom-left. It keeps one
// Touch per finger that is down (the platform's finger id -> Touch), gives each finger the
// smallest touch id not in use, and dispatches EventTouch through the director's event
// dispatcher. Reports for unknown fingers (moved/ended without began) and second begins of a
// finger that is down are ignored with a log line.
#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace eng {

class Touch;

class TouchInput {
  public:
    // Fingers beyond this many at once are ignored.
    static constexpr int MAX_TOUCHES = 10;

    static TouchInput& instance();

    void began(int n, const intptr_t ids[], const Vec2 pts[]);
    void moved(int n, const intptr_t ids[], const Vec2 pts[]);
    void ended(int n, const intptr_t ids[], const Vec2 pts[]);
    void cancelled(int n, const intptr_t ids[], const Vec2 pts[]);

    // The touches currently down, in the order their fingers went down.
    std::vector<Touch*> getAllTouches() const;
    // Cancels every finger that is down, in the order they went down, as one cancel report (what a
    // phone does when the app goes away with a finger on the screen).
    void cancelAll();
    // Forgets every touch without dispatching anything (tests, shutdown).
    void reset();

    ~TouchInput();

  private:
    TouchInput() = default;
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    enum class Phase { Began, Moved, Ended, Cancelled };
    void report(Phase phase, int n, const intptr_t ids[], const Vec2 pts[]);

    struct Finger {
        intptr_t platformId;
        Touch* touch; // holds a reference
    };
    std::vector<Finger> m_fingers;
};

} // namespace eng
