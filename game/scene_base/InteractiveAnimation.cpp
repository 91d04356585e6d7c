// Contents:
//   1. building blocks (call-backs, eases, tagged runs, the delayed start)
//   2. change, idle, show, hide
//   3. tip and its stop
//   4. move and score
//   5. convenience variants
#include "game/scene_base/InteractiveAnimation.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/text/Label.h"
#include "framework/core/XKBase.h"
#include "framework/core/XKSprite.h"
#include "game/shell/Common.h"

#include <vector>

using eng::FiniteTimeAction;
using eng::Node;
using eng::Vec2;

namespace {

// ---- 1. building blocks ---------------------------------------------------------------------------

using Callback = InteractiveAnimation::Callback;

// The hidden target of hideNotCleanUp and friends: shrink where the node stands.
const Vec2 kInPlace(-9999, -9999);

// The callback is handed on as it is, empty or not, so the families can put their start and end
// calls in a sequence without testing them first.
FiniteTimeAction* call(const Callback& fn) { return eng::CallFunction::create(fn); }
FiniteTimeAction* wait(float seconds) { return eng::Delay::create(seconds); }
// Rate-1 power eases (even pace), as every preset asks for them.
eng::ActionInterval* easeIn(eng::ActionInterval* a) { return eng::Ease::in(a, 1.0f); }
eng::ActionInterval* easeOut(eng::ActionInterval* a) { return eng::Ease::out(a, 1.0f); }
eng::ActionInterval* easeInOut(eng::ActionInterval* a) { return eng::Ease::inOut(a, 1.0f); }
eng::ActionInterval* sineInOut(eng::ActionInterval* a) { return eng::Ease::create(a, eng::ease::Type::SineInOut); }
eng::ActionInterval* backOut(eng::ActionInterval* a) { return eng::Ease::create(a, eng::ease::Type::BackOut); }
eng::ActionInterval* backIn(eng::ActionInterval* a) { return eng::Ease::create(a, eng::ease::Type::BackIn); }
// The scaleTo, fadeTo and rotateTo helpers return a FiniteTimeAction, which can go into a sequence
// but not into an ease. Steps that are eased therefore call the engine's create directly, since
// the ease helpers take an ActionInterval.
FiniteTimeAction* scaleTo(float d, float s) { return eng::ScaleTo::create(d, s); }
FiniteTimeAction* scaleTo(float d, float sx, float sy) { return eng::ScaleTo::create(d, sx, sy); }
// Opacity must lie in 0 to 255, because the cast keeps only the low byte: 256 would become 0.
FiniteTimeAction* fadeTo(float d, int opacity) { return eng::FadeTo::create(d, static_cast<uint8_t>(opacity)); }
FiniteTimeAction* rotateTo(float d, float degrees) { return eng::RotateTo::create(d, degrees); }
// An instant opacity change inside a sequence.
FiniteTimeAction* setOpacity(int opacity) {
    return eng::CallWithNode::create([opacity](Node* n) { n->setOpacity(static_cast<uint8_t>(opacity)); });
}
// The number of rounds must not be negative, as the cast to unsigned would turn -1 into more than
// four billion rounds.
FiniteTimeAction* repeat(FiniteTimeAction* body, int times) {
    return eng::Repeat::create(body, static_cast<unsigned>(times));
}

// Tags the action before it starts, so that the next call of the same family can find and stop it.
// The returned length covers the whole sequence, so a leading wait counts: a wait of 1 s before
// 0.37 s of motion gives 1.37.
float runTagged(Node* node, eng::ActionInterval* action, int tag) {
    action->setTag(tag);
    node->runAction(action);
    return action->getDuration();
}

// Runs the built action at once, or after `delay` through a wait under the shared delayed-start
// tag. The waiting call-back holds the only extra reference to the action, so a wait that is
// stopped (or dies with its node) releases it with itself.
void runOrDelay(Node* node, eng::Action* action, float delay) {
    // A negative delay counts as none. Without a delay no action with the delayed-start tag
    // exists, and the built action runs at once under its own tag.
    if (delay <= 0) {
        node->runAction(action);
        return;
    }
    // The action already carries its family's tag here. Until the wait ends only the delayed-start
    // tag is on the node, which is why stopIdle and stopTip look for both.
    eng::RefPtr<eng::Action> held(action);
    auto* start = eng::CallWithNode::create([held](Node* target) { target->runAction(held.get()); });
    auto* seq = eng::Sequence::create(wait(delay), start);
    seq->setTag(InteractiveAnimation::kTagDelayedStart);
    node->runAction(seq);
}

// Lets the stop functions put a property back only when the action that changed it is still on the
// node; a finished one is no longer found.
bool runs(Node* node, int tag) { return node->getActionByTag(tag) != nullptr; }

} // namespace

