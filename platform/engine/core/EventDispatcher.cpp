// Event dispatch.
//
// Contents
//   1. The order rule (read this first)
//   2. Registration state and nesting
//   3. Registering, removing, pausing
//   4. Ordering: the draw order of the running scene
//   5. Touch dispatch
//   6. Keyboard and custom dispatch
//
// ---- 1. The order rule --------------------------------------------------------------------------
//
// Every dispatch calls the listeners of one kind in this order:
//   a. fixed priority < 0, ascending (-10 before -1);
//   b. scene-graph priority, in reverse draw order of the running scene: the node drawn last (on
//      top) comes first. Draw order is the order in which the director's visit draws: a node's
//      children with local z < 0, then the node, then its other children, children taken in
//      ascending local z and, for equal z, in the order they were added or last reordered (the
//      node's own sort). The renderer then orders commands by global z (stable), so a higher
//      global z is drawn later and comes earlier here. Several listeners on one node: in the
//      order they were added;
//   c. scene-graph listeners whose node is running but not reachable from the running scene
//      (a scene inside a transition, for example), in the order they were added;
//   d. fixed priority >= 0, ascending (a listener set to 0 through setPriority goes here).
// Equal fixed priorities keep the order of registration.
//
// Touches: one-by-one listeners first, touch by touch. At "began" each listener in order is asked;
// a listener that answers true has taken the touch and gets its moved, ended and cancelled phases
// (in the same order as the others that took it). When the listener that takes it swallows, later
// one-by-one listeners are not asked and the all-at-once listeners do not get that touch, in any
// of its phases. The swallow flag counts as it was when the listener took the touch. Then every
// all-at-once listener gets the touches of the event that no swallowing listener took (it is not
// called with an empty list).
//
// A listener fires only when it is registered, enabled and not paused, and its node (scene-graph
// node or owner) is running. Nodes pause their listeners with themselves (Node::pause, onExit), so
// a paused node and a node outside the running scene take no touch. While touch delivery is off
// (setTouchEnabled(false), and whenever the director runs a transition) touch events reach
// nobody; a taken touch that ends meanwhile is forgotten. Its end is not delivered late, because
// a button pressed before a scene change must not click during it.
//
// Changing the listeners during a dispatch is safe: every dispatch works on a snapshot taken when
// it starts. A listener added meanwhile first hears the next event; one removed meanwhile is not
// called again and is released when the outermost dispatch returns.

#include "engine/core/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace eng {

// ---- 2. Registration state and nesting ---------------------------------------------------

namespace {

using ListenerList = std::vector<EventListener*>; // each entry holds a reference

// Sort key of a listener within one dispatch (section 1).
struct OrderedListener {
    int group;      // a..d of the order rule
    long long rank; // priority (a, d) or minus the draw rank (b); 0 for c
    uint64_t order; // registration order
    EventListener* listener;
    bool operator<(const OrderedListener& o) const {
        if (group != o.group) return group < o.group;
        if (rank != o.rank) return rank < o.rank;
        return order < o.order;
    }
};

// Per nesting level, so a dispatch from inside a handler does not disturb the outer one.
struct Scratch {
    std::vector<OrderedListener> oneByOne;
    std::vector<OrderedListener> allAtOnce;
    std::vector<Touch*> remaining;
};

} // namespace

struct EventDispatcher::Impl {
    ListenerList oneByOne;
    ListenerList allAtOnce;
    ListenerList keyboard;
    std::unordered_map<std::string, ListenerList> custom;

    ListenerList graveyard; // removed during a dispatch; released when it ends
    int depth = 0;
    uint64_t nextOrder = 1;
    std::vector<std::unique_ptr<Scratch>> scratch;

    // Draw order of the running scene, rebuilt for each dispatch that has scene-graph listeners.
    std::vector<Node*> visitOrder;
    std::vector<std::pair<const Node*, long long>> ranks; // sorted by node pointer

