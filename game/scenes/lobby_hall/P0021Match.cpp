// The fireplace's match: taking and carrying it, the striking rule, breaking, lighting, the fireplace
// test that starts the fire, and the two hints of the match.
// Contents: 1. taking, carrying, releasing  2. striking  3. breaking and lighting  4. the fire  5. hints
#include "game/scenes/lobby_hall/P0021.h"

#include "audio/AudioEngine.h"
#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/Common.h"

namespace {

// Added to the touch in world space, before conversion, unlike the offset for the logs. The match
// hangs 35 left of the finger and 35 above it.
const eng::Vec2 kMatchFingerOffset(-35, 35);
const char* const kSmoke = "particles/match2.plist";
const char* const kFlame = "particles/match1.plist";
// Smoke and flame share this name, so a lookup finds whichever the match carries. The smoke must
// be removed before a flame is added.
const char* const kParticleName = "smokeAndFire";
const float kFlameRotation = 40;
const float kSmokeInterval = 0.15f;

} // namespace

// ---- 1. taking, carrying, releasing ------------------------------------------------------------------------------

XKSprite* P0021::getNewMatch() const {
    // The name marks the copy in play. A broken or struck match is renamed, so it is no longer
    // found here while it is still moving out of view.
    return m_sceneJson ? dynamic_cast<XKSprite*>(m_sceneJson->getChildByName("newMatch")) : nullptr;
}

void P0021::takeMatchTo(XKSprite* carried, eng::Touch* touch) {
    const eng::Vec2 target = getPointInNode(m_sceneJson, touch->getLocation() + kMatchFingerOffset);
    InteractiveAnimation::move(carried, ZPAniTypeMoveSnap, target, 0, 0, eng::Vec2(), 1);
}

// While the match is in the hand, the touched node is the layout's match and its user reference is
// the copy. In the two "out" phases the touched node is the copy itself.
void P0021::disposeFireMatchAble(XKSprite* match, eng::Touch* touch) {
    m_touchedMatch = match;
    m_matchTouch = touch;
    switch (m_useMatch) {
    case kMatchInHand: {
        // The first touch swaps the match for a copy at the same world position, then the hand
        // slides away. A later touch with the copy still referenced goes on using that copy.
        if (!match->getUserRef()) {
            auto* copy = dynamic_cast<XKSprite*>(match->clone(true, true));
            if (!copy) return;
            copy->setName("newMatch");
            copy->setPosition(m_sceneJson->convertToNodeSpace(match->getPositionWorld()));
            copy->setLocalZOrder(kZRaised);
            // Saved before the scale is taken over from the match, so restoreSavedScale() returns
            // to the clone's own scale.
            copy->saveCurrentProperties();
            m_sceneJson->addChild(copy, kZRaised);
            copy->setScale(match->getScaleX(), match->getScaleY());
            match->setVisible(false);
            match->setUserRef(copy);
            moveInOutPemmyHandle(false, 0, nullptr);
            setIsTips(true);
            setTipStep(kTipsMatch);
            // One second short of the 3 s limit, so the striking hint comes after 1 s without
            // contact with the strip.
            m_idleTime = 2.0f;
        }
        takeMatchTo(dynamic_cast<XKSprite*>(match->getUserRef()), touch);
        // Interval 0 runs makeFire() each frame while the finger is down, so time on the strip
        // counts even when no move event arrives.
        schedule([this](float dt) { makeFire(dt); }, 0, "makeFireSchedle");
        break;
    }
    case kMatchOut:
        setIsTips(true);
        setTipStep(kTipsMatch);
        m_idleTime = 2.0f;
        takeMatchTo(match, touch);
        schedule([this](float dt) { makeFire(dt); }, 0, "makeFireSchedle");
        break;
    case kMatchBurningInHand: {
        auto* copy = dynamic_cast<XKSprite*>(match->getUserRef());
        // The burning copy was prepared hidden by makeFireFinished(). A visible match means it has
        // not been taken yet, so the two change places here.
        if (copy && match->isVisible()) {
            match->setVisible(false);
            copy->setVisible(true);
            schedule([this](float dt) { checkIsInFireplace(dt); }, 0, "checkIsInFireplaceSchedule");
            moveInOutPemmyHandle(false, 0, nullptr);
        }
        if (copy) takeMatchTo(copy, touch);
        stopHandleTips();
        break;
    }
    case kMatchBurningOut:
        schedule([this](float dt) { checkIsInFireplace(dt); }, 0, "checkIsInFireplaceSchedule");
        takeMatchTo(match, touch);
        stopHandleTips();
        break;
    default:
        break;
    }
}

