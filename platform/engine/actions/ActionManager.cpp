// The action manager.
//
// Contents: 1. per-target elements  2. adding and removing  3. queries  4. pause  5. the tick
//
// Removal while a tick runs: entries are set to null and elements marked dead; the sweep at the
// end of the tick compacts them. A removed action is stopped, which also ends a composite's
// current update: a sequence whose call stops its node's actions runs nothing after that call. So nothing an action
// does inside its step (remove itself, stop every action of its target, remove its target from the tree, destroy
// another node) can invalidate what the loop walks. The target is retained for the duration of its actions' steps, so a
// node that removes itself from its parent is destroyed only after its step has returned.
//
// Order: targets in the order they first received an action, actions in the order they were
// added. Actions added during a tick take their first step in the next tick.
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <unordered_map>
#include <vector>

namespace eng {

// ---- 1. per-target elements ------------------------------------------------------------------

namespace {
struct Element {
    Node* target = nullptr;
    std::vector<Action*> actions; // each holds one reference; null = removed, swept later
    size_t live = 0;              // non-null entries
    bool paused = false;
    bool dead = false; // removed; swept after the tick
};
} // namespace

struct ActionManager::Impl {
    std::vector<Element*> order;                        // iteration order
    std::unordered_map<const Node*, Element*> byTarget; // live elements only
    std::vector<Element*> spare;                        // recycled elements
    bool updating = false;
    bool needsSweep = false;

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    Element* obtain(Node* target, bool paused) {
        if (Element* e = find(target)) return e;
        Element* e;
        if (!spare.empty()) {
            e = spare.back();
            spare.pop_back();
        } else {
            e = new Element();
        }
        e->target = target;
        e->paused = paused;
        e->dead = false;
        e->live = 0;
        order.push_back(e);
        byTarget.emplace(target, e);
        return e;
    }

    // Drops the entry. A removed action is stopped first (every started action gets one stop,
    // when it is done or when it is removed); `stopIt` is false when the caller stopped it.
    void clearSlot(Element* e, size_t i, bool stopIt = true) {
        Action* a = e->actions[i];
        if (!a) return;
        e->actions[i] = nullptr;
        --e->live;
        needsSweep = true;
        if (stopIt) a->stop();
        a->release();
    }

    // Drops every action of the element and the element itself (also its paused state).
    void kill(Element* e) {
        if (e->dead) return;
        e->dead = true;
        byTarget.erase(e->target);
        needsSweep = true;
        Busy busy(*this); // a stop() that calls back into the manager must not sweep under us
        for (size_t i = 0; i < e->actions.size(); ++i)
            clearSlot(e, i);
    }

    // Removes the target's first action with the tag, or every one when `all`.
    void removeByTag(int tag, const Node* target, bool all) {
        Element* e = find(target);
        if (!e) return;
        Busy busy(*this);
        for (size_t i = 0; i < e->actions.size(); ++i) {
            Action* a = e->actions[i];
            if (a && a->getTag() == tag) {
                clearSlot(e, i);
                if (!all) break;
            }
        }
    }

    // Holds off the sweep while a loop walks the lists; the outermost one sweeps at its end.
    struct Busy {
        Impl& impl;
        bool was;
        explicit Busy(Impl& i) : impl(i), was(i.updating) { impl.updating = true; }
        ~Busy() {
            impl.updating = was;
            if (!was) impl.sweep();
        }
    };

