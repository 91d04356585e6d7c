// Dragging the dad's things: a copy of the picked item follows the finger while the item itself,
// hidden, is moved under it; a sundry over its place is put away (with a jump into the drawer or a
// small bounce onto the desk or stand), the rubbish over the bin is thrown in, anything released
// elsewhere flies back. Every put-away and every throw ends with the completion test (moveInDad).
#include "game/scenes/dining_dadroom/P006.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scenes/dining_dadroom/DadRoomMoves.h"
#include "game/shell/Common.h"

#include <cstdlib>

namespace {

// Handles a drag from pick-up to its end: put away, thrown in the bin, or flown back home. The
// touch handlers move the hidden item and look up its visible copy in the copies map. Reaching the
// goal is noticed while the finger is still moving, and the item is disabled before the closing
// animation starts. drawerOpen tells that the drawer has slid out, while drawerMayClose and
// trashMayClose keep a late animation of one item from shutting what the next item needs. The
// callbacks hold references to the nodes they use.
constexpr float kPickScale = 1.3f;
constexpr float kJumpSeconds = 0.5f;
constexpr float kJumpHeight = 100;
constexpr float kClothSeconds = 0.3f;
constexpr float kClothGrow = 1.2f;
constexpr float kClothSettleSeconds = 0.2f;
constexpr float kThrowSeconds = 0.3f;
constexpr float kThrowTurn = 300;
constexpr float kFallSeconds = 0.25f;
constexpr float kFallDepth = 65;
constexpr float kFallShrink = 0.8f;
constexpr float kDrawerSeconds = 0.3f;
constexpr float kLidOpen = 70;
constexpr float kLidDegreesPerSecond = 300;
constexpr float kLidCloseSeconds = 0.2f;
constexpr float kStandPulse = 1.05f;
constexpr float kStandPulseSeconds = 0.15f;
constexpr float kHintPause = 5;
constexpr float kArrowDelay = 3;

// Looks for the word at position 0 only, so "top" matches both "topA" and "topB"; isOneOf compares
// whole kinds instead.
bool startsWith(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

bool isOneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

// The number after the first "_" of a name ("sock_5" gives "5").
std::string placeNumber(const std::string& name) {
    const size_t underscore = name.find('_');
    // The first underscore counts, so "pos_10" gives "10". A name without one gives an empty
    // string, which atoi later turns into 0.
    return underscore == std::string::npos ? "" : name.substr(underscore + 1);
}

} // namespace

// Keeps the dragged thing beside the finger: tops hang 20 to the left and 50 below it, other
// things 30 to the left and 30 above. Pick-up and moving both add the same offset, so the item
// does not jump between them.
eng::Vec2 P006::getOffsetPoint(eng::Node* item) const {
    return startsWith(item->getName(), "top") ? eng::Vec2(-20, -50) : eng::Vec2(-30, 30);
}

void P006::restoreAction(eng::Node* n, const eng::Vec2& position, float rotation, float scale,
                         const std::function<void()>& fn, const std::function<void()>& done) {
    dadroom::restoreAction(n, position, rotation, scale, fn, done);
}

bool P006::isReplaceFixtrue(const std::string& name) {
    return isOneOf(kindOf(name), {"book", "belt", "sock", "topA", "topB", "cap"});
}

// Kinds outside the list, such as "pot" and "art", keep their picture. A null item is accepted,
// because the pick-up passes its copy on even when cloning gave none.
void P006::replaceSundriesFixture(XKSprite* item, bool swapped) {
    if (!item || !isReplaceFixtrue(item->getName())) return;
    const std::string file = swappedPicture(item->getSpriteFileName(), kindOf(item->getName()), swapped);
    item->loadSpriteTexture(file.c_str(), false, true);
}

// The number in the name ties a thing to its place: "sock_5" belongs to the child "pos_5". The
// result is null when there is no such child.
eng::Node* P006::getMoveToPointLayer(eng::Node* item) const {
    eng::Node* places = node("sundriesPosition");
    return places ? places->getChildByName("pos_" + placeNumber(item->getName())) : nullptr;
}

// Belts and socks go inside the drawer's own node, so they travel with it when it closes; tops and
// caps go onto the stand, and everything else joins the fixed sundries.
eng::Node* P006::getItemToNode(eng::Node* item) const {
    const std::string kind = kindOf(item->getName());
    if (isOneOf(kind, {"belt", "sock"})) {
        eng::Node* drawer = fixedChild("drawerBox");
        return drawer ? drawer->getChildByName("drawer_down") : nullptr;
    }
    if (isOneOf(kind, {"topA", "topB", "cap"})) return fixedChild("standBox");
    return node("fixedSundries");
}

// The order depends on the place, not on the kind: "sock_5" leads to place 5 and so to 155, place
// 10 gives 160, and other numbers or a missing place give 150.
int P006::getFixedPointZorder(eng::Node* item) const {
    eng::Node* place = getMoveToPointLayer(item);
    const int number = place ? std::atoi(placeNumber(place->getName()).c_str()) : 0;
    if (number == 2 || number == 5 || number == 9) return 155;
    if (number == 10) return 160;
    return 150;
}

void P006::playHintAni(eng::Node* item) {
    const std::string kind = kindOf(item->getName());
    // Book, pot and art share one circle, which takes its position, scale, rotation and colour
    // from the marker of the kind. 0 means that the kind has no circle and is handled by the
    // branches below.
    const int circle = kind == "book" ? 2 : kind == "pot" ? 3 : kind == "art" ? 1 : 0;
    if (circle) {
        eng::Node* place = node("circle_pos" + std::to_string(circle));
        if (!place || !hintCircle) return;
        hintCircle->setPosition(getNodePointInWorld(place));
        hintCircle->setScale(place->getScaleX(), place->getScaleY());
        hintCircle->setRotation(place->getRotation());
        hintCircle->setColor(place->getColor());
        hintCircle->setOpacity(255);
        hintCircle->saveCurrentProperties();
        InteractiveAnimation::tip(hintCircle.get(), ZPAniTypeTip(0), 0, 10000, true, kHintPause, 1, nullptr, nullptr);
    } else if (isOneOf(kind, {"belt", "sock"})) {
        // Cleared before the drawer opens, so that an earlier sock or belt still jumping into it
        // does not close it when it lands.
        drawerMayClose = false;
        openDrawer(true);
        tipArrowMoveTo("drawer");
    } else if (isOneOf(kind, {"topA", "topB", "cap"})) {
        eng::Node* stand = fixedChild("standBox");
        if (!stand) return;
        InteractiveAnimation::tip(stand, ZPAniTypeTip(0), 0, 0, true, kHintPause, 1, nullptr, nullptr);
        // The present scale is the base of the pulse: from 1 the stand grows to 1.05 and back
        // three times in 0.9 seconds, then rests for 5 seconds before the next round.
        const float s = stand->getScale();
        auto* pulse = eng::Sequence::create(eng::ScaleTo::create(kStandPulseSeconds, s * kStandPulse),
                                            eng::ScaleTo::create(kStandPulseSeconds, s));
        stand->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::Repeat::create(pulse, 3), eng::Delay::create(kHintPause))));
        tipArrowMoveTo("stand");
    }
}

