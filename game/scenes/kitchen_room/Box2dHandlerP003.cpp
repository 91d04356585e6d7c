/*
 * Runs the packing stage's drags and the hint that pulses between them. A grab ends the hint,
 * frees its number in the bag, grows the biscuit and makes its slot blink; a release undoes the
 * growth and the blinking and then posts the drop message. The hint keeps itself going, because
 * each cycle ends by calling ScaleBegin for the next draw. The bag, the highlighted biscuit and
 * the current touch node are the state these paths share.
 */
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scenes/kitchen_room/SameUserObject.h"
#include "game/shell/Common.h"

#include <string>

Box2dHandlerP003::Box2dHandlerP003() { restoreFilter(6); }

Box2dHandlerP003::~Box2dHandlerP003() {
    if (highlighted) highlighted->stopActionByTag(kHintActionTag); // its next cycle would call us
    bag.filterList.clear();
}

// Box2D multiplies velocity by 1 / (1 + dt * damping), so at 60 steps a second 80 keeps about 43%
// of the speed per step and 10 about 86%. The touch node stays recorded after a release, so the
// biscuit held last keeps the strong damping until another is touched.
void Box2dHandlerP003::update(float dt) {
    if (!world) return;
    b2compat::step(world, dt, 8, 1, 1);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        auto* node = b2compat::userData<eng::Node>(body);
        if (!node) continue;
        // Takes effect from the next step: a released biscuit coasts one step with its damping 3.
        body->SetLinearDamping(node == curTouchNode ? 80.0f : 10.0f);
        body->SetFixedRotation(true);
        const b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
    }
}

void Box2dHandlerP003::setNodeEvent(XKSprite* biscuit) {
    if (!biscuit) return;
    biscuit->setLocalZOrder(9999);
    biscuit->noClickMoveEffect();
    biscuit->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onBodyTouchAbe(n, e); });
    biscuit->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onBodyWillMoveTo(n, e); });
    biscuit->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onBodyTouchEnded(n, e); });
}

// The twin's slot is returned without looking at its tag, and either slot may be null, so callers
// check the result.
XKSprite* Box2dHandlerP003::targetSlot(eng::Node* biscuit) {
    auto* object = biscuit ? dynamic_cast<SameUserObject*>(biscuit->getUserObject()) : nullptr;
    if (!object) return nullptr;
    if (object->slot && object->slot->getTag() == kPackedTag) return object->twinSlot;
    return object->slot;
}

void Box2dHandlerP003::freeFirstUsed(int number) {
    for (PemmyUnits::FilterEntry& entry : bag.filterList)
        if (entry.value == number && entry.used) {
            entry.used = false;
            return;
        }
}

bool Box2dHandlerP003::onBodyTouchAbe(eng::Node* node, XKTouchEvent* event) {
    Box2dHandlerHelper::onBodyTouchAbe(node, event);
    // The highlighted biscuit's tag serves as its bag number. Once packed it carries tag 100,
    // which matches no entry in a bag of 1 to 6, so its number stays used.
    if (highlighted) {
        ScaleEnd(nullptr);
        freeFirstUsed(highlighted->getTag());
    }
    curTouch = event ? event->touch : nullptr;
    curTouchNode = node;
    auto* sprite = dynamic_cast<XKSprite*>(node);
    if (!sprite) return true;
    if (auto* body = static_cast<b2Body*>(sprite->getUserData())) {
        // Brings the mass in line with the density written on the fixtures when the body was
        // built. The base handler has already made the joint by now, which is why the spring is
        // worked out again afterwards.
        body->ResetMassData();
        // The joint's spring was worked out for the mass before the reset; Box2D keeps it fixed.
        if (mouseJoint && mouseJoint->GetBodyB() == body) updateMouseJointSpring();
    }
    sprite->setLocalZOrder(1000);
    // Based on the saved scale, not the current one, so repeated grabs do not add up: a saved 0.8
    // always grows to 0.88.
    sprite->runAction(eng::ScaleTo::create(0.1f, sprite->getSavedScaleX() * 1.1f, sprite->getSavedScaleY() * 1.1f));
    Common::sound.play("Common:sfx_02");
    if (XKSprite* slot = targetSlot(sprite)) outFitTipBegin(slot);
    return true;
}

bool Box2dHandlerP003::onBodyWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    Box2dHandlerHelper::onBodyWillMoveTo(node, event);
    return false;
}

