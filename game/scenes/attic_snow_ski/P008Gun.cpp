// The snowball yard's screen work: the snow splashes the characters' balls leave (wiped by the
// child's finger, fading by themselves after 5 s) and the water gun a gift box gives.
#include "game/scenes/attic_snow_ski/P008.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scenes/attic_snow_ski/MYOBB.h"
#include "game/scenes/attic_snow_ski/MfCanvus.h"
#include "game/scenes/attic_snow_ski/PalyerBall.h"
#include "game/shell/Common.h"

#include <cmath>

namespace {

constexpr const char* kSplashFile = "game/p008_snowfight/splash.png";
constexpr const char* kEraserFile = "game/p008_snowfight/erasure.png";
constexpr const char* kSprayFiles[] = {"particles/water01.plist", "particles/water02.plist"};
constexpr float kSplashLife = 5.0f;
constexpr float kSplashRubDelay = 1.0f;
constexpr float kGunRise = 0.5f;
constexpr float kGunTopY = -65.0f;
constexpr float kGunDrop = 400.0f;
constexpr float kSprayAboveGun = 170.0f;
constexpr float kSpraySpeed = 550.0f;
constexpr float kGunNearDistance = 110.0f;
constexpr float kGunMaxTurn = 60.0f, kGunMinTurn = -48.0f;
constexpr int kGunSeconds = 3; // the gun goes once more whole seconds than this have passed
constexpr int kSprayLiveMin = 100;
constexpr int kSoakContact = 160;
// gunCrashNpc() adds 2 to the contact per call in a full stream, so a hit needs 10 calls (20 > 19)
// and a soaking 81 (162 > 160).
constexpr int kSprayCountContact = 19;
constexpr float kRadToDeg = 57.29578f;

} // namespace

// ---- splashes -------------------------------------------------------------------------------------

void P008::createEserrerSplash(const eng::Vec2& position) {
    // Adds one wipeable splash with its own clock. While the gun is out, it is sent away again at
    // once; otherwise the first splash on a clean screen may bring up the wiping hint.
    XKSprite* picture = XKSprite::create(kSplashFile);
    XKSprite* brush = XKSprite::create(kEraserFile);
    if (!picture || !brush) return;
    // The brush clears what it is drawn over.
    brush->setBlendFunc(eng::BlendFunc{eng::blend::kZero, eng::blend::kOneMinusSrcAlpha});
    MfCanvus* canvas = MfCanvus::create(m_sceneJson, picture, brush);
    if (!canvas) return;
    MfPaintControler timer;
    timer.running = true;
    timer.start = XKUtils::millisecond();
    timer.lifeTime = kSplashLife;
    timer.gone = false;
    timer.rubDelay = kSplashRubDelay;
    timer.rubAllowed = false;
    canvas->setShowControler(timer);
    // The z goes down by one each time, so a newer splash lies under the older ones.
    m_sceneJson->addChild(canvas, s_splashZ);
    --s_splashZ;
    splashes.push_back({canvas, true});
    canvas->setPosOffset(static_cast<float>(splashes.size() - 1));
    canvas->setPosition(position);
    if (gunMode) {
        clearGunSplash();
        return;
    }
    // The hint is for a lone splash and for a child who has not wiped yet: touchSceneMove() sets
    // this tag at the first wipe, which retires the hint.
    if (splashes.size() != 1 || !wipeDevice || !handArrow || handArrow->getTag() == kHandWipedTag) return;
    XKBase* finger = fingerArrow.get();
    if (finger && finger->isEnabled()) return; // the first throw has not been made yet
    // Opacity 0 means the hand is not showing, so a running hint is not started twice.
    if (handArrow->getOpacity() == 0)
        playLeftRightTipsAni(handArrow.get(), position + eng::Vec2(-100, 100), position + eng::Vec2(100, 100), true, 0,
                             0);
    Common::sound.play("P008:pemmy_intro02");
}

// Hides the splashes after 0.2 s but leaves the list as it is; clearXue() drops the entries whose
// timer says they are gone.
void P008::clearGunSplash() {
    for (Splash& splash : splashes) {
        MfCanvus* canvas = splash.canvas.get();
        canvas->runAction(eng::Sequence::create({
            eng::Delay::create(0.2f),
            eng::CallFunction::create([canvas] {
                canvas->getMfPaintControler()->start = XKUtils::millisecond() - 100;
                canvas->setVisible(false);
            }),
        }));
    }
}