// ---- 2. change, idle, show, hide -------------------------------------------------------------------

float InteractiveAnimation::change(Node* node, ZPAniTypeChange type, float delay, float d, const Callback& end) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return 0;
    // Removes the running change without touching the scale. The new steps use absolute scales, so
    // they continue smoothly from whatever size the node has at that moment.
    node->stopActionByTag(kTagChange);
    std::vector<FiniteTimeAction*> steps{wait(delay)};
    switch (type) {
    case ZPAniTypeChangePress: {
        // The scale must be saved before it is read, since all four steps are fractions of it.
        // With a scale of 1 the node goes to 0.85, 0.95, 0.87 and stays at 0.9, in 0.37 s for d =
        // 1.
        base->saveCurrentScale();
        const float s = base->getSavedScale();
        steps.insert(steps.end(), {scaleTo(0.15f * d, 0.85f * s), scaleTo(0.1f * d, 0.95f * s),
                                   scaleTo(0.07f * d, 0.87f * s), scaleTo(0.05f * d, 0.9f * s)});
        break;
    }
    case ZPAniTypeChangeBounce: {
        // Bounce reads the saved scale but does not record one, so after a press it swings back to
        // the size from before the press: from 0.9 through 1.05, 0.95 and 1.03 to 1.
        const float s = base->getSavedScale();
        steps.insert(steps.end(), {scaleTo(0.15f * d, 1.05f * s), scaleTo(0.1f * d, 0.95f * s),
                                   scaleTo(0.07f * d, 1.03f * s), scaleTo(0.05f * d, s)});
        break;
    }
    default:
        return 0;
    }
    // Added last, so the end call runs only when the sequence plays out; a change that is stopped
    // or replaced never reaches it.
    steps.push_back(call(end));
    return runTagged(node, eng::Sequence::create(steps), kTagChange);
}

void InteractiveAnimation::idle(Node* node, ZPAniTypeIdle type, float delay, float d, const Callback& cycle) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return;
    // Must come before the new idle is built and started. It also drops a tip still waiting for
    // its delay, because both families wait under the same tag.
    stopIdle(node);
    const float s = base->getSavedScale();
    std::vector<FiniteTimeAction*> steps;
    switch (type) {
    case ZPAniTypeIdleBreathe:
        // One breath takes 3 s for d = 1. It ends at 0.95 of the saved scale, not at rest, and the
        // next round grows from there.
        steps = {scaleTo(1.5f * d, 1.05f * s), scaleTo(1.5f * d, 0.95f * s)};
        break;
    case ZPAniTypeIdleWobble: {
        // Six steps of half of d, so one round also lasts 3 s for d = 1. Width and height mostly
        // move against each other, which gives the squash and stretch, and the round ends narrow
        // and tall at 0.95 by 1.05.
        const float h = 0.5f * d;
        steps = {scaleTo(h, s, 1.04f * s), scaleTo(h, 1.04f * s, 0.99f * s), scaleTo(h, 1.05f * s, 0.95f * s),
                 scaleTo(h, s, 0.96f * s), scaleTo(h, 0.96f * s, 1.01f * s), scaleTo(h, 0.95f * s, 1.05f * s)};
        break;
    }
    default:
        return;
    }
    steps.push_back(call(cycle));
    // The delay is not a step of the repeated sequence, as it would then come back in every round;
    // runOrDelay waits once and starts the loop afterwards. The tag belongs on the loop, the
    // action the node really runs.
    auto* forever = eng::RepeatForever::create(eng::Sequence::create(steps));
    forever->setTag(kTagIdle);
    runOrDelay(node, forever, delay);
}