    ~Impl() {
        auto releaseAll = [](ListenerList& list) {
            for (EventListener* l : list) {
                l->m_registered = false;
                if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->unclaimAll();
                l->release();
            }
            list.clear();
        };
        releaseAll(oneByOne);
        releaseAll(allAtOnce);
        releaseAll(keyboard);
        for (auto& kv : custom)
            releaseAll(kv.second);
        for (EventListener* l : graveyard)
            l->release();
    }

    ListenerList* listFor(const EventListener* l, bool create) {
        switch (l->getType()) {
        case EventListener::Type::TouchOneByOne:
            return &oneByOne;
        case EventListener::Type::TouchAllAtOnce:
            return &allAtOnce;
        case EventListener::Type::Keyboard:
            return &keyboard;
        case EventListener::Type::Custom: {
            auto it = custom.find(l->getListenerKey());
            if (it != custom.end()) return &it->second;
            return create ? &custom[l->getListenerKey()] : nullptr;
        }
        }
        return nullptr;
    }

    Scratch& scratchFor(int level) {
        while (static_cast<int>(scratch.size()) <= level)
            scratch.push_back(std::make_unique<Scratch>());
        return *scratch[static_cast<size_t>(level)];
    }

    static bool canFire(const EventListener* l) {
        // Registered is tested first: a removed listener's node may be gone.
        return l->m_registered && l->m_enabled && !l->m_paused && (!l->m_node || l->m_node->isRunning());
    }

    bool add(EventListener* l, Node* node, bool sceneGraph, int priority, const char* caller) {
        if (!l) {
            engineLog("%s: null listener", caller);
            return false;
        }
        if (l->m_registered) {
            engineLog("%s: listener is already registered", caller);
            return false;
        }
        if (!l->checkAvailable()) {
            engineLog("%s: listener has no handler", caller);
            return false;
        }
        ListenerList* list = listFor(l, true);
        if (!list) return false;
        l->retain();
        l->m_registered = true;
        l->m_sceneGraph = sceneGraph;
        l->m_node = node;
        l->m_fixedPriority = sceneGraph ? 0 : priority;
        l->m_paused = false;
        l->m_order = nextOrder++;
        list->push_back(l);
        return true;
    }

    void remove(EventListener* l) {
        if (!l || !l->m_registered) return;
        ListenerList* list = listFor(l, false);
        l->m_registered = false;
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->unclaimAll();
        if (list) {
            auto it = std::find(list->begin(), list->end(), l);
            if (it != list->end()) list->erase(it);
            if (list->empty() && l->getType() == EventListener::Type::Custom && depth == 0)
                custom.erase(l->getListenerKey());
        }
        if (depth > 0)
            graveyard.push_back(l); // keeps the reference until the dispatch ends
        else
            l->release();
    }

    template <class F> void forEachList(F&& f) {
        f(oneByOne);
        f(allAtOnce);
        f(keyboard);
        for (auto& kv : custom)
            f(kv.second);
    }

    // Counts nesting; removed listeners stay alive until the outermost dispatch returns.
    struct DepthScope {
        Impl* impl;
        explicit DepthScope(Impl* i) : impl(i) { ++impl->depth; }
        ~DepthScope() { impl->endDispatch(); }
        DepthScope(const DepthScope&) = delete;
        DepthScope& operator=(const DepthScope&) = delete;
    };

    void endDispatch() {
        if (--depth > 0) return;
        auto dead = std::move(graveyard);
        graveyard.clear();
        for (EventListener* l : dead)
            l->release();
        for (auto it = custom.begin(); it != custom.end();)
            it = it->second.empty() ? custom.erase(it) : std::next(it);
    }

    // ---- 4. Ordering --------------------------------------------------------------------------