void Box2dHandlerP003::onBodyTouchEnded(eng::Node* node, XKTouchEvent* event) {
    // Lets go of the joint first, so nothing pulls the body any more when the drop is tested.
    Box2dHandlerHelper::onBodyTouchEnded(node, event);
    curTouch = event ? event->touch : nullptr;
    curTouchNode = node;
    if (auto* sprite = dynamic_cast<XKSprite*>(node)) {
        if (auto* body = static_cast<b2Body*>(sprite->getUserData())) body->SetLinearDamping(3.0f);
        sprite->runAction(eng::ScaleTo::create(0.1f, sprite->getSavedScaleX(), sprite->getSavedScaleY()));
        sprite->restoreSavedZOrder();
        if (XKSprite* slot = targetSlot(sprite)) outFitTipEnd(slot);
    }
    // Posted last, so the receiver finds the touch and the node already stored and the joint gone.
    eng::NotificationCenter::getInstance()->postNotification(kDropMessage, nullptr);
}

// Full opacity and no running actions give each blink the same start. One pulse takes 2 s, so a
// round lasts 2 + 3 x 2 + 2 = 10 s.
void Box2dHandlerP003::outFitTipBegin(XKSprite* slot) {
    if (!slot) return;
    slot->setOpacity(255);
    slot->stopAllActions();
    auto* pulse = eng::Sequence::create(eng::FadeTo::create(0.5f, 204), eng::FadeTo::create(0.5f, 127),
                                        eng::FadeTo::create(0.5f, 204), eng::FadeTo::create(0.5f, 255));
    slot->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Delay::create(2.0f), eng::Repeat::create(pulse, 3), eng::Delay::create(2.0f))));
}

void Box2dHandlerP003::outFitTipEnd(XKSprite* slot) {
    if (!slot) return;
    slot->stopAllActions();
    // The blink may have been cut off at any opacity, so the slot is faded back to full.
    slot->runAction(eng::FadeTo::create(0.2f, 255));
}

// Draws a number from the bag, pulses the matching biscuit and books its own next call. Every
// early return leaves that call out, so the hint then rests until someone calls again.
void Box2dHandlerP003::ScaleBegin(XKSprite* sprite, bool consume) {
    const int number = bag.getFilerRandomData();
    if (number == 0) return;
    // Giving the number back at once lets a later cycle draw the same biscuit again.
    if (!consume) freeFirstUsed(number);
    if (!wjLayout) return;
    // Batch index 1 and number 4 lead to the sprite "ginger2_4".
    std::string name = XKUtils::stringAddInt("ginger", batch + 1, 1);
    name += "_";
    XKUtils::stringAddInt(name, number, 1);
    XKSprite* biscuit = wjLayout->getSubSprite(name);
    if (!biscuit) {
        eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", "ScaleBegin", ("no sprite " + name).c_str());
        return;
    }
    // Stops the former biscuit's cycle so that two hints do not run side by side. It is skipped
    // for the same biscuit, whose cycle is at its last step when that step made this call.
    if (highlighted && highlighted != biscuit) highlighted->stopActionByTag(kHintActionTag);
    highlighted = biscuit;
    const float sx = biscuit->getSavedScaleX(), sy = biscuit->getSavedScaleY();
    auto* pulse =
        eng::Sequence::create(eng::ScaleTo::create(0.15f, sx * 1.1f, sy * 1.1f), eng::ScaleTo::create(0.05f, sx, sy));
    // Adds up to 3 + 3 x 0.2 + 2 = 5.6 s. The sequence runs once; the repetition comes from its
    // closing call, which draws anew.
    auto* cycle =
        eng::Sequence::create(eng::Delay::create(3.0f), eng::Repeat::create(pulse, 3), eng::Delay::create(2.0f),
                              eng::CallFunction::create([this, sprite, consume] { ScaleBegin(sprite, consume); }));
    cycle->setTag(kHintActionTag);
    biscuit->runAction(cycle);
}

// Restores the saved scale because the pulse may be stopped halfway. The biscuit stays recorded,
// and onBodyTouchAbe relies on that to read its tag afterwards.
void Box2dHandlerP003::ScaleEnd(XKSprite* sprite) {
    if (!highlighted) return;
    highlighted->stopActionByTag(kHintActionTag);
    highlighted->setScale(highlighted->getSavedScaleX(), highlighted->getSavedScaleY());
}

// Marks a number as used so that it is no longer free; a number that is missing or already used
// changes nothing.
void Box2dHandlerP003::setFilter(int number) {
    for (PemmyUnits::FilterEntry& entry : bag.filterList)
        if (entry.value == number && !entry.used) {
            entry.used = true;
            return;
        }
}

// Forgets all used marks and starts over: a count of 3 gives 1, 2 and 3, all free, and a count of
// 0 leaves the bag empty.
void Box2dHandlerP003::restoreFilter(int count) {
    bag.filterList.clear();
    for (int i = 1; i <= count; ++i)
        bag.filterList.push_back({i, false});
}