void InteractiveAnimation::stopIdle(Node* node) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return;
    // Checked apart from the running idle below, because a delayed idle exists only as this wait.
    // The saved scale is set at once, without an animation.
    if (runs(node, kTagDelayedStart)) {
        node->stopActionByTag(kTagDelayedStart);
        node->setScale(base->getSavedScale());
    }
    if (runs(node, kTagIdle)) {
        node->stopActionByTag(kTagIdle);
        node->setScale(base->getSavedScale());
    }
}

float InteractiveAnimation::show(Node* node, ZPAniTypeShow type, float delay, float d, float fade,
                                 const Callback& start, const Callback& end) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return 0;
    // The stopped show is not rolled back. Each type below sets the starting values it animates,
    // so a half-finished run does not matter to the new one.
    node->stopActionByTag(kTagShow);
    const float s = base->getSavedScale();
    std::vector<FiniteTimeAction*> steps;
    switch (type) {
    case ZPAniTypeShowPopIn:
        // x and y only: the scale actions never restore a depth scale, and a node flattened to 0
        // in depth would be left so for good.
        node->setScale(0, 0);
        // Pop-in animates only the scale, so an earlier fade could otherwise leave the node
        // transparent. The node is already at scale 0 during the delay and then grows to 1.1 and
        // back to 1 times the saved scale, in 0.3 s for d = 1.
        node->setOpacity(255);
        steps = {wait(delay), call(start), eng::Show::create(), easeOut(eng::ScaleTo::create(0.15f * d, 1.1f * s)),
                 easeOut(eng::ScaleTo::create(0.15f * d, s))};
        break;
    case ZPAniTypeShowFadeIn:
        // Made transparent at once, while visibility changes only after the delay. The fade takes
        // fade times d, so 0.3 with d = 1 gives 0.3 s. The scale is left as it is.
        node->setOpacity(0);
        steps = {wait(delay), call(start), eng::Show::create(), fadeTo(fade * d, 255)};
        break;
    case ZPAniTypeShowSettle:
        // Starts half as large again and transparent, then shrinks to the saved scale while fading
        // in. Both run side by side for 0.2 of d, so the Spawn adds that time only once.
        node->setScale(1.5f * s);
        node->setOpacity(0);
        // The start call comes before the delay here, after it in the other two.
        steps = {call(start), wait(delay), eng::Show::create(),
                 eng::Spawn::create(easeIn(eng::ScaleTo::create(0.2f * d, s)), fadeTo(0.2f * d, 255))};
        break;
    default:
        return 0;
    }
    steps.push_back(call(end));
    return runTagged(node, eng::Sequence::create(steps), kTagShow);
}

float InteractiveAnimation::hide(Node* node, ZPAniTypeHide type, float delay, float d, const Vec2& target, bool remove,
                                 const Callback& start, const Callback& end) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return 0;
    node->stopActionByTag(kTagHide);
    // Every hide motion lasts half of d, so the result is delay + d / 2: a delay of 1 and d = 1
    // give 1.5 s.
    const float h = 0.5f * d;
    FiniteTimeAction* motion = nullptr;
    switch (type) {
    case ZPAniTypeHideShrink: {
        // The position is read now and not after the delay. A node moved while it waits is
        // therefore brought back to where it stood at the call. Shrinking in place still uses a
        // MoveTo, whose target is then the node's own position.
        const Vec2 to = target == kInPlace ? node->getPosition() : target;
        motion = eng::Spawn::create(scaleTo(h, 0), eng::MoveTo::create(h, to));
        break;
    }
    case ZPAniTypeHideFadeOut:
        motion = fadeTo(h, 0);
        break;
    case ZPAniTypeHideBurst:
        // Grows to one and a half times the saved scale while fading to 0, both in the same half
        // of d.
        motion = eng::Spawn::create(easeOut(eng::ScaleTo::create(h, 1.5f * base->getSavedScale())), fadeTo(h, 0));
        break;
    default:
        return 0;
    }
    // The end call runs before Hide and before the removal, so the callback still finds the node
    // visible and in its parent. Scale and opacity are not put back afterwards: a node that is
    // kept stays at scale 0 or opacity 0 until something sets them.
    std::vector<FiniteTimeAction*> steps{wait(delay), call(start), motion, call(end), eng::Hide::create()};
    // Has to be the last step, since removal with clean-up also ends the actions of the node, this
    // sequence among them.
    if (remove) steps.push_back(eng::RemoveSelf::create(true));
    return runTagged(node, eng::Sequence::create(steps), kTagHide);
}