    // The node's own child order: local z, then arrival (reordering gives a new arrival number).
    static bool drawnBefore(const Node* a, const Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder() ||
               (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
    }

    void collectDrawOrder(Node* node) {
        const auto& children = node->getChildren().data();
        // The visit sorts a dirty child list before drawing; sort a copy the same way.
        const Node* const* begin = children.data();
        size_t n = children.size();
        std::vector<Node*> sorted;
        if (!std::is_sorted(children.begin(), children.end(), drawnBefore)) {
            sorted.assign(children.begin(), children.end());
            std::sort(sorted.begin(), sorted.end(), drawnBefore);
            begin = sorted.data();
        }
        size_t i = 0;
        for (; i < n && begin[i]->getLocalZOrder() < 0; ++i)
            collectDrawOrder(const_cast<Node*>(begin[i]));
        visitOrder.push_back(node);
        for (; i < n; ++i)
            collectDrawOrder(const_cast<Node*>(begin[i]));
    }

    void buildRanks() {
        visitOrder.clear();
        ranks.clear();
        Director* director = Director::getInstance();
        Node* root = director ? director->getRunningScene() : nullptr;
        if (!root) return;
        collectDrawOrder(root);
        bool anyGlobalZ = false;
        for (const Node* n : visitOrder)
            if (n->getGlobalZOrder() != 0) {
                anyGlobalZ = true;
                break;
            }
        if (anyGlobalZ)
            std::stable_sort(visitOrder.begin(), visitOrder.end(),
                             [](const Node* a, const Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
        ranks.reserve(visitOrder.size());
        for (size_t i = 0; i < visitOrder.size(); ++i)
            ranks.emplace_back(visitOrder[i], static_cast<long long>(i));
        std::sort(ranks.begin(), ranks.end());
    }

    // -1 when the node is not in the running scene.
    long long rankOf(const Node* node) const {
        auto it = std::lower_bound(ranks.begin(), ranks.end(), std::make_pair(node, -1LL));
        return (it != ranks.end() && it->first == node) ? it->second : -1;
    }

    // Fills `out` with the listeners of `list` (those holding a touch only, when asked) in
    // dispatch order.
    void order(const ListenerList& list, std::vector<OrderedListener>& out, bool& ranksBuilt,
               bool holdingTouchOnly = false) {
        out.clear();
        for (EventListener* l : list) {
            if (holdingTouchOnly && static_cast<EventListenerTouchOneByOne*>(l)->m_claimed.empty()) continue;
            OrderedListener e{0, 0, l->m_order, l};
            if (l->m_sceneGraph) {
                if (!ranksBuilt) {
                    buildRanks();
                    ranksBuilt = true;
                }
                long long r = rankOf(l->m_node);
                e.group = r >= 0 ? 1 : 2;
                e.rank = r >= 0 ? -r : 0;
            } else {
                e.group = l->m_fixedPriority < 0 ? 0 : 3;
                e.rank = l->m_fixedPriority;
            }
            out.push_back(e);
        }
        std::sort(out.begin(), out.end());
    }

    void setPaused(Node* target, bool paused, bool recursive) {
        if (!target) return;
        forEachList([&](ListenerList& list) {
            for (EventListener* l : list)
                if (l->m_node == target) l->m_paused = paused;
        });
        if (recursive)
            for (Node* child : target->getChildren())
                setPaused(child, paused, true);
    }

    void removeForTarget(Node* target, bool recursive) {
        if (!target) return;
        ListenerList doomed;
        forEachList([&](ListenerList& list) {
            for (EventListener* l : list)
                if (l->m_node == target) doomed.push_back(l);
        });
        for (EventListener* l : doomed)
            remove(l);
        if (recursive)
            for (Node* child : target->getChildren())
                removeForTarget(child, true);
    }
};

// ---- 3. Registering, removing, pausing -----------------------------------------------------------------

EventDispatcher::EventDispatcher() : m_impl(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        engineLog("EventDispatcher::addEventListenerWithSceneGraphPriority: null node");
        return;
    }
    m_impl->add(listener, node, true, 0, "EventDispatcher::addEventListenerWithSceneGraphPriority");
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    addEventListenerWithFixedPriority(listener, fixedPriority, nullptr);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority, Node* owner) {
    if (fixedPriority == 0) {
        engineLog("EventDispatcher::addEventListenerWithFixedPriority: 0 is not a fixed priority");
        return;
    }
    m_impl->add(listener, owner, false, fixedPriority, "EventDispatcher::addEventListenerWithFixedPriority");
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(eventName, callback);
    if (!l) return nullptr;
    if (!m_impl->add(l, nullptr, false, 1, "EventDispatcher::addCustomEventListener")) return nullptr;
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) { m_impl->remove(listener); }

ListenerRegistration listenToCustomEvent(EventDispatcher* dispatcher, const std::string& eventName,
                                         const std::function<void(EventCustom*)>& callback) {
    if (!dispatcher) return ListenerRegistration();
    return ListenerRegistration(dispatcher, dispatcher->addCustomEventListener(eventName, callback));
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    m_impl->removeForTarget(target, recursive);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    auto it = m_impl->custom.find(eventName);
    if (it == m_impl->custom.end()) return;
    ListenerList doomed = it->second;
    for (EventListener* l : doomed)
        m_impl->remove(l);
}

void EventDispatcher::removeAllEventListeners() {
    ListenerList doomed;
    m_impl->forEachList([&](ListenerList& list) { doomed.insert(doomed.end(), list.begin(), list.end()); });
    for (EventListener* l : doomed)
        m_impl->remove(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    m_impl->setPaused(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    m_impl->setPaused(target, false, recursive);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->m_registered) return;
    if (listener->m_sceneGraph) {
        engineLog("EventDispatcher::setPriority: listener has scene-graph priority");
        return;
    }
    listener->m_fixedPriority = fixedPriority;
}

size_t EventDispatcher::getListenerCount(EventListener::Type type, const std::string& eventName) const {
    switch (type) {
    case EventListener::Type::TouchOneByOne:
        return m_impl->oneByOne.size();
    case EventListener::Type::TouchAllAtOnce:
        return m_impl->allAtOnce.size();
    case EventListener::Type::Keyboard:
        return m_impl->keyboard.size();
    case EventListener::Type::Custom: {
        if (!eventName.empty()) {
            auto it = m_impl->custom.find(eventName);
            return it == m_impl->custom.end() ? 0 : it->second.size();
        }
        size_t n = 0;
        for (const auto& kv : m_impl->custom)
            n += kv.second.size();
        return n;
    }
    }
    return 0;
}

// ---- 5. Touch dispatch ------------------------------------------------------------------------------

namespace {

void callOneByOne(EventListenerTouchOneByOne* l, EventTouch::Phase phase, Touch* touch, EventTouch* ev) {
    switch (phase) {
    case EventTouch::Phase::Began:
        break; // handled by the caller (it answers)
    case EventTouch::Phase::Moved:
        if (l->onMoved) l->onMoved(touch, ev);
        break;
    case EventTouch::Phase::Ended:
        if (l->onEnded) l->onEnded(touch, ev);
        break;
    case EventTouch::Phase::Cancelled:
        if (l->onCancelled) l->onCancelled(touch, ev);
        break;
    }
}

void callAllAtOnce(EventListenerTouchAllAtOnce* l, EventTouch::Phase phase, const std::vector<Touch*>& touches,
                   EventTouch* ev) {
    const EventListenerTouchAllAtOnce::Handler* h = nullptr;
    switch (phase) {
    case EventTouch::Phase::Began:
        h = &l->onBegan;
        break;
    case EventTouch::Phase::Moved:
        h = &l->onMoved;
        break;
    case EventTouch::Phase::Ended:
        h = &l->onEnded;
        break;
    case EventTouch::Phase::Cancelled:
        h = &l->onCancelled;
        break;
    }
    if (h && *h) (*h)(touches, ev);
}

} // namespace

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    RefPtr<EventDispatcher> self(this); // a handler may drop the last outside reference
    Impl::DepthScope scope(m_impl.get());
    switch (event->getType()) {
    case Event::Type::Touch:
        if (auto* ev = dynamic_cast<EventTouch*>(event)) dispatchTouch(ev);
        break;
    case Event::Type::Keyboard:
        if (auto* ev = dynamic_cast<EventKeyboard*>(event); ev && m_enabled) dispatchKeyboard(ev);
        break;
    case Event::Type::Custom:
        if (auto* ev = dynamic_cast<EventCustom*>(event); ev && m_enabled) dispatchCustom(ev);
        break;
    default:
        break;
    }
}

void EventDispatcher::dispatchTouch(EventTouch* ev) {
    Impl& impl = *m_impl;
    Scratch& s = impl.scratchFor(impl.depth - 1);
    bool ranksBuilt = false;
    const EventTouch::Phase phase = ev->getPhase();
    const bool ending = phase == EventTouch::Phase::Ended || phase == EventTouch::Phase::Cancelled;

    if (!m_enabled || !m_touchEnabled || Director::getInstance()->isInTransition()) {
        if (ending)
            for (EventListener* l : impl.oneByOne)
                for (Touch* t : ev->getTouches())
                    static_cast<EventListenerTouchOneByOne*>(l)->unclaim(t);
        return;
    }

    // After "began" only the listeners that took a touch can be concerned.
    impl.order(impl.oneByOne, s.oneByOne, ranksBuilt, phase != EventTouch::Phase::Began);
    s.remaining.clear();
    for (Touch* touch : ev->getTouches()) {
        if (!touch) continue;
        bool swallowed = false;
        for (const OrderedListener& e : s.oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(e.listener);
            if (phase == EventTouch::Phase::Began) {
                if (!Impl::canFire(l) || !l->onBegan) continue;
                ev->setCurrentTarget(l->m_node);
                bool taken = l->onBegan(touch, ev);
                if (taken && l->m_registered) {
                    swallowed = l->isSwallowTouches();
                    l->claim(touch, swallowed);
                }
            } else {
                // How the touch was taken decides, so every listener that saw it begin
                // also sees it end, whatever became of the swallow flag meanwhile.
                bool swallows = false;
                if (!l->findClaim(touch, &swallows)) continue;
                if (ending) l->unclaim(touch);
                if (Impl::canFire(l)) {
                    ev->setCurrentTarget(l->m_node);
                    callOneByOne(l, phase, touch, ev);
                }
                swallowed = swallows;
            }
            if (swallowed || ev->isStopped()) break;
        }
        if (ev->isStopped()) return;
        if (!swallowed) s.remaining.push_back(touch);
    }

    if (s.remaining.empty() || impl.allAtOnce.empty()) return;
    impl.order(impl.allAtOnce, s.allAtOnce, ranksBuilt);
    for (const OrderedListener& e : s.allAtOnce) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(e.listener);
        if (!Impl::canFire(l)) continue;
        ev->setCurrentTarget(l->m_node);
        callAllAtOnce(l, phase, s.remaining, ev);
        if (ev->isStopped()) return;
    }
}

// ---- 6. Keyboard and custom dispatch ----------------------------------------------------------

void EventDispatcher::dispatchKeyboard(EventKeyboard* ev) {
    Impl& impl = *m_impl;
    Scratch& s = impl.scratchFor(impl.depth - 1);
    bool ranksBuilt = false;
    impl.order(impl.keyboard, s.oneByOne, ranksBuilt);
    for (const OrderedListener& e : s.oneByOne) {
        auto* l = static_cast<EventListenerKeyboard*>(e.listener);
        if (!Impl::canFire(l)) continue;
        ev->setCurrentTarget(l->m_node);
        const auto& handler = ev->isPressed() ? l->onPressed : l->onReleased;
        if (handler) handler(ev->getKeyCode(), ev);
        if (ev->isStopped()) return;
    }
}

void EventDispatcher::dispatchCustom(EventCustom* ev) {
    Impl& impl = *m_impl;
    Scratch& s = impl.scratchFor(impl.depth - 1);
    bool ranksBuilt = false;
    auto it = impl.custom.find(ev->getEventName());
    if (it == impl.custom.end()) return;
    impl.order(it->second, s.oneByOne, ranksBuilt);
    for (const OrderedListener& e : s.oneByOne) {
        auto* l = static_cast<EventListenerCustom*>(e.listener);
        if (!Impl::canFire(l)) continue;
        ev->setCurrentTarget(l->m_node);
        if (l->onEvent) l->onEvent(ev);
        if (ev->isStopped()) return;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom ev(eventName, userData);
    dispatchEvent(&ev);
}

} // namespace eng