eng::Rect P0021::playArea() const {
    // An origin of (50, 0) and a window of 1136 by 640 give x from 50 to 1086 and y from 0 to 480,
    // leaving out a band of 160 at the top.
    return eng::Rect(m_visibleOrigin.x, m_visibleOrigin.y, m_winSize.width - 2 * m_visibleOrigin.x,
                     m_winSize.height - 160);
}

void P0021::carryTo(XKSprite* carried, eng::Touch* touch) {
    // Outside the area the match stays where it was; it is not pushed along the edge. A missing
    // copy is tolerated as well.
    if (!carried || !playArea().containsPoint(touch->getLocation())) return;
    carried->setPosition(getPointInNode(m_sceneJson, touch->getLocation() + kMatchFingerOffset));
}

void P0021::disposeFireMatchMove1(XKSprite* match, eng::Touch* touch) {
    carryTo(m_useMatch == kMatchInHand ? dynamic_cast<XKSprite*>(match->getUserRef()) : match, touch);
}

void P0021::disposeFireMatchMove2(XKSprite* match, eng::Touch* touch) {
    carryTo(m_useMatch == kMatchBurningInHand ? dynamic_cast<XKSprite*>(match->getUserRef()) : match, touch);
}

// The first release turns the copy into a loose match: the layout's match forgets it and the phase
// moves on, so the next touch lands on the copy itself.
void P0021::disposeFireMatchEnd1(XKSprite* match) {
    if (m_useMatch == kMatchInHand) {
        if (auto* copy = dynamic_cast<XKSprite*>(match->getUserRef())) {
            copy->setScale(match->getSavedScaleX(), match->getSavedScaleY());
            match->setUserRef(nullptr);
            setUseMach(kMatchOut);
        }
    }
    // Overrides the setIsTips(true) made at the start of onTouchEnded(): a match lying unlit gives
    // no hint until it is touched again.
    setIsTips(false);
    stopHandleTips();
}

void P0021::disposeFireMatchEnd2(XKSprite* match) {
    if (m_useMatch == kMatchBurningInHand) {
        if (auto* copy = dynamic_cast<XKSprite*>(match->getUserRef()))
            copy->setScale(match->getSavedScaleX(), match->getSavedScaleY());
        // A hidden match shows that the burning copy was really taken out. If the match is still
        // visible, the phase stays and the next touch can try again.
        if (!match->isVisible()) setUseMach(kMatchBurningOut);
        match->restoreSavedScale(0);
    } else if (m_useMatch == kMatchBurningOut) {
        match->restoreSavedScale(0);
    }
}

// ---- 2. striking -------------------------------------------------------------------------------------------------

void P0021::resetStroke() {
    // Zero doubles as the mark for "no stroke running"; makeFire() takes a new start point when it
    // sees it.
    m_rubTime = 0;
    m_strokeStart = m_strokeLast = eng::Vec2();
}

