// The snowball yard's gift boxes: when one comes, where it lands and which character it keeps
// hidden, how it is opened (a tap or the snowball), what it gives, and when it goes.
#include "game/scenes/attic_snow_ski/P008.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/P004Filter.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/PalyerBall.h"
#include "game/shell/Common.h"

namespace {

constexpr const char* kBoxFile = "game/skeleton/p008/liwuhe";
constexpr float kBoxScale = 0.8f;
constexpr float kDropTime = 0.2f;
constexpr float kSmogSoundDelay = 0.3f;
constexpr float kBallHideBelowY = 500.0f;
constexpr int kBoxSeconds = 5; // a box goes once more whole seconds than this have passed
// These are hit counts measured from hitMark. The lower bound is exclusive and the upper one
// inclusive: with hitMark 0 the first box can come from 5 to 10 hits.
constexpr int kFirstBoxFrom = 4, kFirstBoxUntil = 10, kSecondBoxAt = 10, kAfterGunAt = 13;

// The bag is built anew on each call, so one draw does not rule out the same number in the next.
int drawOneOrTwo() {
    PemmyUnits::P004Filter bag;
    bag.filterList = {{1, false}, {2, false}};
    return bag.getFilerRandomData();
}

} // namespace

// ---- when a box comes -----------------------------------------------------------------------------

void P008::updateGitfShow() {
    const int h = hits, m = hitMark;
    if (gunsGiven == 0) {
        if (m + kFirstBoxFrom < h && giftsShown == 0) {
            if (m + kFirstBoxUntil < h) return;
            updateGitfAndNpcMutex(0);
            gitfShowCallBack();
        }
        if (h >= m + kSecondBoxAt && giftsShown == 1) {
            updateGitfAndNpcMutex(0);
            gitfShowCallBack();
        }
    } else if (gunsGiven == 1) {
        // The equality leaves this box a single hit count to start at: with hitMark 0 that is 13
        // hits, and the gun must have been put away by then.
        if (giftsShown == 1 && !gunActive && h == m + kAfterGunAt) {
            updateGitfAndNpcMutex(0);
            gitfShowCallBack();
        }
    }
}

// A spot is busy while its character is held back or coming out; records in other states leave it
// free. gitfShowCallBack() decides on these two flags, so they are refreshed right before it.
void P008::updateGitfAndNpcMutex(float) {
    auto busy = [this](int spot) {
        for (const npcHitStatus& r : wave)
            if (r.character && static_cast<int>(r.character->getUserTag()) == spot &&
                (r.state == kNpcHeldBack || r.state == kNpcComingOut))
                return true;
        return false;
    };
    spot2Free = !busy(2);
    spot3Free = !busy(3);
}

// A box starts only while exactly one of spots 2 and 3 is busy, because it takes that character's
// place: box place 1 goes with spot 2, place 2 with spot 3. Example: spot 2 busy, spot 3 free and
// a draw of 2 gives place 1; a draw of 1 gives nothing, and the next call draws again. With both
// spots free the box is only noted as pending.
void P008::gitfShowCallBack() {
    if (spot2Free && spot3Free) {
        if (!giftPending) giftPendingCount = 0;
        giftPending = true;
        return;
    }
    if (!giftShown) giftSpot = drawOneOrTwo();
    int chosen = 0;
    if (giftSpot == 2 && spot3Free && !spot2Free) chosen = 1;
    if (giftSpot == 1 && spot2Free && !spot3Free) chosen = 2;
    if (chosen == 0) return;
    giftPending = false;
    giftSpot = chosen;
    giftPendingCount = 0;
    if (giftShown) return; // the box stays where it landed
    // This must be set before updateNpcAndGitfMutex(), which returns at once while it is false.
    giftShown = true;
    ++giftsShown;
    updateNpcAndGitfMutex(0);
    turnToCreateGitf();
}