// The kind of the item picks the branch, and the flag for that branch decides whether anything
// stops. This lets putAway end the circle or stand hint at once while leaving the drawer open
// until the thing has landed.
void P006::stopHintAni(eng::Node* item, bool circle, bool drawer, bool stand) {
    const std::string kind = kindOf(item->getName());
    if (isOneOf(kind, {"book", "pot", "art"})) {
        if (!circle || !hintCircle) return;
        InteractiveAnimation::stopTip(hintCircle.get());
        hintCircle->setOpacity(0);
    } else if (isOneOf(kind, {"belt", "sock"})) {
        if (!drawer) return;
        drawerMayClose = true;
        openDrawer(false);
        if (tipArrow) tipArrow->stopTipAni();
    } else if (isOneOf(kind, {"topA", "topB", "cap"})) {
        eng::Node* standBox = fixedChild("standBox");
        if (!stand || !standBox) return;
        // Stopping may catch the stand in the middle of a pulse, so its scale is set back to 1
        // afterwards.
        standBox->stopAllActions();
        standBox->setScale(1.0f);
        if (tipArrow) tipArrow->stopTipAni();
    }
}

void P006::openDrawer(bool open) {
    eng::Node* drawer = fixedChild("drawerBox");
    eng::Node* point = fixedChild(open ? "openDrawerPoint" : "closeDrawerPoint");
    if (!drawer || !point) return;
    // The opposite slide is stopped first, or both would pull at the drawer. When an opening is
    // stopped, its closing callback does not run either.
    drawer->stopActionByTag(open ? kDrawerCloseTag : kDrawerOpenTag);
    eng::Action* move = eng::Ease::inOut(eng::MoveTo::create(kDrawerSeconds, point->getPosition()), 1);
    if (open) {
        Common::sound.play("P006:sfx_02");
        // The flag is raised when the slide has ended, not when it begins; checkIsMoveToFixedPoint
        // asks for it before it accepts a belt or sock.
        move = eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(move),
                                     eng::CallFunction::create([this]() { drawerOpen = true; }));
    }
    // The tag is set after the move may have been wrapped in a sequence, so that stopping by tag
    // reaches the action that really runs.
    move->setTag(open ? kDrawerOpenTag : kDrawerCloseTag);
    drawer->runAction(move);
}