// Runs each frame of a touch and measures one unbroken contact of the match head with a strip.
// Time counts from the first contact, including frames in which the head rests.
void P0021::makeFire(float dt) {
    XKSprite* copy = getNewMatch();
    if (!copy) return;
    eng::Node* head = copy->getChildByName("particle");
    const eng::Vec2 h = getNodePointInWorld(head);
    eng::Node* strip = nullptr;
    for (eng::Node* child : m_sceneJson->getSubLayer("MatchBoxContact")->getChildren()) {
        // Bounding boxes are in the parent's space, so the head's world point is converted to that
        // space first.
        if (child->getBoundingBox().containsPoint(child->getParent()->convertToNodeSpace(h))) {
            strip = child;
            break;
        }
    }
    auto* smoke = dynamic_cast<eng::ParticleSystem*>(copy->getChildByName(kParticleName));
    if (!strip) {
        // Leaving the strip throws the stroke away, so two short rubs never add up to one long
        // one.
        resetStroke();
        m_smokeReady = true;
        if (smoke) smoke->stopSystem();
        setIsTips(true);
        return;
    }
    if (m_rubTime == 0) m_strokeStart = m_strokeLast = h;
    setIsTips(false);
    stopHandleTips();
    m_rubTime += dt;
    // Smoke and sound need movement. A head resting on the strip gains rub time but gives neither.
    if (h != m_strokeLast) {
        m_strokeLast = h;
        if (m_smokeReady) {
            Common::sound.play("P002:sfx_02");
            m_smokeReady = false;
            if (smoke) {
                // The same emitter is restarted for later puffs, so a match carries one at most.
                smoke->resetSystem();
            } else if (ParticleSystemQuadEx* made = ParticleSystemQuadEx::create(kSmoke)) {
                made->setName(kParticleName);
                made->setPosition(head->getPosition());
                copy->addChild(made);
            }
            // Allows one puff per 0.15 s of rubbing; the key check keeps a running timer from
            // being started twice.
            if (!isScheduled("playSmokeSchedule"))
                scheduleOnce([this](float) { m_smokeReady = true; }, kSmokeInterval, "playSmokeSchedule");
        }
    }
    // The first frame the head has gone far enough from the stroke's start decides the stroke.
    if (m_strokeStart.distance(m_strokeLast) <= m_tuning.minScrollDistance || m_rubTime <= 0) return;
    // Distance is straight from the start, so rubbing to and fro gains nothing. Suppose the limits
    // were minRive 0.1, minMake 0.3 and max 1.0: at 1.2 s the stroke is too slow and starts over,
    // at 0.5 s it lights, and at 0.2 s chance decides. At 0.05 s nothing is decided, and later
    // frames test the same stroke again with more time.
    if (m_rubTime > m_tuning.maxMakeFireTime) {
        resetStroke();
    } else if (m_rubTime > m_tuning.minMakeFireTime) {
        makeFireFinished(copy, head);
    } else if (m_rubTime > m_tuning.minRiveMatchTime) {
        if (XKUtils::randomInt(2) == 1)
            makeFireFinished(copy, head);
        else
            makeFireFail(copy);
    }
}

// ---- 3. breaking and lighting ---------------------------------------------------------------------------------------

void P0021::releaseMatch(XKSprite* copy) {
    // Cancelled while both the node and its touch are still known, so the finger cannot go on
    // dragging a match that now moves by itself.
    if (m_touchedMatch && m_matchTouch) m_touchedMatch->cancelThisTouch(m_matchTouch.get());
    // With a loose match both entries are the same node; handling it twice changes nothing.
    for (XKSprite* node : {m_touchedMatch.get(), copy}) {
        if (!node) continue;
        node->setEnabled(false, true);
        node->setUserRef(nullptr);
    }
}

void P0021::makeFireFail(XKSprite* copy) {
    // Keeps the copy alive to the end of this function, whatever the released references held.
    eng::RefPtr<XKSprite> keep(copy);
    setIsTips(false);
    setTipStep(kTipsNone);
    releaseMatch(copy);
    // With a loose match the touched node was the copy, so the layout's match is cleared
    // separately. With no reference left, the next touch makes a new copy.
    subSprite("match")->setUserRef(nullptr);
    setUseMach(kMatchInHand);
    // Renamed at once, because the broken match stays in the tree for 0.4 s and getNewMatch() must
    // not return it.
    copy->setName("brokenMatch");
    copy->loadSpriteTexture("game/p002_hall/p002_hall_02/matchbreak.png", false, true);
    copy->runAction(
        eng::Sequence::create(eng::Delay::create(0.2f), eng::FadeOut::create(0.2f), eng::RemoveSelf::create()));
    moveInOutPemmyHandle(true, 0.5f, [this] { subSprite("match")->setEnabled(true, true); });
    unschedule("makeFireSchedle");
    resetStroke();
}