// Updates every splash's clock before reading its gone flag, then closes the gaps in place so the
// remaining ones keep their order. With none left, the wiping hint stops too.
void P008::clearXue() {
    for (Splash& splash : splashes)
        splash.canvas->updateTime();
    size_t kept = 0;
    for (size_t i = 0; i < splashes.size(); ++i)
        if (!splashes[i].canvas->getMfPaintControler()->gone) splashes[kept++] = splashes[i];
    splashes.resize(kept);
    if (splashes.empty()) stopTipsAni(handArrow.get());
}

void P008::touchSceneMove(eng::Touch* touch, eng::Event*) {
    if (!touch || !m_sceneJson || !m_sceneJson->isEnabled()) return;
    const eng::Vec2 previous = touch->getPreviousLocation();
    const eng::Vec2 current = touch->getLocation();
    // The contact is worked out anew for each move, so a stroke that begins beside a splash still
    // wipes it on reaching it, and overlapping splashes are wiped together.
    for (Splash& splash : splashes) {
        splash.touched = splash.canvas->setTouchBeginPos(previous);
        if (splash.touched && handArrow && handArrow->getTag() != kHandWipedTag) {
            stopTipsAni(handArrow.get());
            handArrow->setTag(kHandWipedTag);
            Common::sound.stop("P008:pemmy_intro02");
        }
    }
    for (Splash& splash : splashes)
        if (splash.touched) splash.canvas->touchMovePos(current, previous);
}

void P008::touchSceneEnd(eng::Touch*, eng::Event*) {
    for (Splash& splash : splashes)
        splash.touched = false;
}

// ---- the water gun ------------------------------------------------------------------------------------

void P008::initAimmer() {
    aimMark = m_sceneJson->getSubSprite("aimmer_1");
    if (aimMark) aimMark->setOpacity(0);
}

// The mark blinks three times, 0.4 s each, and ends visible at full size. It returns to its saved
// place first because the last gun may have dragged it away.
void P008::aimmerShow() {
    if (!aimMark) return;
    aimMark->setPosition(aimMark->getSavedPosition());
    aimMark->runAction(
        eng::Repeat::create(eng::Sequence::create({
                                eng::Spawn::create({eng::ScaleTo::create(0.2f, 0.7f), eng::FadeOut::create(0.2f)}),
                                eng::Spawn::create({eng::ScaleTo::create(0.2f, 1.0f), eng::FadeIn::create(0.2f)}),
                            }),
                            3));
}

void P008::restartSprays() {
    for (auto& spray : sprays)
        if (spray) spray->resetSystem();
}

void P008::stopSprays() {
    for (auto& spray : sprays)
        if (spray) spray->stopSystem();
}

// Brings the gun up from below in 0.5 s. gunActive is set at once and holds off the next gift box,
// while gunMode waits for the end of the rise, so aiming and cooling do nothing until then.
void P008::gunUp() {
    XKSprite* gun = m_sceneJson->getSubSprite("gun");
    if (!gun) return;
    gunMode = false;
    gun->setRotation(0);
    // coolGunTime() faded the gun out, so a second one needs its opacity back.
    gun->setOpacity(255);
    for (auto& spray : sprays) {
        if (spray) spray->removeFromParent();
        spray = nullptr;
    }
    const eng::Vec2 saved = gun->getSavedPosition();
    gun->setPosition(saved - eng::Vec2(0, kGunDrop));
    for (int i = 0; i < 2; ++i) {
        sprays[i] = ParticleSystemQuadEx::create(kSprayFiles[i]);
        if (sprays[i]) m_sceneJson->addChild(sprays[i].get(), gun->getLocalZOrder() + 1000);
    }
    Common::sound.play("P008:pemmy_jet");
    // The new sprays stay off until the first aiming move calls restartSprays().
    stopSprays();
    gunActive = true;
    ++gunsGiven;
    gun->stopAllActions();
    gun->runAction(eng::Sequence::create({
        eng::MoveTo::create(kGunRise, eng::Vec2(saved.x, kGunTopY)),
        eng::CallFunction::create([this, gun] {
            gunMode = true;
            for (auto& spray : sprays)
                if (spray) spray->setPosition(gun->getPosition() + eng::Vec2(0, kSprayAboveGun));
            clearGunSplash();
            // Clears what the last throw had hit, the gift included, so those tests are open
            // again.
            results.fill(false);
            aimmerShow();
            if (ball) {
                ball->setStopStatus();
                ball->setIsBallStop(true);
            }
            m_sceneJson->noClickMoveEffect();
            m_sceneJson->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onAimmerTouchAbe(n, e); });
            m_sceneJson->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onAimmerWillMoveTo(n, e); });
            m_sceneJson->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onAimmerTouchEnded(n, e); });
        }),
    }));
}

