// Idle hints: after 3 s without a new touch the hint of the current kind plays and the count
// starts again.
#include "game/scenes/lobby_hall/P001.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/TipArrowSprite.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kHandZ = 1000;
constexpr int kArrowZ = 100;
constexpr int kGhostZ = 100;
// Rubbish at this distance or farther from the cleaner gets no hint.
constexpr float kNearestRubbishLimit = 1000.0f;
constexpr float kArrowSide = 20.0f;
constexpr float kArrowAbove = 50.0f;
constexpr size_t kDrawerNumberAt = 7; // after "drawer_"

void pulse(eng::Node* node) {
    if (node) InteractiveAnimation::tip(node, ZPAniTypeTipPulse, 0, 0, false, 0, 1.0f, nullptr, nullptr);
}

// Unlike pulse, this does not check for null, so callers must pass a node.
void blinkOnce(eng::Node* node) {
    InteractiveAnimation::tip(node, ZPAniTypeTipBlinkFromHidden, 0, 1, false, 0, 1.0f, nullptr, nullptr);
}

} // namespace

void P001::initStepOther() {
    tipHand = XKSprite::create("game/p000_general/hand03.png", true);
    if (tipHand) {
        // With this anchor the hand's position refers to its top left corner, so that corner
        // travels along the hint's path.
        tipHand->setAnchorPoint(eng::Vec2(0, 1));
        tipHand->setPosition(eng::Vec2());
        tipHand->setVisible(false);
        m_sceneJson->addChild(tipHand.get(), kHandZ);
    }
    tipArrow = TipArrowSprite::create("game/p000_general/arrowSmall.png", eng::Vec2(), -90.0f, 1.0f);
    if (tipArrow) {
        tipArrow->setAnchorPoint(eng::Vec2(0, 0.5f));
        m_sceneJson->addChild(tipArrow.get(), kArrowZ);
    }
}

// Time counts while isTips is set; otherwise the count is kept but does not grow. It is reset
// before the hint is chosen, so even when nothing can be shown the next attempt waits the full
// time.
void P001::gameTips(float dt) {
    if (isTips) unHandleTime += dt;
    if (unHandleTime < kTipIdleSeconds) return;
    unHandleTime = 0;
    switch (curTipStep) {
    case kTipShoePair: {
        const std::vector<eng::Node*> hint = tipsShoeOrSock(shoes);
        if (hint.size() != 2) break;
        // The shoe hint repeats forever, so the running one is stopped before another starts on
        // the same hand.
        stopHandleTips();
        playHandleTipsAni(m_sceneJson->convertToNodeSpace(getNodePointInWorld(hint[0])),
                          m_sceneJson->convertToNodeSpace(getNodePointInWorld(hint[1])), true, 0);
        break;
    }
    case kTipHeldShoe:
        playSingleShoesTips();
        break;
    case kTipSock: {
        const std::vector<eng::Node*> hint = tipsShoeOrSock(socks);
        if (hint.size() != 2) break;
        pulse(hint[0]);
        eng::Node* box = hint[1]->getParent();
        const std::string& name = box->getName();
        // For "drawer_3" the digit is at index 7 and gives 3; a shorter name gives 0 and puts the
        // arrow on the right.
        const int n = name.size() > kDrawerNumberAt ? std::atoi(name.c_str() + kDrawerNumberAt) : 0;
        const eng::Vec2 b = getNodePointInWorld(box);
        // The arrow is shifted to the side towards which openDrawer slides the drawer: left for 3
        // and 4, right for 1 and 2.
        const float side = n == 3 || n == 4 ? -kArrowSide : kArrowSide;
        if (tipArrow) {
            tipArrow->updatePosition(m_sceneJson->convertToNodeSpace(eng::Vec2(b.x + side, b.y + kArrowAbove)));
            tipArrow->playTipAni(static_cast<ZPAniTypeArrow>(2), false, 0, 0);
        }
        break;
    }
    case kTipCleaner: {
        eng::Node* cleaner = sub("cleaner");
        if (!cleaner) break;
        const eng::Vec2 c = getNodePointInWorld(cleaner);
        XKSprite* nearest = nullptr;
        float best = kNearestRubbishLimit;
        for (const auto& piece : rubbish) {
            if (!piece->isVisible()) continue;
            const float d = getNodePointInWorld(piece.get()).distance(c);
            // Keeps the nearest visible piece, and the first one on a tie: distances 400, 250 and
            // 250 select the second piece.
            if (d < best) {
                best = d;
                nearest = piece.get();
            }
        }
        if (nearest) {
            pulse(cleaner);
            pulse(nearest);
        }
        break;
    }
    case kTipMat: {
        eng::Node* panel = sub("shoePadIcon");
        eng::Node* pad = sub("shoePadRect");
        if (!panel || !pad) break;
        const eng::Size size = panel->getContentSize();
        // Half the size is added to the panel's position, so a panel of 120 by 80 shifts the start
        // by (60, 40).
        playHandleTipsAni(panel->getPosition() + eng::Vec2(size.width * 0.5f, size.height * 0.5f), pad->getPosition(),
                          false, 0);
        break;
    }
    case kTipNext:
        pulse(m_nextButton);
        break;
    default:
        break;
    }
}