// Holds back the character whose place the box takes: giftSpot 1 stops the one with user tag 2.
// Setting back as well makes setNpcAmnComplete() leave its animation alone.
void P008::updateNpcAndGitfMutex(float) {
    if (!giftShown) return;
    for (npcHitStatus& r : wave) {
        if ((r.state != kNpcWaiting && r.state != kNpcComingOut) || !r.character) continue;
        if (static_cast<int>(r.character->getUserTag()) != giftSpot + 1) continue;
        r.state = kNpcHeldBack;
        r.back = true;
        r.character->stopAllAnimation();
    }
}

// ---- a new box ----------------------------------------------------------------------------------------

void P008::turnToCreateGitf() {
    DynamicDeleteGiftBoxRule();
    const bool big = drawOneOrTwo() == 1;
    XKSkeletonAnimation* box = XKSkeletonAnimation::createWithFile(kBoxFile, 1.0f);
    if (!box) return;
    box->setSkin(big ? "b" : "a");
    // The user tag carries the kind of gift until getGift() reads it back; both ids are exact as
    // floats.
    box->setUserTag(static_cast<float>(big ? kGiftBigBall : kGiftWaterGun));
    box->setScale(kBoxScale);
    box->setSavedScaleX(1.0f);
    eng::Node* spot = m_sceneJson->getSubNode(XKUtils::stringAddInt("pos", giftSpot, 1));
    const eng::Vec2 landing = spot ? spot->getPosition() : eng::Vec2(m_winSize.width / 2, m_winSize.height / 2);
    box->setPosition(eng::Vec2(landing.x, m_winSize.height + 100));
    // The box starts 100 above the screen, and DynamicCreatePowup() drops it to this saved
    // position.
    box->setSavedPosition(landing);
    eng::Node* cover = m_sceneJson->getSubNode("block1");
    m_sceneJson->addChild(box, (cover ? cover->getLocalZOrder() : 0) - 3);
    box->playAnimation("aniIdle", true, 0);
    box->setTag(giftSpot >= 3 ? 2 : 1);
    giftBox = box;
    giftOpening = false;
    DynamicCreatePowup();
}

// Nothing can open or expire the box until it has landed: the callback starts its clock, sets
// giftPresent for the snowball test and installs the touch handlers. The raw pointer is good there
// because the action runs on the box itself.
void P008::DynamicCreatePowup() {
    XKSkeletonAnimation* box = giftBox.get();
    box->runAction(eng::Sequence::create({
        eng::MoveTo::create(kDropTime, box->getSavedPosition()),
        eng::CallFunction::create([this, box] {
            giftArrival = XKUtils::millisecond();
            giftPresent = true;
            giftExpired = false;
            giftExpiryEdge = false;
            box->noClickMoveEffect();
            box->setEnabled(true, true);
            giftTapped = false;
            box->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onGitfTouchAbe(n, e); });
            box->setOnWillMoveTo([](eng::Node*, XKTouchEvent*) { return false; });
            box->setOnTouchEnded([](eng::Node*, XKTouchEvent*) {});
        }),
    }));
}

// Stopping the actions first keeps a box removed in mid-drop from running its landing callback and
// marking a box as present.
void P008::DynamicDeleteGiftBoxRule() {
    if (giftBox) {
        giftBox->stopAllActions();
        giftBox->removeFromParent();
    }
    giftBox = nullptr;
    giftPresent = false;
}

// ---- opening ----------------------------------------------------------------------------------------

bool P008::onGitfTouchAbe(eng::Node*, XKTouchEvent*) {
    // A box opens once, by tap or by ball. gitfSetType() below marks the gift result at once, so
    // chechGiftCrash() cannot open it again while the smoke plays.
    if (results[kResGift] || giftTapped || !giftBox) return false;
    giftTapped = true;
    giftOpening = true;
    ball->setGitfType(kGitfWaterGun);
    XKSkeletonAnimation* box = giftBox.get();
    box->completeListener = [this](int track, int loopCount) { gitfAnmCompelet(track, loopCount); };
    box->playAnimation("aniSmog", false);
    gitfSetType();
    runAction(eng::Sequence::create(
        {eng::Delay::create(kSmogSoundDelay), eng::CallFunction::create([] { Common::sound.play("Effect:smog"); })}));
    XKSprite* sprite = ball->getBall();
    // Only a ball at or below this height is stopped; a higher one is left to finish its flight.
    if (sprite && sprite->getPositionY() <= kBallHideBelowY) stopBallForGift();
    box->setEnabled(false, true);
    return false;
}

