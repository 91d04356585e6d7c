// Step 2 of the dough stage: three moulds slide in under the bowl of dough one after another; the
// child holds the bowl tilted until the vertical bar is two thirds full. After the third mould the
// kitchen moves on to the oven.
#include "game/scenes/kitchen_room/P003.h"

#include "engine/actions/Actions.h"
#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"

#include <algorithm>

namespace {

constexpr const char* kPotSkeleton = "game/skeleton/p003_kitchen/pot/pot";
constexpr const char* kMouldBarImage = "game/p003_kitchen/p003_kitchen_02/ui/bar2.png";
const eng::Vec2 kPotParked(-99999, 999999);
const eng::Vec2 kPotArrival(1800, 282.15f);
constexpr float kPotScale = 0.6f;
constexpr float kBowlDrop = 400;
constexpr float kBowlTilt = -45;
constexpr float kBowlTurnSeconds = 0.5f;
// Checked when the child lets go, not while pouring, so any release from 67 up to the cap of 100
// counts as a full mould.
constexpr float kMouldFullPercentage = 67;
// Added once per moldProcessUpdate call, whatever time has passed. Reaching 67 takes about 373
// pouring calls (67 / 0.18 = 372.2), and the whole bar about 556.
constexpr float kPourPerFrame = 0.18f;
constexpr float kFirstFillTimeScale = 0.7f;
constexpr int kMouldsPerStage = 3;

struct MouldLook {
    const char* mould; // attachment of slot "7"
    const char* dough; // attachment of slot "1"
    const char* fill;  // the fill animation
};
// Indexed by m_mouldCount - 1, so the rows must stay in the order in which the moulds arrive.
const MouldLook kMoulds[kMouldsPerStage] = {{"7", "3", "aniFlow1"}, {"7-2", "2", "aniFlow2"}, {"7-1", "1", "aniFlow3"}};

} // namespace

// Resets the bowl flags and the step, but leaves m_mouldCount and the bar as they are.
void P003::goInMoldStatus() {
    m_pouring = false;
    m_bowlTilted = false;
    m_doughStep = kStepMoulding;
}

void P003::createProcessPlayteBar() {
    eng::Node* frame = node("bar31");
    eng::Node* barLayer = node("progressLayer2");
    XKSprite* fill = XKSprite::create(kMouldBarImage);
    // If the image or the timer can't be made, m_mouldBar is not set here. moldProcessUpdate and
    // onPlateOnTouchEnd therefore test it before reading, and without it no mould counts as full.
    if (eng::ProgressTimer* bar = fill ? eng::ProgressTimer::create(fill) : nullptr) {
        bar->setPosition(frame->getPosition());
        bar->setType(eng::ProgressTimer::Type::BAR);
        // Midpoint x 0 with change rate (1, 0) makes the bar grow along its own x axis from one
        // end. The 270 degree turn of barLayer below is what stands it upright.
        bar->setMidpoint(eng::Vec2(0, 0));
        bar->setBarChangeRate(eng::Vec2(1, 0));
        bar->setPercentage(0);
        barLayer->addChild(bar, frame->getLocalZOrder() - 5);
        m_mouldBar = bar;
    }
    barLayer->setRotation(270);
}

