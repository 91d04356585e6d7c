/*
 * Carries out one-off changes to a node from update(), ignoring the progress value passed in. Each
 * action stores what it needs at creation, and clone() builds a fresh one from the same values.
 * Only Show and Hide reverse into each other; the others reverse into a copy of themselves, so
 * undoing a Place or a call is left to the caller.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Node.h"

#include <utility>

namespace eng {

// ---- visibility -------------------------------------------------------------------------------

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    // Depends on the state found at that moment, so a second run restores the first, and an extra
    // update would flip the node again.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

// ---- place ------------------------------------------------------------------------------------

Place* Place::create(const Vec2& position) {
    return createAutoreleased<Place>([&](Place* p) {
        p->m_position = position;
        return true;
    });
}
void Place::update(float) {
    if (m_target) m_target->setPosition(m_position);
}
Place* Place::clone() const { return create(m_position); }
Place* Place::reverse() const { return create(m_position); }

// ---- remove self ------------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createAutoreleased<RemoveSelf>([&](RemoveSelf* r) {
        r->m_cleanup = cleanup;
        return true;
    });
}
void RemoveSelf::update(float) {
    // The action manager holds the target during this step, so the node outlives the call even
    // when its parent held the last reference.
    if (m_target && m_target->getParent()) m_target->removeFromParentAndCleanup(m_cleanup);
}
RemoveSelf* RemoveSelf::clone() const { return create(m_cleanup); }
RemoveSelf* RemoveSelf::reverse() const { return create(m_cleanup); }

// ---- calls ------------------------------------------------------------------------------------

CallFunction* CallFunction::create(std::function<void()> fn) {
    return createAutoreleased<CallFunction>([&](CallFunction* c) {
        // fn is this call's own copy, so it can be moved into the action without touching the
        // caller's function.
        c->m_function = std::move(fn);
        return true;
    });
}
void CallFunction::update(float) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_function) m_function();
}
// Copies the function object: state captured by value is duplicated, while captured pointers and
// references lead to the same objects.
CallFunction* CallFunction::clone() const { return create(m_function); }
CallFunction* CallFunction::reverse() const { return create(m_function); }

CallWithNode* CallWithNode::create(std::function<void(Node*)> fn) {
    return createAutoreleased<CallWithNode>([&](CallWithNode* c) {
        c->m_function = std::move(fn);
        return true;
    });
}
void CallWithNode::update(float) {
    // The target is handed over unchecked, so the function gets null if there is none.
    if (m_function) m_function(m_target);
}
CallWithNode* CallWithNode::clone() const { return create(m_function); }
CallWithNode* CallWithNode::reverse() const { return create(m_function); }

} // namespace eng
