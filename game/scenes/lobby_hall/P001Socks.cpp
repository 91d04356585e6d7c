// The socks step: the chest's drawers slide open and the socks go pairwise into them.
#include "game/scenes/lobby_hall/P001.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/shell/Common.h"

#include <cmath>

namespace {

constexpr float kDrawerDelay = 1.0f;
constexpr float kDrawerCloseDelay = 0.8f;
constexpr float kDrawerSlide = 0.3f;
// Share of a drawer's scaled width by which it slides out.
constexpr float kDrawerOpening = 0.48f;
constexpr float kHeldScale = 1.15f;
constexpr float kShrinkSeconds = 0.3f;
constexpr float kIntoDrawerSeconds = 0.2f;
constexpr float kIntoDrawerPause = 0.1f;
constexpr float kIntoDrawerScale = 1.1f;
constexpr float kIntoDrawerTurn = 270.0f;
constexpr const char* kDrawerSoundKey = "playOpenDrawerSoundSchedule";

// Reads the last character as a digit, so a name ending in "3" gives 3; an empty name gives 0.
int drawerNumber(const eng::Node* box) {
    const std::string& name = box->getName();
    return name.empty() ? 0 : name.back() - '0';
}

} // namespace

void P001::initSocks() { makePairedGoods("socks", "sock", socks); }

// Partners are looked up box by box, so both places of a pair lie in the same drawer and that
// drawer can close once they are filled.
void P001::initSocksCheckList() {
    matchList.clear();
    eng::Node* chest = sub("drawer");
    if (!chest) return;
    for (eng::Node* box : chest->getChildren())
        appendPlaces(box);
}

void P001::openDrawer() {
    eng::Node* chest = sub("drawer");
    if (!chest) return;
    for (eng::Node* box : chest->getChildren()) {
        // The closed position is saved before the slide starts; closeDrawer moves the box back to
        // it.
        if (XKBase* base = XKBase::convertToXKBase(box)) base->saveCurrentProperties();
        // A mirrored drawer has a negative scale, so the width is made positive and the drawer
        // number alone sets the direction. With a scaled width of 200, drawer 3 moves by -96 and
        // drawer 2 by +96.
        const float w = box->getContentSize().width * std::fabs(box->getScaleX());
        const float dx = drawerNumber(box) > 2 ? -kDrawerOpening * w : kDrawerOpening * w;
        box->runAction(
            eng::Sequence::create(eng::Delay::create(kDrawerDelay),
                                  eng::Ease::inOut(eng::MoveBy::create(kDrawerSlide, eng::Vec2(dx, 0)), 1.0f)));
    }
    // Scheduled once outside the loop, so all drawers share one sound, timed to the start of the
    // slide.
    scheduleOnce([](float) { Common::sound.play("P001:sfx_01"); }, kDrawerDelay, kDrawerSoundKey);
}

// Moves to an absolute position, so the box ends exactly where openDrawer saved it. A node that is
// not an XKBase has no saved position and is left alone.
void P001::closeDrawer(eng::Node* box) {
    XKBase* base = XKBase::convertToXKBase(box);
    if (!base) return;
    box->runAction(
        eng::Sequence::create(eng::Delay::create(kDrawerCloseDelay),
                              eng::Ease::inOut(eng::MoveTo::create(kDrawerSlide, base->getSavedPosition()), 1.0f)));
    scheduleOnce([](float) { Common::sound.play("P001:sfx_01"); }, kDrawerCloseDelay, kDrawerSoundKey);
}

void P001::disposeSocksTouchAble(XKSprite* sock, eng::Touch* touch) {
    // The target is computed from the saved scale, so repeated touches do not add up.
    sock->runAction(eng::ScaleTo::create(0.1f, sock->getSavedScale() * kHeldScale));
    sock->setLocalZOrder(kHeldZ);
    if (touch)
        InteractiveAnimation::move(sock, ZPAniTypeMoveSnap, getNodePointInNode(sock, touch->getLocation()), 0, 0,
                                   eng::Vec2(), 1.0f);
}

// The sock ignores touches from here on. A failed drop enables it again after the flight home,
// while a placed sock stays disabled and is hidden on arrival.
void P001::disposeSocksTouchEnd(XKSprite* sock) {
    sock->setEnabled(false, true);
    goodsMacthing out;
    const int result = checkIsInPrinting(getNodePointInWorld(sock), sock->getTag(), sock, out);
    if (result == 2 && out.place)
        disposeSockInsideDrawer(sock, out);
    else
        disposeSockOutsideDrawer(sock, result == 1);
}