// Compares the rectangle of the visible copy, not the item's, with that of the place; touching
// edges of the two are enough. p is already filled when the rectangles meet, even if the drawer
// then makes the answer false, so it should be read on true alone.
bool P006::checkIsMoveToFixedPoint(XKSprite* item, XKSprite* copy, eng::Vec2& p) {
    auto* place = dynamic_cast<XKBase*>(getMoveToPointLayer(item));
    if (!place || !copy) return false;
    const bool hit = place->getContentRectInWorld().intersectsRect(copy->getContentRectInWorld());
    if (hit) p = getNodePointInWorld(getMoveToPointLayer(item));
    if (isOneOf(kindOf(item->getName()), {"belt", "sock"})) return hit && drawerOpen;
    return hit;
}

// The jump, one full turn and the change of scale run together for half a second, and the callback
// comes after all three.
void P006::playScokAndBletAni(eng::Node* n, const eng::Vec2& p, float scale, const std::function<void()>& end) {
    n->runAction(eng::Sequence::create(eng::Spawn::create(eng::JumpTo::create(kJumpSeconds, p, kJumpHeight, 1),
                                                          eng::RotateBy::create(kJumpSeconds, 360),
                                                          eng::ScaleTo::create(kJumpSeconds, scale)),
                                       eng::CallFunction::create(end)));
}

void P006::playClothAni(eng::Node* n, const eng::Vec2& p, float scale, const std::function<void()>& end) {
    n->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::Ease::create(eng::MoveTo::create(kClothSeconds, p), eng::ease::Type::QuadraticOut),
                           eng::ScaleBy::create(kClothSeconds, kClothGrow)),
        eng::Ease::create(eng::ScaleTo::create(kClothSettleSeconds, scale), eng::ease::Type::QuinticIn),
        eng::CallFunction::create(end)));
}

void P006::openTrash(bool open) {
    eng::Node* trash = node("trash");
    eng::Node* lid = trash ? trash->getChildByName("trashUp") : nullptr;
    if (!lid) return;
    // The anchor lies on the lid's right edge, 30 percent up, so the lid turns around that point
    // like a hinge instead of around its middle.
    lid->setAnchorPoint(eng::Vec2(1.0f, 0.3f));
    lid->stopAllActions();
    if (open) {
        Common::sound.play("P006:sfx_04");
        // The time fits the angle still to go: from 0 it is 70 / 300, about 0.23 seconds, and from
        // 40 it is 0.1. A lid already past 70 gives 0 rather than a negative time.
        const float seconds = std::max(0.0f, (kLidOpen - lid->getRotation()) / kLidDegreesPerSecond);
        lid->runAction(eng::Ease::inOut(eng::RotateTo::create(seconds, kLidOpen), 1));
    } else {
        lid->runAction(eng::Ease::inOut(eng::RotateTo::create(kLidCloseSeconds, 0), 1));
    }
}

void P006::tipArrowMoveTo(const std::string& target) {
    if (!tipArrow) return;
    eng::Vec2 world;
    float rotation = -90;
    if (target == "rubbish") {
        world = getNodePointInWorld(node("trash")) + eng::Vec2(0, -5);
    } else if (target == "drawer") {
        world = getNodePointInWorld(fixedChild("closeDrawerPoint")) + eng::Vec2(10, 110);
    } else if (target == "stand") {
        world = getNodePointInWorld(fixedChild("standBox")) + eng::Vec2(30, 210);
        rotation = -60;
    } else {
        // An unknown target leaves the arrow as it was, with neither place nor animation changed.
        return;
    }
    tipArrow->updateRotation(rotation);
    tipArrow->updatePosition(getNodePointInNode(tipArrow.get(), world));
    tipArrow->playTipAniRapeat(ZPAniTypeArrow(0), kArrowDelay);
}