// ---- 3. tip ---------------------------------------------------------------------------------------------

void InteractiveAnimation::tip(Node* node, ZPAniTypeTip type, float delay, int count, bool forever, float pause,
                               float d, const Callback& start, const Callback& end) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return;
    // Puts the property of the previous hint back before a new one starts, so at most one hint
    // started here runs on a node. stopTip relies on this. It also drops an idle that is still
    // waiting for its delay.
    stopTip(node);
    const int n = count != 0 ? count : (type == ZPAniTypeTipShake || type == ZPAniTypeTipSwing ? 4 : 3);
    const float g = 0.5f * d;
    // Shake and swing turn to absolute angles around the saved rotation, so a restart in mid-turn
    // does not shift the rest position.
    const float r = base->getSavedRotation();
    std::vector<FiniteTimeAction*> body;
    int tag = 0;
    switch (type) {
    case ZPAniTypeTipPulse: {
        // X and Y are scaled apart, so a node with different scales keeps its proportions: 2 by 1
        // pulses to 2.2 by 1.1 and back. Three pulses take 0.9 s for d = 1.
        const float sx = base->getSavedScaleX(), sy = base->getSavedScaleY();
        tag = kTagTipPulse;
        body = {repeat(eng::Sequence::create(scaleTo(0.15f * d, 1.1f * sx, 1.1f * sy), scaleTo(0.15f * d, sx, sy)), n)};
        break;
    }
    case ZPAniTypeTipBlinkFromHidden:
        // Opacity swings between 76 and 204, about 30 and 80 percent of 255, and ends at 0. With
        // three rounds and d = 1 this lasts 0.5 + 3 x 2 + 0.5 = 7 s.
        tag = kTagTipBlinkFromHidden;
        body = {setOpacity(0), fadeTo(g, 76), repeat(eng::Sequence::create(fadeTo(d, 204), fadeTo(d, 76)), n),
                fadeTo(g, 0)};
        break;
    case ZPAniTypeTipTextureBlink: {
        // Other nodes have no texture to swap. The earlier hint has already been stopped at this
        // point.
        if (!dynamic_cast<XKSprite*>(node)) return;
        tag = kTagTipTextureBlink;
        // The callbacks receive a plain node when they run, hence the second cast. The picture
        // changes to the one with the suffix "_blink" after half of d and back after another half,
        // so each round ends on the plain picture.
        auto* blink = eng::CallWithNode::create([](Node* n) {
            if (auto* sprite = dynamic_cast<XKSprite*>(n)) sprite->loadSpriteTextureAddSuffix("_", "blink", false);
        });
        auto* plain = eng::CallWithNode::create([](Node* n) {
            if (auto* sprite = dynamic_cast<XKSprite*>(n)) sprite->loadSpriteTextureRemoveSuffix("_", false);
        });
        body = {repeat(eng::Sequence::create(wait(g), blink, wait(g), plain), n)};
        break;
    }
    case ZPAniTypeTipBlinkFromShown:
        // Mirror of the blink from hidden: it starts and ends at full opacity, with the same two
        // levels and the same length in between.
        tag = kTagTipBlinkFromShown;
        body = {setOpacity(255), fadeTo(g, 204), repeat(eng::Sequence::create(fadeTo(d, 76), fadeTo(d, 204)), n),
                fadeTo(g, 255)};
        break;
    case ZPAniTypeTipShake:
        // With four rounds and d = 1 this takes 0.06 + 4 x 0.22 + 0.06 = 1 s. The last step turns
        // back to the saved rotation.
        tag = kTagTipShake;
        body = {rotateTo(0.06f * d, r + 8),
                repeat(eng::Sequence::create(rotateTo(0.11f * d, r - 16), rotateTo(0.11f * d, r + 16)), n),
                rotateTo(0.06f * d, r)};
        break;
    case ZPAniTypeTipSwing:
        // Slower than the shake and eased with a sine at both ends of each turn: four rounds with
        // d = 1 take 0.5 + 4 x 2 + 0.5 = 9 s, ending at the saved rotation.
        tag = kTagTipSwing;
        body = {sineInOut(eng::RotateTo::create(g, r + 15)),
                repeat(eng::Sequence::create(sineInOut(eng::RotateTo::create(d, r - 30)),
                                             sineInOut(eng::RotateTo::create(d, r + 30))),
                       n),
                sineInOut(eng::RotateTo::create(g, r))};
        break;
    default:
        return;
    }

    std::vector<FiniteTimeAction*> steps;
    eng::ActionInterval* built = nullptr;
    // In the endless form the start call belongs to the repeated sequence and so runs at the
    // beginning of every round. The pause applies only here; a single run ignores it.
    if (forever) {
        steps.push_back(call(start));
        steps.insert(steps.end(), body.begin(), body.end());
        steps.push_back(wait(pause));
        built = eng::RepeatForever::create(eng::Sequence::create(steps));
    } else {
        // A single shake is heard as an error.
        if (type == ZPAniTypeTipShake) steps.push_back(call([] { Common::sound.play("Common:error"); }));
        steps.push_back(call(start));
        steps.insert(steps.end(), body.begin(), body.end());
        steps.push_back(call(end));
        built = eng::Sequence::create(steps);
    }
    // The tag goes on the outermost action, the one the node runs. Tagging an inner sequence would
    // hide the hint from stopTip.
    built->setTag(tag);
    runOrDelay(node, built, delay);
}