    void sweep() {
        if (!needsSweep) return;
        needsSweep = false;
        size_t w = 0;
        for (Element* e : order) {
            if (!e->dead) {
                // Compact the holes left by removed actions.
                size_t k = 0;
                for (Action* a : e->actions)
                    if (a) e->actions[k++] = a;
                e->actions.resize(k);
                // An empty element is kept only to remember that its target is paused.
                if (k == 0 && !e->paused) {
                    e->dead = true;
                    byTarget.erase(e->target);
                }
            }
            if (e->dead) {
                e->actions.clear();
                e->target = nullptr;
                spare.push_back(e);
            } else {
                order[w++] = e;
            }
        }
        order.resize(w);
    }
};

ActionManager::ActionManager() : m_impl(new Impl()) {}

ActionManager::~ActionManager() {
    // Detach everything first: releasing an action can destroy a node, whose destructor calls
    // back into removeAllActionsFromTarget, which must then find nothing.
    std::vector<Element*> order = std::move(m_impl->order);
    std::vector<Element*> spare = std::move(m_impl->spare);
    m_impl->order.clear();
    m_impl->spare.clear();
    m_impl->byTarget.clear();
    m_impl->updating = true;
    for (Element* e : order) {
        for (Action* a : e->actions)
            if (a) a->release();
        delete e;
    }
    for (Element* e : spare)
        delete e;
}

// ---- 2. adding and removing ------------------------------------------------------------------

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        engineLog("ActionManager::addAction: %s", !action ? "null action" : "null target");
        return;
    }
    Element* e = m_impl->obtain(target, paused);
    for (Action* a : e->actions) {
        if (a == action) {
            engineLog("ActionManager::addAction: action already runs on this target");
            return;
        }
    }
    action->retain();
    e->actions.push_back(action);
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    Impl::Busy busy(*m_impl);
    for (size_t i = 0; i < m_impl->order.size(); ++i)
        m_impl->kill(m_impl->order[i]);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    if (Element* e = m_impl->find(target)) m_impl->kill(e);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [&](Element* e) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i] == action) {
                m_impl->clearSlot(e, i);
                return true;
            }
        }
        return false;
    };
    Impl::Busy busy(*m_impl);
    bool found = false;
    if (Element* e = m_impl->find(action->getOriginalTarget())) found = removeFrom(e);
    for (size_t i = 0; !found && i < m_impl->order.size(); ++i) {
        Element* e = m_impl->order[i];
        found = !e->dead && removeFrom(e);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) {
        engineLog("ActionManager::removeActionByTag: invalid tag");
        return;
    }
    m_impl->removeByTag(tag, target, false);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) {
        engineLog("ActionManager::removeAllActionsByTag: invalid tag");
        return;
    }
    m_impl->removeByTag(tag, target, true);
}

// ---- 3. queries --------------------------------------------------------------------------------

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    Element* e = m_impl->find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = m_impl->find(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Element* e : m_impl->order)
        if (!e->dead) n += e->live;
    return n;
}

// ---- 4. pause ----------------------------------------------------------------------------------

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    // Remembered even without actions, so that an action run on a paused node waits too.
    m_impl->obtain(target, true)->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    Element* e = m_impl->find(target);
    if (!e) return;
    e->paused = false;
    if (e->live == 0) {
        m_impl->needsSweep = true;
        if (!m_impl->updating) m_impl->sweep();
    }
}

// ---- 5. the tick -------------------------------------------------------------------------------

void ActionManager::update(float dt) {
    if (m_impl->updating) {
        engineLog("ActionManager::update: called from inside an update, ignored");
        return;
    }
    m_impl->updating = true;
    const size_t targets = m_impl->order.size();
    for (size_t ti = 0; ti < targets; ++ti) {
        Element* e = m_impl->order[ti];
        if (e->dead || e->paused || e->live == 0) continue;
        Node* target = e->target;
        target->retain();
        const size_t count = e->actions.size();
        for (size_t i = 0; i < count && !e->dead && !e->paused; ++i) {
            Action* a = e->actions[i];
            if (!a) continue;
            a->retain();
            a->step(dt);
            // Still ours (not removed during its own step) and finished: stop and drop it.
            if (!e->dead && e->actions[i] == a && a->isDone()) {
                a->stop();
                if (!e->dead && e->actions[i] == a) m_impl->clearSlot(e, i, false);
            }
            a->release();
        }
        target->release(); // may destroy the node; its destructor removes its element
    }
    m_impl->updating = false;
    m_impl->sweep();
}

} // namespace eng
