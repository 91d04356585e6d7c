#include "framework/core/XKActions.h"

#include "framework/core/XKBase.h"
#include "framework/services/XKUtils.h"

#include "engine/scene/Node.h"

namespace {
template <class T> T* finish(T* action) {
    action->autorelease();
    return action;
}
} // namespace

XKActionShow* XKActionShow::create(eng::Node* node) {
    auto* a = new XKActionShow();
    a->m_node = node;
    return finish(a);
}

void XKActionShow::update(float) {
    if (m_node) m_node->setVisible(true);
    m_node.reset();
}

XKActionHide* XKActionHide::create(eng::Node* node) {
    auto* a = new XKActionHide();
    a->m_node = node;
    return finish(a);
}

void XKActionHide::update(float) {
    if (m_node) m_node->setVisible(false);
    m_node.reset();
}

XKActionSetZOrder* XKActionSetZOrder::create(int z) {
    auto* a = new XKActionSetZOrder();
    a->m_z = z;
    return finish(a);
}

void XKActionSetZOrder::update(float) {
    if (m_target) m_target->setLocalZOrder(m_z);
}

XKActionSetEnabled* XKActionSetEnabled::create(bool enabled, bool recursive) {
    auto* a = new XKActionSetEnabled();
    a->m_enabled = enabled;
    a->m_recursive = recursive;
    return finish(a);
}

void XKActionSetEnabled::update(float) {
    if (XKBase* b = XKBase::convertToXKBase(m_target)) b->setEnabled(m_enabled, m_recursive);
}

XKActionSetUserTag* XKActionSetUserTag::create(float tag) {
    auto* a = new XKActionSetUserTag();
    a->m_tag = tag;
    return finish(a);
}

void XKActionSetUserTag::update(float) {
    if (XKBase* b = XKBase::convertToXKBase(m_target)) b->setUserTag(m_tag);
}

XKActionStopEffect* XKActionStopEffect::create(unsigned int audioId) {
    auto* a = new XKActionStopEffect();
    a->m_audioId = audioId;
    return finish(a);
}

void XKActionStopEffect::update(float) { XKUtils::stopEffect(static_cast<int>(m_audioId)); }

XKActionDelayTimeRandom* XKActionDelayTimeRandom::create(float min, float max) {
    auto* a = new XKActionDelayTimeRandom();
    a->m_min = min;
    a->m_max = max;
    a->initWithDuration(0);
    a->draw();
    return finish(a);
}

void XKActionDelayTimeRandom::draw() {
    const int n = static_cast<int>((m_max - m_min) * 10000);
    setDuration(m_min + static_cast<float>(XKUtils::randomInt(n)) / 10000.0f);
}

void XKActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    draw();
    eng::Delay::startWithTarget(target);
}

eng::Delay* XKActionDelayTimeRandom::clone() const { return eng::Delay::create(m_duration); }

eng::Delay* XKActionDelayTimeRandom::reverse() const { return eng::Delay::create(m_duration); }