void P0021::addFlame(eng::Node* match, eng::Node* head) {
    ParticleSystemQuadEx* flame = ParticleSystemQuadEx::create(kFlame);
    if (!flame) return;
    flame->setName(kParticleName);
    // Relative particles move along with the match, so the flame stays on the head while it is
    // carried. The head is a child of the match, so its position can be used as it is.
    flame->setPositionType(eng::ParticleSystem::PositionType::RELATIVE);
    flame->setRotation(kFlameRotation);
    flame->setPosition(head->getPosition());
    match->addChild(flame);
}

void P0021::playBurningMatch() {
    m_catchFireEffect = Common::sound.play("P002:sfx_03");
    // A negative id means nothing is playing, so there is no end to wait for and the second sound
    // is left out.
    if (m_catchFireEffect < 0) return;
    eng::audio::AudioEngine::setFinishCallback(m_catchFireEffect, [this](int, const std::string&) {
        // Forgotten first, so that leaving the scene does not touch the callback of a sound that
        // has ended.
        m_catchFireEffect = -1;
        Common::sound.play("P002:sfx_22");
    });
}

// The struck copy waits 2 s and glides out below, and after 3 s the hand brings the layout's match
// back, now burning. A second, hidden copy is then made ready for the child to carry.
void P0021::makeFireFinished(XKSprite* copy, eng::Node* head) {
    playBurningMatch();
    releaseMatch(copy);
    setUseMach(kMatchBurningInHand);

    // Must go before the flame is added, since both use the same name.
    if (eng::Node* smoke = copy->getChildByName(kParticleName)) smoke->removeFromParent();
    addFlame(copy, head);
    // Frees the name "newMatch" for the burning copy made below; the struck one is still on screen
    // then.
    copy->setName("struckMatch");
    InteractiveAnimation::move(copy, ZPAniTypeMoveSlowGlide, eng::Vec2(copy->getPositionX(), -200), 2.0f, 0,
                               eng::Vec2(), 1, nullptr, [this, copy] {
                                   // The room becomes clear again as the struck match leaves, so
                                   // the fireplace can be seen for the next step.
                                   if (m_blur) m_blur->runAction(eng::FadeOut::create(0.5f));
                                   copy->removeFromParent();
                               });
    InteractiveAnimation::hide(subSprite("matchBox"), ZPAniTypeHideFadeOut, 0, 1.0f, eng::Vec2(-9999, -9999), true,
                               nullptr, nullptr);
    XKSprite* match = subSprite("match");
    addFlame(match, match->getChildByName("particle"));
    // The match stays disabled until the hand has arrived, and the copy it will be swapped for is
    // built in the same callback.
    moveInOutPemmyHandle(true, 3.0f, [this, match] {
        match->setEnabled(true, true);
        auto* burning = dynamic_cast<XKSprite*>(match->clone(true, true));
        if (!burning) return;
        burning->setName("newMatch");
        burning->setPosition(m_sceneJson->convertToNodeSpace(getNodePointInWorld(match)));
        burning->setVisible(false);
        burning->saveCurrentProperties();
        m_sceneJson->addChild(burning, kZRaised);
        burning->setScale(match->getScaleX(), match->getScaleY());
        // A flame cloned from the match is dropped and a new one made, so the copy carries exactly
        // one, set up by addFlame().
        if (eng::Node* cloned = burning->getChildByName(kParticleName)) cloned->removeFromParent();
        addFlame(burning, burning->getChildByName("particle"));
        match->setUserRef(burning);
        setIsTips(true);
        setTipStep(kTipsFiring);
    });
    unschedule("makeFireSchedle");
}

// ---- 4. the fire --------------------------------------------------------------------------------------------------