bool P008::onAimmerTouchAbe(eng::Node*, XKTouchEvent*) {
    // The water starts with the first move, not with the touch itself.
    aimFirstMove = true;
    return true;
}

bool P008::onAimmerWillMoveTo(eng::Node*, XKTouchEvent* event) {
    // The handlers stay on the layout after the gun has gone; this check makes them do nothing.
    if (!gunMode || !event || !event->touch || !aimMark) return false;
    XKSprite* gun = m_sceneJson->getSubSprite("gun");
    if (!gun) return false;
    // The mark follows the finger's movement, not its position, so the child can drag from
    // anywhere.
    aimMark->setPosition(aimMark->getPosition() + event->touch->getLocation() - event->touch->getPreviousLocation());
    if (aimFirstMove) {
        restartSprays();
        aimFirstMove = false;
    }
    const float distance = aimMark->getPosition().distance(eng::Vec2(gun->getPositionX(), PalyerBall::kRestY));
    // Distance widens the variation in particle life: up to 110 the factor is 1, at 220 it is 2
    // and the variation 0.4.
    const float spread = distance < kGunNearDistance ? 1.0f : distance / kGunNearDistance;
    for (auto& spray : sprays) {
        if (!spray) continue;
        spray->setSpeed(kSpraySpeed);
        spray->setLifeVar(0.2f * spread);
    }
    const eng::Vec2 to = (aimMark->getPosition() - gun->getPosition()).normalized();
    const float a = std::atan2(to.y, to.x) * kRadToDeg;
    // Straight up is 90 degrees, which leaves the gun at its saved rotation. With a saved rotation
    // of 0, aiming at 45 gives 45 and aiming at 135 gives -45. Beyond 60 or -48 the gun and the
    // sprays keep their last angle, though the mark has already moved.
    const float r = gun->getSavedRotation() - a + 90.0f;
    if (r > kGunMaxTurn || r < kGunMinTurn) return false;
    gun->setRotation(r);
    eng::Node* nozzle = m_sceneJson->getSubNode("waterParticalPos");
    for (auto& spray : sprays) {
        if (!spray) continue;
        spray->setAngle(a);
        // The nozzle is read after the turn and converted through world space, because its parent
        // may use other coordinates than the layout that holds the sprays.
        if (nozzle)
            spray->setPosition(
                m_sceneJson->convertToNodeSpace(nozzle->getParent()->convertToWorldSpace(nozzle->getPosition())));
    }
    // Each accepted turn starts the contact count over, so a hit needs the aim to rest on a
    // character for a while.
    for (npcHitStatus& record : wave)
        record.sprayContact = 0;
    return false; // the layout never moves
}

void P008::onAimmerTouchEnded(eng::Node*, XKTouchEvent*) {
    if (gunMode) stopSprays();
}

void P008::beginCountGunCoolTime() {
    gunStart = XKUtils::millisecond();
    gunCounting = true;
}

// Does nothing until beginCountGunCoolTime() has started the clock. Whole seconds are compared, so
// the gun goes at 4000 ms, not at 3000. The gun fades for 0.2 s, then the mark for 0.2 s, and only
// then does the ball come back.
void P008::coolGunTime() {
    if (!gunMode || !gunCounting) return;
    if ((XKUtils::millisecond() - gunStart) / 1000 <= kGunSeconds) return;
    gunCounting = false;
    gunMode = false;
    gunActive = false;
    for (auto& spray : sprays) {
        if (!spray) continue;
        // The reset starts a spray running again, so the stop has to come last.
        spray->resetSystem();
        spray->stopSystem();
    }
    XKSprite* gun = m_sceneJson->getSubSprite("gun");
    XKSprite* mark = aimMark.get();
    if (gun)
        gun->runAction(eng::Sequence::create({
            eng::FadeOut::create(0.2f),
            eng::CallFunction::create([this, mark] {
                if (mark)
                    mark->runAction(eng::Sequence::create(
                        {eng::FadeOut::create(0.2f), eng::CallFunction::create([this] { ballComeBackPlain(); })}));
                else
                    ballComeBackPlain();
            }),
        }));
    for (size_t i = 0; i < wave.size(); ++i)
        if (wave[i].sprayHits > 1) setNpcAmnComplete(static_cast<int>(i));
}

