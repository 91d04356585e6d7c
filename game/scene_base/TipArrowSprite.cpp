/*
 * Plays hints on an arrow picture by composing engine actions around a saved rest state.
 * playTipAni is the common path: it stops what runs, puts the arrow back at rest, gets one finite
 * cycle from buildCycle and runs it directly, inside a forever-repeat or behind a start delay.
 * Slides and turns are relative steps that cancel out, so a cycle ends where it began only if it
 * also started at rest. A cycle reads the rest values when it is built, so later updates do not
 * reach one already running.
 */
#include "game/scene_base/TipArrowSprite.h"

#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "game/shell/ShellLog.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 0.017453292f;

// Three times: a move (or turn) while fading in, holding and fading out; then the jump back, the
// hide and the wait between repeats.
eng::FiniteTimeAction* travelCycle(eng::FiniteTimeAction* travel, eng::FiniteTimeAction* back, float fade, float hold) {
    // The fades and the hold together last as long as the travel: 0.15 + 0.7 + 0.15 = 1 s for the
    // slide and 0.2 + 2.6 + 0.2 = 3 s for the spin. The arrow therefore keeps moving until it has
    // faded out; change one of these times and the others must follow.
    auto* fades =
        eng::Sequence::create(eng::FadeIn::create(fade), eng::Delay::create(hold), eng::FadeOut::create(fade));
    // The jump back comes after the fade-out, so it is not seen. Show is needed in each pass
    // because the previous one ended with Hide.
    auto* once = eng::Sequence::create(eng::Show::create(), eng::Spawn::create(travel, fades), back,
                                       eng::Hide::create(), eng::Delay::create(0.5f));
    return eng::Repeat::create(once, 3);
}

} // namespace

// ---- creation -------------------------------------------------------------------------------------

TipArrowSprite* TipArrowSprite::create(const char* file, const eng::Vec2& position, float rotation, float scale) {
    return eng::createAutoreleased<TipArrowSprite>([&](TipArrowSprite* arrow) {
        if (!file || !arrow->initWithFile(file, true)) {
            shellLog("TipArrowSprite::create", file ? file : "(null file)");
            return false;
        }
        arrow->setVisible(false);
        arrow->setOpacity(0);
        arrow->setPosition(position);
        arrow->setRotation(rotation);
        arrow->setScale(scale);
        // Saved after the properties are set, so that restoreRest has these values to return to.
        arrow->saveCurrentProperties();
        return true;
    });
}

TipArrowSprite* TipArrowSprite::create(XKSprite* sprite) {
    if (!sprite) {
        shellLog("TipArrowSprite::create", "no sprite");
        return nullptr;
    }
    return eng::createAutoreleased<TipArrowSprite>([&](TipArrowSprite* arrow) {
        if (!arrow->initWithFile(sprite->getSpriteFileName().c_str(), true)) {
            shellLog("TipArrowSprite::create", sprite->getSpriteFileName().c_str());
            return false;
        }
        // Copied before the arrow is hidden, so the two settings below hold whatever the sprite's
        // own state was.
        XKBase::copyProperties(sprite, arrow, false);
        arrow->setVisible(false);
        arrow->setOpacity(0);
        arrow->saveCurrentProperties();
        // Leaving the parent can destroy the sprite, so this follows the last read of it. When
        // loading fails, the sprite keeps its place.
        sprite->removeFromParent();
        return true;
    });
}

void TipArrowSprite::onEnter() {
    XKSprite::onEnter();
    // A plain setPosition between creation and entering thus becomes part of the rest state. Later
    // changes need the update methods, or the next restoreRest undoes them.
    saveCurrentProperties();
}

// ---- rest state -------------------------------------------------------------------------------------

void TipArrowSprite::updatePosition(const eng::Vec2& position) {
    setPosition(position);
    saveCurrentPosition();
}

void TipArrowSprite::updateRotation(float rotation) {
    setRotation(rotation);
    saveCurrentRotation();
}

void TipArrowSprite::updateScale(float scale) {
    setScale(scale);
    saveCurrentScale();
}

// Visibility and opacity are left alone: a cycle brings them up with Show and FadeIn, and the
// stopping paths clear them themselves.
void TipArrowSprite::restoreRest() {
    restoreSavedScale(0);
    restoreSavedPosition(0);
    restoreSavedRotation(0);
}

// ---- hints ------------------------------------------------------------------------------------------