// Both points must be in the coordinates of the hand's parent, the scene. The hand is made
// transparent before it is shown, so it fades in instead of flashing up; one pass lasts 4.4 s, the
// last 3 s of it hidden.
void P001::playHandleTipsAni(const eng::Vec2& from, const eng::Vec2& to, bool repeat, float delay) {
    if (!tipHand) return;
    XKSprite* hand = tipHand.get();
    eng::ActionInterval* once = eng::Sequence::create(
        eng::Place::create(from), eng::CallWithNode::create([](eng::Node* n) { n->setOpacity(0); }),
        eng::Show::create(), eng::FadeIn::create(0.2f), eng::MoveTo::create(1.0f, to), eng::FadeOut::create(0.2f),
        eng::Hide::create(), eng::Delay::create(3.0f));
    eng::Action* hint = repeat ? static_cast<eng::Action*>(eng::RepeatForever::create(once)) : once;
    if (delay <= 0) {
        hand->runAction(hint);
        return;
    }
    // The counted reference keeps the action alive until the delayed callback runs it.
    eng::RefPtr<eng::Action> held(hint);
    hand->scheduleOnce([hand, held](float) { hand->runAction(held.get()); }, delay, "playHandleTipsAni");
}

void P001::stopHandleTips() {
    if (!tipHand) return;
    tipHand->setPosition(eng::Vec2());
    tipHand->setVisible(false);
    tipHand->stopAllActions();
}

// Picks an empty place at random. If a draw hits a filled place whose partner is empty, the
// partner is returned, which favours completing a started pair.
P001::goodsMacthing P001::randomTipGoods(std::vector<goodsMacthing>& places) {
    if (places.empty()) return goodsMacthing();
    for (int i = 0; i < kMaxRandomDraws; ++i) {
        const goodsMacthing& r = places[XKUtils::randomInt(static_cast<int>(places.size()))];
        if (r.type == kGoodsNone) return r;
        if (goodsMacthing* beside = recordOfPlace(places, r.partner.get()); beside && beside->type == kGoodsNone)
            return *beside;
    }
    // Random draws may keep missing, so after the limit the empty places are collected and one is
    // drawn from them. If none is left, the result has no place, which tipsShoeOrSock checks for.
    std::vector<const goodsMacthing*> empty;
    for (const goodsMacthing& r : places)
        if (r.type == kGoodsNone) empty.push_back(&r);
    return empty.empty() ? goodsMacthing() : *empty[XKUtils::randomInt(static_cast<int>(empty.size()))];
}

