// A touch event: one phase for one or more touches (points in design units, origin bottom-left).
#pragma once

#include "engine/core/Event.h"

#include <vector>

namespace eng {

class Touch;

class EventTouch : public Event {
  public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    explicit EventTouch(Phase phase) : Event(Type::Touch), m_phase(phase) {}
    EventTouch(Phase phase, std::vector<Touch*> touches)
        : Event(Type::Touch), m_phase(phase), m_touches(std::move(touches)) {}

    Phase getPhase() const { return m_phase; }
    // The caller keeps the touches alive for the dispatch.
    const std::vector<Touch*>& getTouches() const { return m_touches; }
    void setTouches(std::vector<Touch*> touches) { m_touches = std::move(touches); }

  private:
    Phase m_phase;
    std::vector<Touch*> m_touches;
};

} // namespace eng
