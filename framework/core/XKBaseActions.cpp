// XKBase ready-made actions: fades over a subtree, slides in and out, delayed removal and calls.
//
// In both fades the node's own part is skipped for a layer that does not cascade opacity, so its
// children fade one by one instead of through the layer. `depth` limits only how far down the
// show / hide actions reach (0: the node itself); the fading reaches every framework descendant
// and the plain children of framework nodes.
#include "framework/core/XKBase.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"

#include <vector>

namespace {
// The fade's target for a node; -1 and -2 (and other negatives) start the node from 0.
uint8_t fadeTarget(eng::Node* node, int opacity, uint8_t saved) {
    // A non-negative target leaves the node at its present opacity, so the fade starts from there.
    // The cast keeps only the low byte, so 255 is the highest usable value.
    if (opacity >= 0) return static_cast<uint8_t>(opacity);
    uint8_t target;
    // The present opacity has to be read before the reset below. With -1, a node at 180 gets
    // target 180 and then starts from 0.
    if (opacity == -1)
        target = node->getOpacity();
    else if (opacity == -2)
        target = saved;
    else
        target = static_cast<uint8_t>(opacity & 0xFF);
    // This takes effect at the call, not after the delay, so the node stays transparent while it
    // waits.
    node->setOpacity(0);
    return target;
}

void runFadeToOn(eng::Node* node, float duration, uint8_t target, float delay, bool show) {
    node->runAction(
        eng::Sequence::create(eng::Delay::create(delay),
                              show ? static_cast<eng::FiniteTimeAction*>(eng::Show::create()) : eng::Delay::create(0),
                              eng::FadeTo::create(duration, target)));
}

void runFadeOutOn(eng::Node* node, float duration, float delay, bool hide) {
    std::vector<eng::FiniteTimeAction*> steps{eng::Delay::create(delay), eng::FadeOut::create(duration)};
    if (hide) steps.push_back(eng::Hide::create());
    node->runAction(eng::Sequence::create(steps));
}
} // namespace

void XKBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth, bool stopAll) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    const bool cascades = node->isCascadeOpacityEnabled();
    if (getXKInstanceType() == kTypeLayer && !cascades) {
        // The children start fading after the same delay and could not be seen inside a hidden
        // layer, so the layer is shown at that moment.
        if (show && !node->isVisible())
            node->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::Show::create()));
    } else {
        if (stopAll) node->stopAllActions();
        runFadeToOn(node, duration, fadeTarget(node, opacity, m_savedOpacity), delay, show);
    }
    // A cascading node passes its opacity on to its children. Fading them as well would apply the
    // fade twice: half of a half is a quarter.
    if (cascades) return;

    // With depth 1 the children are shown but the grandchildren are not. Once false, the flag
    // stays false further down, while the fading goes on.
    const bool childShow = depth > 0 ? show : false;
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::Node* child = children.at(i);
        if (XKBase* b = convertToXKBase(child)) {
            // The original opacity code is passed on, not the computed target, so each descendant
            // resolves -1 or -2 against its own values.
            b->runActionFadeTo(duration, opacity, delay, childShow, depth - 1, stopAll);
            continue;
        }
        if (stopAll) child->stopAllActions();
        // Plain nodes have no saved opacity: -2 fades them to full.
        runFadeToOn(child, duration, fadeTarget(child, opacity, 255), delay, childShow);
    }
}

void XKBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopAll) {
    // A target of 255 does not reset the start value, so the subtree is set to 0 here first.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopAll);
}

void XKBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopAll) {
    // The target is whatever opacity a node has at the call: one caught at 90 in mid-fade ends at
    // 90.
    runActionFadeTo(duration, -1, delay, show, depth, stopAll);
}

void XKBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopAll) {
    runActionFadeTo(duration, -2, delay, show, depth, stopAll);
}

void XKBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopAll) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    const bool cascades = node->isCascadeOpacityEnabled();
    if (getXKInstanceType() == kTypeLayer && !cascades) {
        // The layer must outlast its children's fade. With delay 0.5 and duration 1 it hides at
        // 1.5 seconds.
        if (hide) node->runAction(eng::Sequence::create(eng::Delay::create(delay + duration), eng::Hide::create()));
    } else {
        if (stopAll) node->stopAllActions();
        runFadeOutOn(node, duration, delay, hide);
    }
    if (cascades) return;

    const bool childHide = depth > 0 ? hide : false;
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::Node* child = children.at(i);
        if (XKBase* b = convertToXKBase(child)) {
            b->runActionFadeOut(duration, delay, childHide, depth - 1, stopAll);
            continue;
        }
        // Hidden plain children keep their opacity and running actions. Framework children get no
        // such test.
        if (!child->isVisible()) continue;
        if (stopAll) child->stopAllActions();
        runFadeOutOn(child, duration, delay, childHide);
    }
}

void XKBase::runActionMoveTo(float duration, const eng::Vec2& position, float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (delay > 0)
        node->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::MoveTo::create(duration, position)));
    else
        node->runAction(eng::MoveTo::create(duration, position));
}

void XKBase::runActionMoveIn(float duration, const eng::Vec2& offset, float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The position at the call is the destination. From (100, 50) with offset (0, -200), the node
    // jumps to (100, -150) and slides back to (100, 50).
    const eng::Vec2 p = node->getPosition();
    node->setPosition(p + offset);
    node->setVisible(false);
    node->runAction(
        eng::Sequence::create(eng::Delay::create(delay), eng::Show::create(), eng::MoveTo::create(duration, p)));
}

void XKBase::runActionMoveOut(float duration, const eng::Vec2& offset, float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    const eng::Vec2 p = node->getPosition();
    // Hiding comes before the zero-length move back, so the jump is not seen and the node is in
    // its old place when shown again.
    node->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::MoveTo::create(duration, p + offset),
                                          eng::Hide::create(), eng::MoveTo::create(0, p)));
}

void XKBase::runActionDelayRemoveSelf(float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::RemoveSelf::create(true)));
}

void XKBase::runActionDelay(float delay, const std::function<void()>& callback) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The call is an action of the node, so stopping the node's actions, as a fade with stopAll
    // does, also drops the callback.
    node->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::CallFunction::create(callback)));
}

void XKBase::runActionRepeat(float delay, unsigned times, const std::function<void()>& callback) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The delay comes before each call: 3 times at 0.5 seconds gives calls at about 0.5, 1.0 and
    // 1.5.
    node->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::Delay::create(delay), eng::CallFunction::create(callback)), times));
}

void XKBase::runActionRepeatForever(float delay, const std::function<void()>& callback) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // This ends only when the node's actions are stopped, so whatever the callback captures must
    // stay valid until then.
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Delay::create(delay), eng::CallFunction::create(callback))));
}