XKSprite* P001::randomTipGoods(std::vector<goodsMacthing>& places, const std::vector<eng::RefPtr<XKSprite>>& goods) {
    if (goods.empty()) return nullptr;
    // Both pieces of a pair carry the same tag, so one placed piece rules out its twin as well;
    // this finds pieces of untouched pairs.
    auto unplaced = [&places](const XKSprite* piece) {
        return std::none_of(places.begin(), places.end(),
                            [piece](const goodsMacthing& r) { return r.type == piece->getTag(); });
    };
    for (int i = 0; i < kMaxRandomDraws; ++i) {
        XKSprite* piece = goods[XKUtils::randomInt(static_cast<int>(goods.size()))].get();
        if (unplaced(piece)) return piece;
    }
    std::vector<XKSprite*> left;
    for (const auto& piece : goods)
        if (unplaced(piece.get())) left.push_back(piece.get());
    return left.empty() ? nullptr : left[XKUtils::randomInt(static_cast<int>(left.size()))];
}

// Returns a piece and the place it should go to, or an empty list when there is nothing to
// suggest.
std::vector<eng::Node*> P001::tipsShoeOrSock(const std::vector<eng::RefPtr<XKSprite>>& goods) {
    const goodsMacthing e = randomTipGoods(matchList);
    if (!e.place) return {};
    const goodsMacthing* twin = recordOfPlace(matchList, e.partner.get());
    if (twin && twin->type != kGoodsNone) {
        // The neighbouring place is filled, so just the other piece of that pair fits here: same
        // tag, different sprite.
        for (const auto& piece : goods)
            if (piece->getTag() == twin->type && piece.get() != twin->goods.get()) return {piece.get(), e.place.get()};
        return {};
    }
    XKSprite* piece = randomTipGoods(matchList, goods);
    if (!piece) return {};
    const std::string& a = piece->getName();
    const std::string& b = e.place->getName();
    // The last character is the side. For piece "shoe3_2" and a place ending in 1, the partner
    // place is suggested instead.
    eng::Node* place = !a.empty() && !b.empty() && a.back() == b.back() ? e.place.get() : e.partner.get();
    if (!place) return {};
    return {piece, place};
}

void P001::playSingleShoesTips() {
    auto* shoe = dynamic_cast<XKSprite*>(heldShoe.get());
    if (!shoe) return;
    // The ghost from an earlier hint is kept on the shoe and blinks again, so no second copy is
    // made during one hold.
    if (auto* ghost = dynamic_cast<eng::Node*>(shoe->getUserObject())) {
        blinkOnce(ghost);
        return;
    }
    eng::Node* twin = m_sceneJson->getSubNode(otherSideName(shoe->getName()));
    auto record = std::find_if(matchList.begin(), matchList.end(),
                               [twin](const goodsMacthing& r) { return twin && r.goods.get() == twin; });
    // The target is certain once the twin lies on a footprint, so without that no ghost is shown.
    if (record == matchList.end() || !record->partner) return;
    XKBase* copy = shoe->clone(false, false);
    if (!copy) return;
    eng::Node* ghost = copy->nodeInstance();
    // The ghost shows the shoe as it will lie on the footprint, at its saved scale and unrotated,
    // not as enlarged in the hand.
    ghost->setScale(shoe->getSavedScale());
    ghost->setRotation(0);
    ghost->setPosition(m_sceneJson->convertToNodeSpace(getNodePointInWorld(record->partner.get())));
    ghost->setOpacity(0);
    m_sceneJson->addChild(ghost, kGhostZ);
    blinkOnce(ghost);
    // This link lets the next hint reuse the ghost and lets stopSingleShoesTips remove it.
    shoe->setUserObject(ghost);
}

// Needs heldShoe to be still set. Clearing the link after the removal makes the next hold build a
// new ghost.
void P001::stopSingleShoesTips() {
    eng::Node* shoe = heldShoe.get();
    if (!shoe) return;
    if (auto* ghost = dynamic_cast<eng::Node*>(shoe->getUserObject())) {
        ghost->removeFromParent();
        shoe->setUserObject(nullptr);
    }
}
