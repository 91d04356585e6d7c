/*
 * Performs small steps of an engine sequence on nodes, their mixins or a sound, plus a wait of
 * random length. Each create function fills in the fields inside the lambda given to
 * eng::createAutoreleased and returns true, so no argument is refused here. An instant action then
 * does its whole job in update, on the node held since creation, on m_target or its mixin, or on
 * an audio id. The random delay has no update of its own: it changes its duration before the
 * engine's delay starts.
 */
#include "framework/core/XKActions.h"

#include "framework/core/XKBase.h"
#include "framework/services/XKUtils.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Node.h"

XKActionShow* XKActionShow::create(eng::Node* node) {
    return eng::createAutoreleased<XKActionShow>([&](XKActionShow* a) {
        a->m_node = node;
        return true;
    });
}

void XKActionShow::update(float) {
    if (m_node) m_node->setVisible(true);
    // Dropping the reference ends the hold on the node as soon as the job is done. A second run of
    // the same action finds no node and does nothing.
    m_node.reset();
}

XKActionHide* XKActionHide::create(eng::Node* node) {
    return eng::createAutoreleased<XKActionHide>([&](XKActionHide* a) {
        a->m_node = node;
        return true;
    });
}

void XKActionHide::update(float) {
    if (m_node) m_node->setVisible(false);
    m_node.reset();
}

XKActionSetZOrder* XKActionSetZOrder::create(int z) {
    return eng::createAutoreleased<XKActionSetZOrder>([&](XKActionSetZOrder* a) {
        a->m_z = z;
        return true;
    });
}

void XKActionSetZOrder::update(float) {
    if (m_target) m_target->setLocalZOrder(m_z);
}

XKActionSetEnabled* XKActionSetEnabled::create(bool enabled, bool recursive) {
    return eng::createAutoreleased<XKActionSetEnabled>([&](XKActionSetEnabled* a) {
        a->m_enabled = enabled;
        a->m_recursive = recursive;
        return true;
    });
}

void XKActionSetEnabled::update(float) {
    if (XKBase* b = XKBase::convertToXKBase(m_target)) b->setEnabled(m_enabled, m_recursive);
}

XKActionSetUserTag* XKActionSetUserTag::create(float tag) {
    return eng::createAutoreleased<XKActionSetUserTag>([&](XKActionSetUserTag* a) {
        a->m_tag = tag;
        return true;
    });
}

void XKActionSetUserTag::update(float) {
    if (XKBase* b = XKBase::convertToXKBase(m_target)) b->setUserTag(m_tag);
}

XKActionStopEffect* XKActionStopEffect::create(unsigned int audioId) {
    return eng::createAutoreleased<XKActionStopEffect>([&](XKActionStopEffect* a) {
        a->m_audioId = audioId;
        return true;
    });
}

void XKActionStopEffect::update(float) { XKUtils::stopEffect(static_cast<int>(m_audioId)); }

XKActionDelayTimeRandom* XKActionDelayTimeRandom::create(float min, float max) {
    return eng::createAutoreleased<XKActionDelayTimeRandom>([&](XKActionDelayTimeRandom* a) {
        a->m_min = min;
        a->m_max = max;
        a->initWithDuration(0);
        // Comes after initWithDuration(0), which would otherwise overwrite the drawn length with
        // zero.
        a->draw();
        return true;
    });
}

void XKActionDelayTimeRandom::draw() {
    // Works in steps of 1/10000 second. With min 0.5 and max 1.5, n is 10000, and a drawn 2500
    // gives 0.5 + 0.25 = 0.75 seconds.
    const int n = static_cast<int>((m_max - m_min) * 10000);
    setDuration(m_min + static_cast<float>(XKUtils::randomInt(n)) / 10000.0f);
}

void XKActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    draw();
    eng::Delay::startWithTarget(target);
}

eng::Delay* XKActionDelayTimeRandom::clone() const { return eng::Delay::create(m_duration); }

eng::Delay* XKActionDelayTimeRandom::reverse() const { return eng::Delay::create(m_duration); }