void InteractiveAnimation::stopTip(Node* node) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return;
    // Nothing has to be put back here, because a hint that is still waiting has not changed the
    // node yet.
    node->stopActionByTag(kTagDelayedStart);
    // One branch is enough, as tip stops the old hint before it starts another. A hint that has
    // already finished matches no branch and the node is left alone.
    if (runs(node, kTagTipPulse)) {
        node->stopActionByTag(kTagTipPulse);
        base->restoreSavedScale(0); // the pulse's rest: saved X and Y scale
    } else if (runs(node, kTagTipBlinkFromHidden)) {
        node->stopActionByTag(kTagTipBlinkFromHidden);
        // This blink rests at opacity 0, as its own last step does, so stopping it leaves the node
        // transparent.
        base->runActionFadeOut(0, 0);
    } else if (runs(node, kTagTipTextureBlink)) {
        if (auto* sprite = dynamic_cast<XKSprite*>(node)) {
            node->stopActionByTag(kTagTipTextureBlink);
            // The hint may be stopped while the blink picture is showing, so the suffix has to
            // come off here as well.
            sprite->loadSpriteTextureRemoveSuffix("_", false);
        }
    } else if (runs(node, kTagTipBlinkFromShown)) {
        node->stopActionByTag(kTagTipBlinkFromShown);
        // This blink rests fully shown, the opposite of the blink from hidden.
        base->runActionFadeIn(0, 0);
    } else if (runs(node, kTagTipShake) || runs(node, kTagTipSwing)) {
        // Both hints change only the rotation and so share the way back. The tag is chosen again
        // because either of the two may be running.
        node->stopActionByTag(runs(node, kTagTipShake) ? kTagTipShake : kTagTipSwing);
        base->restoreSavedRotation(0);
    }
}

// ---- 4. move and score -------------------------------------------------------------------------------