// ---- touches ------------------------------------------------------------------------------------------

bool P006::onTouchBegan(eng::Node* n, XKTouchEvent* event, touchType type) {
    auto* item = dynamic_cast<XKSprite*>(n);
    if (!item || !event->touch) return false;
    setIsTips(false);
    resetUnHandleTime();
    item->setVisible(false);
    // Starts from the saved scale, not the current one, so picking the same item up repeatedly
    // does not make it grow further.
    item->setScale(item->getSavedScale() * kPickScale);
    const eng::Vec2 target = getNodePointInNode(item, event->touch->getLocation()) + getOffsetPoint(item);
    InteractiveAnimation::move(item, ZPAniTypeMove(2), target, 0, 0, eng::Vec2(), 1);
    // A copy left over from an earlier pick is removed first, so that two pictures of one item are
    // not shown together.
    if (auto* old = getCopyOf(item)) old->removeFromParent();
    auto* copy = dynamic_cast<XKSprite*>(item->cloneToNode(m_sceneJson, kCopyZOrder, false, true));
    if (copy) {
        // The item was hidden before it was cloned, so the copy is made visible explicitly.
        copy->setVisible(true);
        copy->followNode(item, eng::Vec2(), true, true);
        copies[item] = copy;
    }
    if (type == kTouchSundry) {
        item->setRotation(0);
        // The changed picture goes to the copy alone; the item keeps its own for when it flies
        // home.
        replaceSundriesFixture(copy, true);
        playHintAni(item);
    } else {
        // Cleared before the lid opens, so that an earlier piece still falling does not shut the
        // lid over this one.
        trashMayClose = false;
        openTrash(true);
        tipArrowMoveTo("rubbish");
    }
    return true;
}

bool P006::onTouchMoved(eng::Node* n, XKTouchEvent* event, touchType type) {
    auto* item = dynamic_cast<XKSprite*>(n);
    if (!item || !event->touch) return false;
    // The pick-up move has to end here, or it would fight with the position set from the finger.
    item->stopActionByTag(InteractiveAnimation::kTagMove);
    item->setPosition(getNodePointInNode(item, event->touch->getLocation()) + getOffsetPoint(item));
    XKSprite* copy = getCopyOf(item);
    if (!copy) return false;
    if (type == kTouchSundry) {
        item->setEnabled(false, true);
        eng::Vec2 place;
        // A sundry is put away as soon as its copy reaches the place; the finger need not be
        // lifted for it.
        if (!checkIsMoveToFixedPoint(item, copy, place)) return false;
        item->cancelThisTouch(event->touch);
        putAway(item, copy, place);
        return false;
    }
    eng::Node* trash = node("trash");
    auto* trashBase = dynamic_cast<XKBase*>(trash);
    if (trashBase && trashBase->getContentRectInWorld().containsPoint(item->getPosition())) {
        item->cancelThisTouch(event->touch);
        throwRubbish(item, copy);
    }
    return false;
}

void P006::putAway(XKSprite* item, XKSprite* copy, const eng::Vec2& worldPlace) {
    item->setOpacity(0);
    // The drawer flag is false on purpose: the belt or sock still has to jump in, and endPutAway
    // closes the drawer after that.
    stopHintAni(item, true, false, true);
    setIsTips(true);
    if (tipArrow) tipArrow->stopTipAni();
    item->setEnabled(false, true);
    // Allows closing after the landing, unless another belt or sock is picked up meanwhile and
    // clears this again. With drawerOpen lowered, that next one waits for an opening slide to end.
    drawerMayClose = true;
    drawerOpen = false;
    // The copy now gets its own animation, so it must stop following the hidden item first.
    copy->followNode(nullptr);
    const std::string& name = item->getName();
    if (startsWith(name, "top")) Common::sound.play("P006:sfx_01");
    const eng::Vec2 p = getNodePointInNode(copy, worldPlace);
    eng::RefPtr<XKSprite> keepItem(item);
    eng::RefPtr<XKSprite> keepCopy(copy);
    auto end = [this, keepItem, keepCopy]() { endPutAway(keepItem.get(), keepCopy.get()); };
    if (startsWith(name, "sock") || startsWith(name, "belt"))
        playScokAndBletAni(copy, p, item->getSavedScale(), end);
    else
        playClothAni(copy, p, item->getSavedScale(), end);
}