void P001::disposeSockOutsideDrawer(XKSprite* sock, bool wrong) {
    const eng::Vec2 position = sock->getSavedPosition();
    const float rotation = sock->getSavedRotation();
    // Stops the growing and snapping begun at the touch, which would otherwise work against the
    // flight home.
    sock->stopAllActions();
    eng::RefPtr<XKSprite> keep(sock);
    auto goBack = [this, keep, position, rotation] {
        keep->runAction(eng::ScaleTo::create(kShrinkSeconds, keep->getSavedScale()));
        restoreAction(keep.get(), position, rotation, nullptr, [keep] {
            keep->setEnabled(true, true);
            // The sock stays in front of the others until it has landed.
            keep->setLocalZOrder(kGoodsZ);
        });
    };
    // A drop that hit no place returns at once; a wrong place is counted and shaken first, with
    // the return as the shake's callback.
    if (!wrong) {
        goBack();
        return;
    }
    ++wrongCount;
    InteractiveAnimation::tip(sock, ZPAniTypeTipShake, 0, 0, false, 0, 1.0f, nullptr, goBack);
}

// The sock flies to a point beside the box, is handed over to the box, then settles on its place,
// each stage starting the next. The captured references keep sock and box alive until then.
void P001::disposeSockInsideDrawer(XKSprite* sock, const goodsMacthing& out) {
    eng::Node* place = out.place.get();
    setMacthingSprite(place, sock);
    eng::Node* box = place->getParent();
    const float direction = box->getScaleX() < 0 ? -1.0f : 1.0f;
    // In a mirrored box the offset changes sign: a width of 200 gives +100 or -100.
    const eng::Vec2 target = getNodePointInWorld(box) + eng::Vec2(direction * box->getContentSize().width * 0.5f, 0);
    const float turn = place->getRotationSkewX();
    if (tipArrow) tipArrow->stopTipAni();
    eng::RefPtr<XKSprite> keep(sock);
    eng::RefPtr<eng::Node> keepBox(box);
    auto arrived = [this, keep, out] { sockArrived(keep.get(), out); };
    auto intoBox = [this, keep, keepBox, place = out.place, turn, arrived] {
        // The place's position is in the box's coordinates, so the sock must change parent before
        // it is sent there.
        PemmyUtils::layerChange(keep.get(), keepBox.get(), 0);
        Common::sound.play("P001:sfx_08");
        restoreAction(keep.get(), place->getPosition(), turn, nullptr, arrived);
    };
    // Move, growth and turn run together for 0.2 s, then a 0.1 s pause follows, so the handover
    // comes 0.3 s after the drop.
    sock->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kIntoDrawerSeconds, getNodePointInNode(sock, target)),
                           eng::ScaleTo::create(kIntoDrawerSeconds, kIntoDrawerScale),
                           eng::RotateBy::create(kIntoDrawerSeconds, kIntoDrawerTurn)),
        eng::Delay::create(kIntoDrawerPause), eng::CallFunction::create(intoBox)));
}

void P001::sockArrived(XKSprite* sock, const goodsMacthing& out) {
    eng::Node* box = out.place->getParent();
    // The copy is a child of the box and therefore travels with the drawer when it closes; the
    // original is hidden just below.
    if (XKBase* copy = sock->clone(false, true)) {
        eng::Node* node = copy->nodeInstance();
        node->setPosition(sock->getPosition());
        node->setScale(kIntoDrawerScale);
        node->setRotation(out.place->getRotationSkewX());
        node->setVisible(true);
        box->addChild(node);
    }
    sock->setVisible(false);
    if (checkIsRelease(matchList, out)) {
        PemmyUtils::playParticleInNode(m_sceneJson, "particles/correct01.plist",
                                       m_sceneJson->convertToNodeSpace(getNodePointInWorld(box)));
        closeDrawer(box);
    }
    // The step check keeps a later arrival that also finds all places filled from starting the
    // next step and playing the tone twice.
    if (checkIsAllRelease(matchList) && curStep != kStepRubbish) {
        setGameStep(kStepRubbish);
        Common::sound.play("Pemmy:tone");
    }
}