// Brings in the next mould. One skeleton serves all the moulds: it is built on the first call, and
// later calls put it back at the arrival point and swap its attachments.
void P003::moldInScene() {
    if (!m_pot) {
        XKSkeletonAnimation* pot = XKSkeletonAnimation::createWithFile(kPotSkeleton, 1.0f);
        // Leaves before m_mouldCount rises, so a failed load does not use up a mould.
        if (!pot) return;
        m_pot = pot;
        m_doughStream = m_sceneJson->getSubSkeleton("blenderAmn");
        m_doughStream->stopAllAnimation();
        m_doughStream->setVisible(false);
        pot->setPosition(kPotParked);
        m_sceneJson->addChild(pot, node("bowlLayer")->getLocalZOrder() - 1);
    }
    XKSkeletonAnimation* pot = m_pot.get();
    pot->setPosition(kPotArrival);
    ++m_mouldCount;
    // The count starts at 1 and the table at 0: the second mould takes kMoulds[1], so slot "7"
    // shows "7-2" and slot "1" shows "2". The clamp keeps a count outside 1 to 3 inside the table.
    const MouldLook& look = kMoulds[std::clamp(m_mouldCount, 1, kMouldsPerStage) - 1];
    // Must come before the two setAttachment calls, because going back to the setup pose would
    // undo them.
    pot->setToSetupPose();
    if (m_mouldCount == 1) pot->stopAllAnimation();
    pot->setAttachment("7", look.mould);
    pot->setAttachment("1", look.dough);
    if (m_mouldCount >= kMouldsPerStage) pot->stopAllAnimation();
    pot->setScale(kPotScale);
    Common::sound.play("Common:movein01");
    const eng::Vec2 at = node("moldpos_pos")->getPosition();
    pot->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, at + eng::Vec2(200, -40)),
                                         eng::MoveTo::create(0.1f, at + eng::Vec2(0, -40)),
                                         eng::MoveTo::create(0.1f, at + eng::Vec2(-100, -40))));
}

void P003::plateInScene() {
    XKLayer* bowl = layer("bowlLayer");
    const eng::Vec2 at = node("moldpos_bow")->getPosition();
    bowl->setPosition(at + eng::Vec2(0, kBowlDrop));
    // The bowl glides down from 400 above its marker to 4 below it. Its touch handlers are
    // attached in the completion callback, so they cannot start a pour while it is still coming
    // down.
    InteractiveAnimation::move(
        bowl, ZPAniTypeMoveGlide, at + eng::Vec2(0, -4), 0.7f, 0.5f, eng::Vec2(), 1,
        [] { Common::sound.play("Common:movein02"); },
        [this, bowl] {
            bowl->noClickMoveEffect();
            bowl->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onPlateOnAble(n, e); });
            bowl->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onPlateWillMoveTo(n, e); });
            bowl->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onPlateOnTouchEnd(n, e); });
            initRorationArrow();
            arrowRotationBegin(3);
        });
}

bool P003::onPlateOnAble(eng::Node*, XKTouchEvent* event) {
    m_pouring = false;
    arrowRoatationEnd();
    // Kept so that moldProcessUpdate can end this touch itself once the bar reaches 100.
    m_bowlTouch = event->touch;
    return true;
}

// Uses the start of a drag as the signal to tilt. It returns false on both paths, so a move
// request is answered with the tilt or with nothing.
bool P003::onPlateWillMoveTo(eng::Node* n, XKTouchEvent*) {
    if (m_bowlTilted) return false;
    Common::sound.play("P003:sfx_11");
    node("progressLayer2")->runAction(eng::FadeIn::create(0.1f));
    n->runAction(eng::Sequence::create(
        eng::RotateTo::create(kBowlTurnSeconds, kBowlTilt), eng::CallFunction::create([this] {
            // Pouring starts in this callback, after the half second turn, so the bar does not
            // rise while the bowl is still tipping.
            m_pouring = true;
            m_doughStream->setVisible(true);
            m_doughStream->playAnimation("aniAction2", true, 0);
            // A bar at 0 means a fresh mould, whose fill animation starts from the beginning at
            // 0.7 speed. Otherwise the child let go too early, and the animation paused by
            // onPlateOnTouchEnd carries on.
            if (m_mouldBar && m_mouldBar->getPercentage() == 0) {
                m_pot->playAnimation(kMoulds[std::clamp(m_mouldCount, 1, kMouldsPerStage) - 1].fill, false, 0);
                m_pot->resumeAllAnimation(kFirstFillTimeScale);
            } else {
                m_pot->resumeAllAnimation(1);
            }
        })));
    // Set at once rather than when the turn ends, so further move events during the tilt don't
    // queue a second one.
    m_bowlTilted = true;
    if (XKBase* base = XKBase::convertToXKBase(n)) base->setEnabled(false, true);
    return false;
}