void P0021::checkIsInFireplace(float) {
    XKSprite* copy = nullptr;
    if (m_useMatch == kMatchBurningInHand && m_touchedMatch)
        copy = dynamic_cast<XKSprite*>(m_touchedMatch->getUserRef());
    else if (m_useMatch == kMatchBurningOut)
        copy = m_touchedMatch.get();
    if (!copy) return;
    const eng::Vec2 head = getNodePointInWorld(copy->getChildByName("particle"));
    XKLayer* fireplace = m_sceneJson->getSubLayer("fireplaceBox");
    if (!fireplace->getContentRectInWorld().containsPoint(head)) return;
    startFire(copy);
}

void P0021::startFire(XKSprite* copy) {
    eng::RefPtr<XKSprite> keep(copy);
    releaseMatch(copy);
    copy->setLocalZOrder(kZRaised);
    XKLayer* fireplace = m_sceneJson->getSubLayer("fireplaceBox");
    // The goal is 50 to the right of the fireplace's point and 50 below it, converted to the
    // copy's parent because MoveTo works in that space.
    const eng::Vec2 inFire = copy->getParent()->convertToNodeSpace(getNodePointInWorld(fireplace) + eng::Vec2(50, -50));
    // The match moves in for 0.3 s, rests for 1 s and drops 500 in 0.3 s, so the tone sounds and
    // the burning loop stops after 1.6 s.
    copy->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, inFire), eng::Delay::create(1.0f),
                                          eng::Ease::inOut(eng::MoveBy::create(0.3f, eng::Vec2(0, -500)), 2),
                                          eng::CallFunction::create([] {
                                              Common::sound.play("Pemmy:tone");
                                              hall::stopKeyedSounds({"P002:sfx_22"});
                                          })));
    XKLayer* glow = m_sceneJson->getSubLayer("bgs");
    // Faded out with no duration first, so that the glow can rise from dark together with the fire
    // 0.2 s later.
    glow->runActionFadeOut(0, 0, false);
    scheduleOnce(
        [this, fireplace, glow](float) {
            // If the skeleton cannot be created, the glow, the sound and the ending still go on
            // without it.
            if (XKSkeletonAnimation* fire = XKSkeletonAnimation::createWithFile("game/skeleton/P002/log/fire", 1)) {
                fire->setScale(0);
                fire->setPosition(m_sceneJson->convertToNodeSpace(getNodePointInWorld(fireplace)));
                m_sceneJson->addChild(fire, kZPlaced);
                fire->setName("fire");
                fire->runAction(eng::ScaleTo::create(0.8f, 1.0f));
                fire->playAnimation("animation", true, 0);
            }
            glow->setVisible(true);
            glow->runActionFadeIn(1.0f, 0);
            Common::sound.play("P002:sfx_04");
        },
        0.2f, "fireplaceSchedule");
    // Starts the ending's clock at once, so its 3.5 s already include the match's drop and the
    // growing fire.
    changeDispose(3);
    unschedule("checkIsInFireplaceSchedule");
}

// ---- 5. hints ----------------------------------------------------------------------------------------------------

void P0021::tipsMatch() {
    const auto& strips = m_sceneJson->getSubLayer("MatchBoxContact")->getChildren();
    if (strips.empty()) return;
    eng::Node* strip = strips.front();
    const float w = strip->getContentSize().width;
    const eng::Vec2 p = getNodePointInWorld(strip);
    playHandleTipsAni(eng::Vec2(p.x + w / 2, p.y), eng::Vec2(p.x + 115, p.y + 300), false, 0);
}

void P0021::tipsFiring() {
    // While the burning match is still in the hand its copy is hidden, so the hint starts at the
    // layout's match. After that it starts at the loose copy, wherever it was left.
    XKSprite* match = m_useMatch == kMatchBurningInHand ? subSprite("match") : getNewMatch();
    if (!match) return;
    const eng::Vec2 at = match->getPositionWorld();
    playHandleTipsAni(eng::Vec2(at.x - 50, at.y + 50), getNodePointInWorld(m_sceneJson->getSubLayer("fireplaceBox")),
                      false, 0);
}