void P006::endPutAway(XKSprite* item, XKSprite* copy) {
    PemmyUtils::playParticle(copy, "particles/correct01.plist", eng::Vec2());
    // The copy joins its new parent before the drawer is told to close below, so that it slides in
    // with the drawer. Without a parent it stays in its present layer.
    if (eng::Node* parent = getItemToNode(item)) PemmyUtils::layerChange(copy, parent, getFixedPointZorder(item));
    moveInDad();
    // With the drawer flag alone set, this does nothing for things that belong on the desk or the
    // stand.
    if (drawerMayClose) stopHintAni(item, false, true, false);
}

void P006::throwRubbish(XKSprite* item, XKSprite* copy) {
    item->setOpacity(0);
    setIsTips(true);
    if (tipArrow) tipArrow->stopTipAni();
    item->setEnabled(false, true);
    const eng::Vec2 bin = getNodePointInNode(item, getNodePointInWorld(node("trash")));
    eng::RefPtr<XKSprite> keepCopy(copy);
    eng::RefPtr<XKSprite> keepItem(item);
    // The hidden item is what flies and turns by 300 degrees; the copy still follows it, so it is
    // seen making the throw.
    item->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::Ease::create(eng::MoveTo::create(kThrowSeconds, bin), eng::ease::Type::QuadraticOut),
            eng::Ease::create(eng::RotateBy::create(kThrowSeconds, kThrowTurn), eng::ease::Type::QuadraticOut)),
        eng::CallFunction::create([this, keepItem, keepCopy]() {
            // The copy is released in here first; were the item sent back to its saved place
            // earlier, the copy would follow it out of the bin.
            placeInTrash(keepCopy.get());
            keepItem->setPosition(keepItem->getSavedPosition());
            Common::sound.play("P006:sfx_05");
        })));
}

void P006::placeInTrash(XKSprite* copy) {
    copy->followNode(nullptr);
    // Permits closing the lid after the fall, but a new piece picked up within that quarter of a
    // second takes the permission back.
    trashMayClose = true;
    if (eng::Node* back = node("trashBack")) PemmyUtils::layerChange(copy, back, kCopyZOrder);
    eng::RefPtr<XKSprite> keep(copy);
    copy->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::Ease::create(eng::MoveBy::create(kFallSeconds, eng::Vec2(0, -kFallDepth)), eng::ease::Type::QuinticIn),
            eng::ScaleBy::create(kFallSeconds, kFallShrink)),
        eng::CallFunction::create([this, keep]() {
            // The copy is hidden before the lid closes, and the completion test comes last, when
            // this piece is really gone.
            keep->setVisible(false);
            if (trashMayClose) openTrash(false);
            moveInDad();
        })));
}

void P006::onTouchEnded(eng::Node* n, XKTouchEvent*, touchType type) {
    auto* item = dynamic_cast<XKSprite*>(n);
    if (!item) return;
    setIsTips(true);
    item->setEnabled(false, true);
    eng::RefPtr<XKSprite> keep(item);
    // Shows the item again before its copy is removed, so the thing does not vanish in between,
    // and erases the map entry so that no removed copy can be found later.
    auto back = [this, keep, type]() {
        keep->setEnabled(true, true);
        keep->setVisible(true);
        auto found = copies.find(keep.get());
        if (found != copies.end()) {
            found->second->removeFromParent();
            copies.erase(found);
        }
        if (type == kTouchSundry && startsWith(keep->getName(), "book")) Common::sound.play("P006:sfx_03");
    };
    if (type == kTouchSundry) {
        // All three flags are set, so whichever hint belongs to this kind ends, including the open
        // drawer.
        stopHintAni(item, true, true, true);
    } else {
        trashMayClose = true;
        if (tipArrow) tipArrow->stopTipAni();
    }
    // An unfinished pick-up move would otherwise disturb the flight home. The item stays disabled
    // until the callback enables it again.
    item->stopActionByTag(InteractiveAnimation::kTagMove);
    restoreAction(item, item->getSavedPosition(), item->getSavedRotation(), item->getSavedScale(), nullptr, back);
    if (type == kTouchRubbish) openTrash(false);
}