// Tests the touch area against each character that is ready, has thrown or is being hit. Leaving
// the stream, or a stream of 100 particles or fewer, ends a character's spray reaction. At most
// one character takes a spray hit per call.
void P008::gunCrashNpc() {
    XKLayer* touchArea = m_sceneJson->getSubLayer("gunTouch");
    if (!touchArea || !sprays[0]) return;
    const int live = sprays[0]->getParticleCount();
    eng::RefPtr<MYOBB> gunBox = MYOBB::getMYOBB(touchArea);
    int candidate = -1;
    for (size_t i = 0; i < wave.size(); ++i) {
        npcHitStatus& r = wave[i];
        if (r.state < kNpcReady || r.state > kNpcHit || !r.character) continue;
        eng::Node* body = r.character->getChildByTag(kBodyTag);
        if (!body) continue;
        eng::RefPtr<MYOBB> bodyBox = MYOBB::getMYOBB(body);
        if (!gunBox->isCollidWithMYOBB(bodyBox.get())) {
            if (r.sprayed) setNpcAmnComplete(static_cast<int>(i));
            continue;
        }
        ++r.sprayContact;
        if (live <= kSprayLiveMin) {
            setNpcAmnComplete(static_cast<int>(i));
            continue;
        }
        Common::sound.play("P008:sfx_07");
        ++r.sprayContact;
        if (r.sprayContact > kSoakContact) {
            r.soaked = true;
            // The contact count and the spray hits go back to zero, but soaked stays set and keeps
            // later hits from changing the animation.
            setNpcAmnComplete(static_cast<int>(i));
        } else if (r.sprayContact > kSprayCountContact && (!r.sprayed || r.sprayHits != 0) && candidate < 0) {
            candidate = static_cast<int>(i);
        }
    }
    if (live < kSprayLiveMin || candidate < 0) return;
    // The hit goes to the first record at the candidate's spot. Its first spray hit scores, the
    // second switches to the looping aniHit2, and later ones are only counted.
    for (size_t i = 0; i < wave.size(); ++i) {
        if (wave[i].spot != wave[candidate].spot) continue;
        npcHitStatus& r = wave[i];
        const int before = r.sprayHits;
        r.sprayed = true;
        ++r.sprayHits;
        if (!r.soaked) {
            if (before == 0)
                setNpcHitStatus(static_cast<int>(i));
            else if (before == 1)
                r.character->playAnimation("aniHit2", true);
        }
        break;
    }
}

// Scores the first spray hit on a character. Its actions are stopped so that it stays where it was
// caught, and counted marks the point as given.
void P008::setNpcHitStatus(int record) {
    npcHitStatus& r = wave[record];
    ++hits;
    setPeopleNum();
    XKSkeletonAnimation* npc = r.character.get();
    npc->stopAllActions();
    npc->stopAllAnimation();
    r.state = kNpcHit;
    hitSound(npc);
    npc->playAnimation("aniHit1", false);
    addWord(npc);
    r.counted = true;
}

// Ends a spray reaction with aniHit3. It can be called repeatedly: the spray hits are zeroed
// first, so a second call returns early. Characters on their way back, or back already, keep their
// animation.
void P008::setNpcAmnComplete(int record) {
    npcHitStatus& r = wave[record];
    r.sprayContact = 0;
    if (r.sprayHits == 0) return;
    r.sprayHits = 0;
    if (r.state == kNpcGoingBack || r.back || !r.character) return;
    XKSkeletonAnimation* npc = r.character.get();
    npc->playAnimation("aniHit3", false);
    npc->completeListener = [this, record, npc](int track, int) {
        if (track != 0 || npc->getAnimationName(0) != "aniHit3") return;
        // The wave may have changed while the animation played, so the index must still lead to
        // the same character before its record is touched.
        if (record >= static_cast<int>(wave.size()) || wave[record].character != npc) return;
        // This state is outside the range gunCrashNpc() tests, so the water no longer affects the
        // character.
        wave[record].state = kNpcHitOver;
        wave[record].restartTimer = false;
        wave[record].goingBack = false;
    };
}