float InteractiveAnimation::move(Node* node, ZPAniTypeMove type, const Vec2& target, float delay, float duration,
                                 const Vec2& offset, float speed, const Callback& start, const Callback& end) {
    if (!node) return 0;
    node->stopActionByTag(kTagMove);
    const Vec2 dest = target + offset;
    // The speed is a factor on the time, so a larger value is slower: a snap of 0.1 s with speed 2
    // takes 0.2 s. A given duration replaces the default and is multiplied as well.
    auto timeOf = [&](float byDefault) { return (duration == 0 ? byDefault : duration) * speed; };
    std::vector<FiniteTimeAction*> steps;
    switch (type) {
    case ZPAniTypeMoveGlide:
    case ZPAniTypeMoveSlowGlide:
    case ZPAniTypeMoveMediumGlide: {
        const float t = timeOf(type == ZPAniTypeMoveGlide ? 0.2f : type == ZPAniTypeMoveSlowGlide ? 0.5f : 0.3f);
        steps = {wait(delay), call(start), easeInOut(eng::MoveTo::create(t, dest))};
        break;
    }
    case ZPAniTypeMoveSnap:
        // The sound plays after the delay, just before the start call and the motion.
        steps = {wait(delay), call([] { Common::sound.play("Common:sfx_02"); }), call(start),
                 eng::MoveTo::create(timeOf(0.1f), dest)};
        break;
    case ZPAniTypeMoveDropIn: {
        // Above the top of the window before the delay starts (content height without the scale).
        const float top = eng::Director::getInstance()->getWinSize().height;
        // A window 640 high and a node 100 high give y = 700. x is set to its final value at once,
        // so the node falls straight down.
        node->setPosition(dest.x, top + node->getContentSize().height / 2 + 10);
        // Overshoots and settles: for a target y of 300 it goes to 280, up to 310 and down to 300,
        // as -20 + 30 - 10 is 0. The times are fixed at 0.55 s times speed; duration is not used.
        steps = {wait(delay), call(start), easeInOut(eng::MoveTo::create(0.24f * speed, Vec2(dest.x, dest.y - 20))),
                 easeInOut(eng::MoveBy::create(0.18f * speed, Vec2(0, 30))),
                 easeInOut(eng::MoveBy::create(0.13f * speed, Vec2(0, -10)))};
        break;
    }
    case ZPAniTypeMoveBackOut:
        // Both back eases take 0.5 s times speed and do not use duration either.
        steps = {wait(delay), call(start), backOut(eng::MoveTo::create(0.5f * speed, dest))};
        break;
    case ZPAniTypeMoveBackIn:
        steps = {wait(delay), call(start), backIn(eng::MoveTo::create(0.5f * speed, dest))};
        break;
    default:
        return 0;
    }
    steps.push_back(call(end));
    return runTagged(node, eng::Sequence::create(steps), kTagMove);
}

void InteractiveAnimation::score(Node* parent, const Vec2& position, ZPAniTypeScore type, const std::string& fontFile,
                                 const std::string& text, int count, const Callback& callback) {
    if (!parent || type != ZPAniTypeScoreRise || count < 1) return;
    // Every label is created now and waits hidden for its turn, i x 0.5 s. Each then lives 1.1 s,
    // so three labels are all gone after 1.0 + 1.1 = 2.1 s.
    for (int i = 0; i < count; ++i) {
        eng::Label* label = eng::Label::createWithBMFont(fontFile, text, eng::TextHAlignment::LEFT, 0, Vec2::ZERO);
        if (!label) return; // the font cannot be read: the engine has logged it
        label->setPosition(position);
        label->setScale(0.5f);
        label->setVisible(false);
        parent->addChild(label, 999);
        // The label removes itself as its last step, so nobody has to keep a pointer to it. The
        // callback comes after the growth and before the rise.
        label->runAction(
            eng::Sequence::create({wait(0.5f * i), eng::Show::create(), scaleTo(0.1f, 1.0f), call(callback),
                                   eng::MoveBy::create(0.5f, Vec2(0, 5)),
                                   eng::Spawn::create(eng::MoveBy::create(0.5f, Vec2(0, 80)), fadeTo(0.5f, 0)),
                                   eng::RemoveSelf::create(true)}));
    }
}

