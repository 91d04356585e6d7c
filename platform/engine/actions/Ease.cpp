/*
 * Plays an interval action on bent time: update() passes t through the curve and hands the result
 * to the inner action, which does the visible work. The factories, clone() and reverse() all end
 * in make(), which refuses a null action and takes the duration from the inner one.
 * startWithTarget() passes the target on to the inner action, so it has to come before update().
 */
#include "engine/actions/Ease.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace eng {

Ease* Ease::make(ActionInterval* action, ease::Type type, const ease::Params& params) {
    if (!action) {
        engineLog("Ease::create: null action");
        return nullptr;
    }
    return createAutoreleased<Ease>([&](Ease* e) {
        e->m_inner = action;
        e->m_type = type;
        e->m_params = params;
        return e->initWithDuration(action->getDuration());
    });
}

Ease* Ease::create(ActionInterval* action, ease::Type type, float param) {
    ease::Params p = ease::defaultParams(type);
    // For a Bezier p[0] is x1, so a lone rate must not overwrite it.
    if (param > 0 && type != ease::Type::Bezier) p.p[0] = param;
    return make(action, type, p);
}

Ease* Ease::createBezier(ActionInterval* action, float x1, float y1, float x2, float y2) {
    ease::Params p;
    p.p[0] = x1;
    p.p[1] = y1;
    p.p[2] = x2;
    p.p[3] = y2;
    return make(action, ease::Type::Bezier, p);
}

Ease* Ease::clone() const {
    ActionInterval* c = m_inner->clone();
    if (!c) return nullptr;
    Ease* e = make(c, m_type, m_params);
    return e;
}

Ease* Ease::reverse() const {
    ActionInterval* r = m_inner->reverse();
    if (!r) {
        engineLog("Ease::reverse: the inner action has no reverse");
        return nullptr;
    }
    ease::Params p = m_params;
    if (m_type == ease::Type::Bezier) {
        // Played backwards, y(x) becomes 1 - y(1 - x): the controls swap and mirror.
        p.p[0] = 1 - m_params.p[2];
        // Reads m_params, since p is already partly overwritten. Controls (0.42, 0) and (1, 1)
        // become (0, 0) and (0.58, 1).
        p.p[1] = 1 - m_params.p[3];
        p.p[2] = 1 - m_params.p[0];
        p.p[3] = 1 - m_params.p[1];
    }
    return make(r, ease::reversed(m_type), p);
}

void Ease::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
    m_innerRunning = true;
    m_duration = m_inner->getDuration();
}

void Ease::stop() {
    // The flag keeps stop() from reaching an inner action that was not started or has already been
    // stopped.
    if (m_innerRunning) {
        m_inner->stop();
        m_innerRunning = false;
    }
    ActionInterval::stop();
}

void Ease::step(float dt) {
    m_duration = m_inner->getDuration();
    ActionInterval::step(dt);
}

void Ease::update(float t) {
    m_inner->update(ease::apply(m_type, t, m_params));
    m_duration = m_inner->getDuration();
}

} // namespace eng