void P008::stopBallForGift() {
    ball->setStopStatus();
    ball->setIsBallStop(true);
}

// Returns true when the ball meets the box, even if a tap has opened it already; the opening steps
// are then skipped.
bool P008::chechGiftCrash() {
    if (results[kResGift] || !ballCanHit() || !giftBox || !giftPresent || !giftBox->isVisible()) return false;
    if (!PemmyUtils::isNodeInOtherNode(m_sceneJson, giftBox.get(), ball->getBall(), 0.5f, 0.5f, 1)) return false;
    if (!giftTapped) {
        results[kResGift] = true;
        giftOpening = true;
        ball->setGitfType(kGitfWaterGun);
        giftBox->completeListener = [this](int track, int loopCount) { gitfAnmCompelet(track, loopCount); };
        giftBox->playAnimation("aniSmog", false);
        gitfSetType();
        Common::sound.play("Effect:smog");
        stopBallForGift();
        if (hitSplash) hitSplash->setScale(0.2f);
        xueqiuAnm(nullptr, 0);
    }
    return true;
}

void P008::gitfSetType() {
    if (!giftBox) return;
    getGift(static_cast<int>(giftBox->getUserTag()));
    ball->setGitfType(kGitfBox);
}

// Runs at opening and again at hand-out, so the result is marked once more even if the results
// were cleared in between.
void P008::getGift(int id) {
    giftKind = id == kGiftBigBall ? 1 : 2;
    results[kResGift] = true;
}

// The name check lets only the end of the smoke animation through, not a completed round of the
// looping idle one. The box is just hidden here; turnToDeleteGitf() removes it later.
void P008::gitfAnmCompelet(int track, int) {
    if (track != 0 || !giftBox || giftBox->getAnimationName(0) != "aniSmog") return;
    giftBox->setVisible(false);
    handOutGift();
}

void P008::handOutGift() {
    giftOpening = false;
    getGift(static_cast<int>(giftBox->getUserTag()));
    if (giftKind == 1) {
        ball->setIsBallStop(true);
        ball->setGitfType(kGitfBigBall);
        ball->createGift();
    } else {
        // The gun is not usable yet: gunUp() turns gunMode on when the rise has ended.
        gunMode = false;
        ball->setGitfType(kGitfWaterGun);
        ball->setIsBallStop(true);
        gunUp();
    }
}

// ---- expiry -------------------------------------------------------------------------------------------

void P008::coolTime() {
    // The division drops the fraction: 5999 ms gives 5 and the box stays, 6000 ms gives 6 and it
    // expires.
    if ((XKUtils::millisecond() - giftArrival) / 1000 <= kBoxSeconds) return;
    // The edge is raised only on the first expired check. It stays up while giftOpening delays the
    // removal, so the box still goes afterwards.
    if (!giftExpired) giftExpiryEdge = true;
    giftExpired = true;
}

void P008::turnToDeleteGitf() {
    if (!giftPresent) return;
    coolTime();
    // An opened box stays until it has handed out its gift: removing it earlier would keep the
    // ball away for the rest of the match.
    if (!giftExpired || !giftExpiryEdge || giftOpening) return;
    giftExpiryEdge = false;
    // Characters caught by the spray play out their last hit animation; records without spray hits
    // are left as they are.
    for (size_t i = 0; i < wave.size(); ++i)
        if (wave[i].sprayed) setNpcAmnComplete(static_cast<int>(i));
    DynamicDeleteGiftBoxRule();
    // Allows the next box, which draws its place afresh.
    giftShown = false;
}