eng::FiniteTimeAction* TipArrowSprite::buildCycle(int kind, eng::ActionInstant* end) const {
    // Taken from the saved rotation, not the current one. A rest rotation of 0 gives the direction
    // (-1, 0), and 90 gives (0, 1).
    const float d = getSavedRotation() * kDegToRad;
    const eng::Vec2 along(-std::cos(d), std::sin(d)); // toward -x at rotation 0, turned with the picture
    switch (kind) {
    case 0: {
        const eng::Vec2 v = along * 10.0f;
        // Each step out is matched by its opposite, so three taps leave the arrow where it
        // started.
        auto* tap = eng::Sequence::create(eng::MoveBy::create(0.2f, v), eng::MoveBy::create(0.2f, -v));
        return eng::Sequence::create(eng::Show::create(), eng::FadeIn::create(0.15f), eng::Repeat::create(tap, 3),
                                     eng::FadeOut::create(0.15f), eng::Hide::create());
    }
    case 1: {
        const float sx = getSavedScaleX(), sy = getSavedScaleY();
        // The targets are absolute: a rest scale of 0.5 goes to 0.55 and back to 0.5, so repeats
        // cannot build up an error.
        auto* pulse =
            eng::Sequence::create(eng::ScaleTo::create(0.2f, sx * 1.1f, sy * 1.1f), eng::ScaleTo::create(0.2f, sx, sy));
        std::vector<eng::FiniteTimeAction*> steps{eng::Show::create(), eng::FadeIn::create(0.15f),
                                                  eng::Repeat::create(pulse, 3), eng::FadeOut::create(0.15f),
                                                  eng::Hide::create()};
        // Only the pulse takes the end call; the other kinds drop it. It is added only when given,
        // because the step list must not hold a null action.
        if (end) steps.push_back(end);
        return eng::Sequence::create(steps);
    }
    case 2: {
        const eng::Vec2 v = along * 50.0f;
        return travelCycle(eng::MoveBy::create(1, v), eng::MoveBy::create(0, -v), 0.15f, 0.7f);
    }
    case 3:
    case 4: {
        // The angle changes sign for a mirrored picture, and the way back uses the same signed
        // angle, so the turns cancel in either case.
        const float angle = (kind == 3 ? 45.0f : 270.0f) * (isFlippedX() ? -1.0f : 1.0f);
        const float turn = kind == 3 ? 1.0f : 3.0f;
        const float fade = kind == 3 ? 0.15f : 0.2f;
        const float hold = kind == 3 ? 0.7f : 2.6f;
        return travelCycle(eng::RotateBy::create(turn, angle), eng::RotateBy::create(0, -angle), fade, hold);
    }
    default:
        return nullptr;
    }
}

void TipArrowSprite::playTipAni(ZPAniTypeArrow kind, bool forever, float delay, float pause, eng::ActionInstant* end) {
    // A delayed start is itself an action on the arrow, so this also cancels a hint still waiting
    // to begin.
    stopAllActions();
    restoreRest();
    // Has to follow restoreRest, which would put the tilt back. The saved rotation stays
    // untouched, so the next hint gets it again.
    if (kind == 1) setRotation(0);
    eng::FiniteTimeAction* cycle = buildCycle(kind, end);
    if (!cycle) {
        // Nothing to show: back at rest as a stop leaves it, not frozen half-faded mid-hint.
        setVisible(false);
        setOpacity(0);
        return;
    }
    cycle->setTag(kTipActionTag);

    eng::Action* action = cycle;
    // The pause sits after the cycle, so the first cycle starts without it.
    if (forever) action = eng::RepeatForever::create(eng::Sequence::create(cycle, eng::Delay::create(pause)));

    // FirstTimeNotWait skips only this start delay; the pause between repeats still applies.
    if (delay != 0 && !FirstTimeNotWait) {
        // The waiting call holds the only extra reference to the hint, so a wait that is stopped (or
        // dies with the arrow) releases the hint with itself.
        eng::RefPtr<eng::Action> held(action);
        auto* start = eng::CallWithNode::create([held](eng::Node* target) { target->runAction(held.get()); });
        runAction(eng::Sequence::create(eng::Delay::create(delay), start));
        return;
    }
    runAction(action);
}

void TipArrowSprite::playTipAniRapeat(ZPAniTypeArrow kind, float delay) { playTipAni(kind, true, delay, 3, nullptr); }

void TipArrowSprite::playTipAniRapeatNotDelay(ZPAniTypeArrow kind, float delay, eng::ActionInstant* end) {
    playTipAni(kind, true, delay, 0, end);
}

void TipArrowSprite::stopTipAni() {
    // Stopping comes first, or a running action would overwrite the restored values on its next
    // step.
    stopAllActions();
    restoreRest();
    setVisible(false);
    setOpacity(0);
}

bool TipArrowSprite::isPlayTipAni() const { return getActionByTag(kTipActionTag) != nullptr; }