void P003::moldProcessUpdate() {
    if (!m_mouldBar) return;
    const float p = m_mouldBar->getPercentage();
    if (p >= 100) {
        if (m_bowlTouch) layer("bowlLayer")->endThisTouch(m_bowlTouch);
    } else if (m_pouring) {
        // The cap makes the bar stop at exactly 100, which the branch above then sees on the next
        // call.
        m_mouldBar->setPercentage(std::min(100.0f, p + kPourPerFrame));
    }
}

void P003::bowlTurnBack(const std::function<void()>& done) {
    layer("bowlLayer")
        ->runAction(eng::Sequence::create(eng::RotateTo::create(kBowlTurnSeconds, 0), eng::CallFunction::create(done)));
}

// A full mould's bowl stays closed to touches after its turn back: the mould it would pour into is
// leaving, and the next mould's arrival opens the bowl again.
void P003::onPlateOnTouchEnd(eng::Node*, XKTouchEvent*) {
    XKLayer* bowl = layer("bowlLayer");
    m_doughStream->setVisible(false);
    // Drops a tilt still under way, so letting go within the first half second cannot switch
    // m_pouring on later. It must come before bowlTurnBack, whose action it would otherwise
    // cancel.
    bowl->stopAllActions();
    if (m_pot) m_pot->pauseAllAnimation();
    Common::sound.stop("P003:sfx_11");
    m_pouring = false;
    m_bowlTouch = nullptr;
    // Read before mouldFull puts the bar back to 0, and captured by value so the turn back
    // callback still knows the result half a second later.
    const bool full = m_mouldBar && m_mouldBar->getPercentage() >= kMouldFullPercentage;
    if (m_bowlTilted) {
        bowlTurnBack([this, bowl, full] {
            if (!full) bowl->setEnabled(true, true);
            m_bowlTilted = false;
        });
    }
    // Comes before mouldFull, so that the arrowEnd call after the last mould has the final word.
    arrowRotationBegin(3);
    if (full) mouldFull();
}

// Needs m_mouldBar to exist. Its caller guarantees that, since full is true only with a bar.
void P003::mouldFull() {
    XKLayer* bowl = layer("bowlLayer");
    bowl->setEnabled(false, true);
    // The zero also tells onPlateWillMoveTo that the next tilt is the first one for a new mould.
    m_mouldBar->setPercentage(0);
    PemmyUtils::playParticle(m_sceneJson, "particles/correct01.plist", eng::Vec2());
    Common::sound.play("Effect:correct01");
    node("progressLayer2")->runAction(eng::FadeOut::create(0.1f));
    Common::sound.play("Pemmy:tone");
    if (m_mouldCount < kMouldsPerStage) {
        moldOutScene();
        return;
    }
    bowl->setClickAble(false);
    bowl->setMoveAble(false);
    runActionDelay(0.5f, [bowl] {
        InteractiveAnimation::hide(bowl, ZPAniTypeHideFadeOut, 0.5f, 1, eng::Vec2(-9999, -9999), true, {}, {});
    });
    arrowEnd();
    moldGameOver();
}

// Slides the mould out at its current height, then opens the bowl and calls moldInScene, which
// reuses the same skeleton for the next mould.
void P003::moldOutScene() {
    XKSkeletonAnimation* pot = m_pot.get();
    InteractiveAnimation::move(pot, ZPAniTypeMoveGlide,
                               eng::Vec2(node("moldpos_out")->getPositionX(), pot->getPositionY()), 0.5f, 0.5f,
                               eng::Vec2(), 1, {}, [this] {
                                   layer("bowlLayer")->setEnabled(true, true);
                                   moldInScene();
                               });
}

void P003::moldGameOver() {
    // The stage number itself is carried in the pointer argument; it is not an address to read
    // from. The 1.5 seconds let the bowl's hide, started after 0.5, get going before the scene
    // changes.
    runActionDelay(1.5f, [] { Loading::gotoScene(kP003Kitchen, reinterpret_cast<void*>(kStageOven)); });
}