// ---- 5. convenience variants ---------------------------------------------------------------------------

float InteractiveAnimation::changeDefault(Node* node, ZPAniTypeChange type) { return change(node, type, 0, 1); }
// The variants from here on fill in the defaults: no delay and d = 1 unless they take a delay. A
// change started this way returns about 0.37 s.
float InteractiveAnimation::changeWithFunc(Node* node, ZPAniTypeChange type, const Callback& end) {
    return change(node, type, 0, 1, end);
}
void InteractiveAnimation::idleWithFunc(Node* node, ZPAniTypeIdle type, const Callback& cycle) {
    idle(node, type, 0, 1, cycle);
}
void InteractiveAnimation::idleDefault(Node* node, ZPAniTypeIdle type) { idle(node, type, 0, 1); }
float InteractiveAnimation::showDelay(Node* node, ZPAniTypeShow type, float delay) {
    // 0.3 is the fade factor and matters only for the fade-in; the other two types ignore it.
    return show(node, type, delay, 1, 0.3f, Callback(), Callback());
}
float InteractiveAnimation::showWithStartFunc(Node* node, ZPAniTypeShow type, const Callback& start) {
    return show(node, type, 0, 1, 0.3f, start, Callback());
}
float InteractiveAnimation::showWithEndFunc(Node* node, ZPAniTypeShow type, const Callback& end) {
    return show(node, type, 0, 1, 0.3f, Callback(), end);
}
float InteractiveAnimation::hideNotCleanUp(Node* node, ZPAniTypeHide type) {
    return hide(node, type, 0, 1, kInPlace, false, Callback(), Callback());
}
float InteractiveAnimation::hideDelay(Node* node, ZPAniTypeHide type, float delay) {
    // Returns the delay plus 0.5 s, after which the node has left its parent.
    return hide(node, type, delay, 1, kInPlace, true, Callback(), Callback());
}
float InteractiveAnimation::hideWithStartFunc(Node* node, ZPAniTypeHide type, const Callback& start) {
    return hide(node, type, 0, 1, kInPlace, true, start, Callback());
}
float InteractiveAnimation::hideWithEndFunc(Node* node, ZPAniTypeHide type, const Callback& end) {
    return hide(node, type, 0, 1, kInPlace, true, Callback(), end);
}
void InteractiveAnimation::tipDelay(Node* node, ZPAniTypeTip type, float delay) {
    // Count 0 selects the type's own number of rounds. The pause of 5 has no effect here, because
    // this is a single run.
    tip(node, type, delay, 0, false, 5, 1, Callback(), Callback());
}
void InteractiveAnimation::tipRepeat(Node* node, ZPAniTypeTip type) {
    // Repeats until stopTip or another tip, resting 5 s between rounds.
    tip(node, type, 0, 0, true, 5, 1, Callback(), Callback());
}
void InteractiveAnimation::tipWithFunc(Node* node, ZPAniTypeTip type, const Callback& start) {
    tip(node, type, 0, 0, false, 5, 1, start, Callback());
}
float InteractiveAnimation::moveWithStartFunc(Node* node, ZPAniTypeMove type, const Vec2& target,
                                              const Callback& start) {
    // Duration 0 selects the type's own time, and speed 1 leaves it unchanged.
    return move(node, type, target, 0, 0, Vec2(), 1, start, Callback());
}
float InteractiveAnimation::moveWithEndFunc(Node* node, ZPAniTypeMove type, const Vec2& target, const Callback& end) {
    return move(node, type, target, 0, 0, Vec2(), 1, Callback(), end);
}
void InteractiveAnimation::scoreWithFunc(Node* parent, const Callback& callback) {
    score(parent, Vec2(), ZPAniTypeScoreRise, "fonts/num.fnt", "+1", 1, callback);
}
void InteractiveAnimation::scoreDefault(Node* parent) {
    score(parent, Vec2(), ZPAniTypeScoreRise, "fonts/num.fnt", "+1", 1, Callback());
}
