// The music box's frame: building, the step machine and its transitions, the gear game, the idle
// hints and the way back. The crank, the tune and the lamps are in P0023Crank.cpp.
// Contents: 1. registration and building  2. transitions  3. steps  4. gears  5. hints  6. the end
#include "game/scenes/lobby_hall/P0023.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/io/PropertyList.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <string>

using hall::numbered;

namespace {

// A static object, so the scene is registered under kP002Music during program start, before
// anything can ask for it.
PLoader s_loader(kP002Music, &P0023::createSceneNode, &P0023::asyncLoadSceneResource);

const eng::Vec2 kGearFingerOffset(-30, 25);
const float kZoomSeconds = 0.7f;
// pullInScene uses the lift in both directions, so zooming out takes back exactly what zooming in
// added: +90 and then -90, scale 1.25 and then 1.
const float kZoomLift = 90;
const float kZoomScale = 1.25f;

} // namespace

// ---- 1. registration and building ------------------------------------------------------------------------

eng::Node* P0023::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0023>(arg); }

void P0023::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

P0023::~P0023() = default;

bool P0023::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // Everything in initData reads from the layout, so building stops here without one. initData
    // must also run before initEvent, which binds the gears it collects.
    if (!m_sceneJson) return false;
    initData();
    initEvent();
    return true;
}

XKSprite* P0023::subSprite(const char* name) const { return m_sceneJson->getSubSprite(name); }

void P0023::initData() {
    m_holder.take(m_sceneArg, false);

    XKSprite* board = subSprite("board");
    const float boardWidth = board->getContentScaleSize().width;
    // Parks the board beyond the right edge. With a window width of 1024, a visible origin of 0
    // and a board 200 wide, x becomes 1024 + 100 + 10 = 1134. This hidden place is the one saved,
    // and moveInOutBoard returns the board to it.
    board->setPositionX(m_winSize.width - m_visibleOrigin.x + boardWidth / 2 + 10);
    board->saveCurrentProperties();
    // The board moves from the layout to the scene itself, so the zoom of the layout neither
    // shifts nor scales it. moveInOutBoard relies on this when it looks the board up among the
    // scene's children.
    PemmyUtils::layerChange(board, this, 0);
    for (eng::Node* child : board->getChildren()) {
        auto* gear = dynamic_cast<XKSprite*>(child);
        if (!gear) continue;
        // Stays kFree until seatGear has placed the gear; isFinishedInMacthAxi looks at nothing
        // else.
        gear->setTag(kFree);
        m_gears.emplace_back(gear);
    }
    XKLayer* axi = m_sceneJson->getSubLayer("axi");
    for (int i = 2; i <= kGearCount; ++i)
        if (eng::Node* axle = axi->getChildByName(numbered("shadow%d", i))) axle->setTag(kFree);

    XKSprite* bar = subSprite("progressBar");
    // The reverse of the board: the visible position is saved first and the bar is then moved out
    // to the left, so sliding it in means going to the saved position.
    bar->saveCurrentProperties();
    bar->setPositionX(m_visibleOrigin.x - bar->getContentScaleSize().width / 2 - 10);
    // The layout's "bar" sprite serves only as a template. It lends its texture and position to
    // the progress timer and stays hidden itself.
    auto* fill = dynamic_cast<eng::Sprite*>(bar->getChildByName("bar"));
    fill->setVisible(false);
    m_progress = eng::ProgressTimer::create(eng::Sprite::createWithTexture(fill->getTexture()));
    if (m_progress) {
        m_progress->setType(eng::ProgressTimer::Type::BAR);
        m_progress->setPosition(fill->getPosition());
        // Midpoint (0, 0) with change rate (0, 1) makes the bar fill from the bottom upwards at
        // full width.
        m_progress->setMidpoint(eng::Vec2(0, 0));
        m_progress->setBarChangeRate(eng::Vec2(0, 1));
        m_progress->setPercentage(0);
        bar->addChild(m_progress.get(), kZTurning);
    }
    bar->getChildByName("back")->setLocalZOrder(kZRaised);
    bar->getChildByName("ruler")->setLocalZOrder(kZRaised);

    XKSprite* handle = subSprite("handle");
    handle->setLocalZOrder(kZTurning);
    m_arrow = TipArrowSprite::create("game/p000_general/arrowBend.png", handle->getPosition(), 0, 0.5f);
    if (m_arrow) {
        m_arrow->saveCurrentProperties();
        handle->getParent()->addChild(m_arrow.get(), kZRaised);
    }

    XKLayer* front = m_sceneJson->getSubLayer("front");
    // The layout shows the front in its open position. That is saved before the front is moved to
    // the closed point, so opening means going to the saved position and closing means going to
    // "closeBoxPoint".
    front->saveCurrentProperties();
    front->setPosition(m_sceneJson->getSubNode("closeBoxPoint")->getPosition());

    m_musicBox = m_sceneJson->getSubSkeleton("musicBoxAni");
    m_noteSkeleton = XKSkeletonAnimation::createWithFile("game/skeleton/P002/musicbox/musicboxnote", 1.0f);
    if (m_noteSkeleton) {
        m_sceneJson->addChild(m_noteSkeleton.get(), kZRaised);
        // Bound to the "note" bone, the note animation follows the music box's own movement.
        if (m_musicBox) m_musicBox->bindNodeToBone(m_noteSkeleton.get(), "note", eng::Vec2(), false, 0, false, 1);
    }
    // loadMusicConfig takes the note count from m_noteNumbers, so the list has to be loaded before
    // it.
    loadSoundList();
    loadMusicConfig();
    createBlurSprite();
}

void P0023::initEvent() {
    // The type given here is what the three touch handlers use to tell a gear from the crank.
    for (const auto& gear : m_gears)
        hall::bindPlacedNode(this, gear.get(), kTouchGear);
    hall::bindPlacedNode(this, subSprite("handle"), kTouchCrank);
}

void P0023::loadMusicConfig() {
    const eng::ValueMap tuning = eng::PropertyList::readMapFromFile(kTuningFile);
    for (int n = 1; n <= kGearCount; ++n)
        m_gearTurnTimes[n - 1] = hall::tuningValue(tuning, numbered("RotateCircleTime%d", n).c_str());
    m_progressDivisor = hall::tuningValue(tuning, "ProgressMaxSpeed");
    m_noteAngle = hall::tuningValue(tuning, "PlayMusicAngle");
    m_loopStart = 0;
    m_nextNote = 0;
    m_noteCount = static_cast<int>(m_noteNumbers.size());
}

void P0023::createBlurSprite() {
    std::vector<eng::Node*> room;
    for (const char* name : {"bg00", "bg01", "bg10", "bg11"})
        room.push_back(subSprite(name));
    hall::BlurredRoom blurred = hall::blurRoom(room, m_winSize, m_visibleOrigin);
    // Without a blurred image the game runs with a sharp background; pullInScene checks m_blur for
    // this reason.
    if (!blurred.sprite) return;
    // An earlier blur sprite leaves the scene first, so calling this again does not stack two of
    // them.
    if (m_blur) m_blur->removeFromParent();
    m_blur = blurred.sprite;
    m_blurPasses = std::move(blurred.passes);
    subSprite("bg00")->getParent()->addChild(m_blur.get(), kZTurning);
}

eng::Vec2 P0023::getNodePointInWorld(eng::Node* node) { return hall::nodePointInWorld(node); }
eng::Vec2 P0023::getNodePointInNode(eng::Node* node, const eng::Vec2& world) {
    return hall::worldPointInParent(node, world);
}

// Switches all the nodes to one state and, when other is an XKBase, switches that one to the
// opposite state.
void P0023::setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& nodes, bool enabled, eng::Node* other) {
    for (const auto& node : nodes)
        node->setEnabled(enabled, true);
    if (XKBase* base = XKBase::convertToXKBase(other)) base->setEnabled(!enabled, true);
}

// ---- 2. transitions ------------------------------------------------------------------------------------------------

void P0023::openMusicBox(float delay, const std::function<void()>& done) {
    XKLayer* front = m_sceneJson->getSubLayer("front");
    // The sound and the slight growth to 1.02 wait for the same delay as the slide below, so all
    // three start together. closeMusicBox brings the scale back.
    front->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::CallFunction::create([front] {
                                               Common::sound.play("P002:sfx_21");
                                               front->runAction(eng::ScaleTo::create(0.1f,
                                                                                     front->getSavedScaleX() * 1.02f,
                                                                                     front->getSavedScaleY() * 1.02f));
                                           })));
    InteractiveAnimation::move(front, ZPAniTypeMoveSlowGlide, front->getSavedPosition(), delay, 0.4f, eng::Vec2(), 1);
    // The callback has its own timer, 0.7 s after the delay: step 1 passes 0.5, so the zoom starts
    // 1.2 s after the call.
    scheduleOnce(
        [done](float) {
            if (done) done();
        },
        delay + 0.7f, "openMusicBoxSchedule");
}

void P0023::closeMusicBox(float delay, const std::function<void()>& done) {
    XKLayer* front = m_sceneJson->getSubLayer("front");
    // Raised before it slides, so the front covers the gears that are turning on their axles.
    front->setLocalZOrder(kZRaised);
    front->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::CallFunction::create([front] {
                                               // The gear sound that turnGear started ends at the
                                               // moment the front begins to close.
                                               if (Common::sound.isPlaying("P002:sfx_12"))
                                                   hall::stopKeyedSounds({"P002:sfx_12"});
                                               Common::sound.play("P002:sfx_21");
                                               front->runAction(eng::ScaleTo::create(0.1f, front->getSavedScaleX(),
                                                                                     front->getSavedScaleY()));
                                           })));
    InteractiveAnimation::move(front, ZPAniTypeMoveSlowGlide, m_sceneJson->getSubNode("closeBoxPoint")->getPosition(),
                               delay, 0.4f, eng::Vec2(), 1);
    // Uses the same schedule key as openMusicBox, so the two must not be pending at once. With
    // step 2's delay of 2 s the callback comes after 2.9 s.
    scheduleOnce(
        [done](float) {
            if (done) done();
        },
        delay + 0.9f, "openMusicBoxSchedule");
}

void P0023::pullInScene(bool in, float delay, const std::function<void()>& done) {
    m_sceneJson->runAction(eng::Spawn::create(
        eng::Ease::inOut(eng::MoveBy::create(kZoomSeconds, eng::Vec2(0, in ? kZoomLift : -kZoomLift)), 1),
        eng::ScaleTo::create(kZoomSeconds, in ? kZoomScale : 1.0f)));
    if (m_blur)
        m_blur->runAction(in ? static_cast<eng::Action*>(eng::FadeIn::create(kZoomSeconds))
                             : static_cast<eng::Action*>(eng::FadeOut::create(kZoomSeconds)));
    scheduleOnce(
        [done](float) {
            if (done) done();
        },
        kZoomSeconds + delay, "pullInSceneSchedule");
}

void P0023::moveInOutBoard(bool in, float delay, const std::function<void()>& done) {
    auto* board = dynamic_cast<XKSprite*>(getChildByName("board"));
    if (!board) return;
    eng::Vec2 target = board->getSavedPosition();
    if (in) {
        // The visible place leaves a gap of 5 to the right edge: with a window width of 1024, a
        // visible origin of 0 and a board 200 wide, x is 1024 - 100 - 5 = 919.
        target = eng::Vec2(m_winSize.width - m_visibleOrigin.x - board->getContentScaleSize().width / 2 - 5,
                           board->getPositionY());
        scheduleOnce([](float) { Common::sound.play("Common:sfx_03"); }, delay, "moveInOutBoardSchedle");
    }
    InteractiveAnimation::move(board, ZPAniTypeMoveSlowGlide, target, delay, 0, eng::Vec2(), 1, nullptr, done);
}

void P0023::moveInOutProgress(bool in, float delay, const std::function<void()>& done) {
    // The bar only ever slides in; a call with in = false returns without running done.
    if (!in) return;
    XKSprite* bar = subSprite("progressBar");
    Common::sound.play("Common:movein02");
    InteractiveAnimation::move(bar, ZPAniTypeMoveSlowGlide, bar->getSavedPosition(), delay, 0, eng::Vec2(), 1, nullptr,
                               done);
}

// Moves all gears to another parent and saves their properties again, so their saved position is
// now the one on the axle and no longer the one on the board.
void P0023::changeGearLayer(eng::Node* layer) {
    for (const auto& gear : m_gears) {
        PemmyUtils::layerChange(gear.get(), layer, kZTurning);
        gear->saveCurrentProperties();
    }
}

void P0023::turnGear() {
    XKLayer* axi = m_sceneJson->getSubLayer("axi");
    // The gears must hang under "axi" before the overload runs, since it finds them there by name.
    // Hiding that layer later hides them as well.
    changeGearLayer(axi);
    turnGear(1, axi);
}

void P0023::turnGear(int, eng::Node* layer) {
    for (int n = 1; n <= kGearCount; ++n) {
        eng::Node* gear = layer->getChildByName(numbered("gear%d", n));
        if (!gear) continue;
        // Neighbouring gears mesh, so odd numbers turn one way and even numbers the other.
        const float degrees = n % 2 == 1 ? 100.0f : -100.0f;
        gear->runAction(eng::RepeatForever::create(eng::RotateBy::create(m_gearTurnTimes[n - 1], degrees)));
    }
    Common::sound.play("P002:sfx_12");
}

void P0023::bindLamps() {
    if (!m_musicBox) return;
    for (int i = 1; i <= kLampCount; ++i) {
        // Each lamp has an off and an on image, and both follow bones of the music box. The
        // layout's names have one digit and the bones' two: "lightoff1" goes to bone "lightoff01".
        m_musicBox->bindNodeToBone(subSprite(numbered("lightoff%d", i).c_str()), numbered("lightoff%02d", i));
        m_musicBox->bindNodeToBone(subSprite(numbered("lighton%d", i).c_str()), numbered("lighton%02d", i));
    }
}

// Replaces the separate parts of the box with the skeleton that draws it whole. It runs after the
// front has closed, so the gears are already covered when their layer disappears.
void P0023::transitionToMusicBoxAni() {
    for (const char* name : {"box1", "horn", "frontBox"})
        subSprite(name)->setVisible(false);
    m_sceneJson->getSubLayer("axi")->setVisible(false);
    if (m_musicBox) m_musicBox->setVisible(true);
}

// ---- 3. steps -----------------------------------------------------------------------------------------------------

void P0023::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The steps begin only once the scene transition has ended, so the opening is not played
    // behind it. The idle clock for the hints also starts here, through update.
    changeDispose(1);
    scheduleUpdate();
}

void P0023::update(float dt) { gameTips(dt); }

// Starts a step and ignores any that is not higher than the current one. Steps therefore never
// repeat or go back: if two gears settle almost together and both ask for step 2, it runs once.
void P0023::changeDispose(int step) {
    if (!m_sceneJson || step <= m_step) return;
    m_step = step;
    switch (step) {
    case 1:
        // The opening is a chain of callbacks: the front opens, the view zooms in, then the board
        // slides in. Hints are armed only when the board has arrived.
        openMusicBox(0.5f, [this] {
            pullInScene(true, 0, [this] {
                moveInOutBoard(true, 0.5f, [this] {
                    setIsTips(true);
                    setTipStep(kTipsGears);
                });
                // Runs as soon as the zoom ends, without waiting for the board's slide.
                setEventEnable(m_gears, true, nullptr);
            });
        });
        Common::sound.play("P002:pemmy_intro03");
        break;
    case 2:
        // Nothing can be done during the change to the crank, so no hint may appear until
        // startCrankStage arms them again.
        setIsTips(false);
        setTipStep(kTipsNone);
        // The seated gears no longer belong to the board, because seatGear moved them to the
        // layout, so the board leaves without them.
        moveInOutBoard(false, 0.2f, nullptr);
        turnGear();
        // The two seconds let the child watch the gears turn before the front closes over them.
        closeMusicBox(2.0f, [this] {
            bindLamps();
            pullInScene(false, 0.1f, [this] { changeDispose(3); });
            // The swap comes 0.6 s into the zoom out, before its callback at 0.8 s, so the
            // skeleton is already visible when step 3 begins.
            scheduleOnce([this](float) { transitionToMusicBoxAni(); }, 0.6f, "closeMusicBoxCallBackSchedule");
        });
        break;
    case 3:
        moveInOutProgress(true, 0, [this] { startCrankStage(); });
        break;
    case 4:
        // From here the music box plays by itself. The back button, the crank timers, the idle
        // clock and any touch still on the crank are all ended before the automatic tune starts.
        hideBackButton();
        unschedule("changeProgressSchedule");
        unschedule("openLightExSchedule");
        unscheduleUpdate();
        cancelRockerTouch();
        autoPlayMusic();
        autoPlayMusicAni();
        break;
    case 5:
        onFinishedGame();
        break;
    default:
        break;
    }
}

void P0023::startCrankStage() {
    subSprite("handle")->setEnabled(true, true);
    setIsTips(true);
    setTipStep(kTipsCrank);
    schedule([this](float dt) { changeProgressPercentage(dt); }, 0.05f, "changeProgressSchedule");
    // An interval of 0 runs openLight every frame, while the progress timer runs 20 times a
    // second.
    schedule([this](float dt) { openLight(dt); }, 0, "openLightExSchedule");
}

// ---- 4. gears -----------------------------------------------------------------------------------------------------

bool P0023::onTouchBegan(eng::Node* node, XKTouchEvent* event, int type) {
    // A touch stops the idle clock. For a gear disposeInstallGearBegan starts it again at once,
    // because a held gear has its own hint; for the crank it stays off until release.
    setIsTips(false);
    resetUnHandleTime();
    if (type == kTouchGear) {
        disposeInstallGearBegan(dynamic_cast<XKSprite*>(node), event->touch);
    } else {
        m_crankTouch = event->touch;
        if (m_arrow) m_arrow->stopTipAni();
    }
    return true;
}

bool P0023::onTouchMoved(eng::Node* node, XKTouchEvent* event, int type) {
    if (type == kTouchGear) {
        disposeInstallGearMoved(dynamic_cast<XKSprite*>(node), event->touch);
    } else {
        rotateRocker(node, event->touch);
        computeProgressValue(node, event->touch);
        playMusic(node, event->touch);
    }
    return false;
}

void P0023::onTouchEnded(eng::Node* node, XKTouchEvent*, int type) {
    setIsTips(true);
    if (type == kTouchGear) {
        disposeInstallGearEnded(dynamic_cast<XKSprite*>(node));
    } else {
        m_crankTouch.reset();
        m_progressTarget = 0;
    }
}

void P0023::disposeInstallGearBegan(XKSprite* gear, eng::Touch* touch) {
    setIsTips(true);
    setTipStep(kTipsHeldGear);
    InteractiveAnimation::stopTip(gear);
    m_heldGear = gear;
    // Overrides the reset in onTouchBegan, so the hint for a held gear comes one second earlier
    // than the others.
    m_idleTime = 1.0f;
    gear->setLocalZOrder(kZRaised);
    gear->runAction(eng::ScaleTo::create(0.1f, gear->getSavedScaleX() * 1.25f, gear->getSavedScaleY() * 1.25f));
    // The offset keeps the gear clear of the finger. disposeInstallGearMoved adds the same one, so
    // the gear does not jump when the drag begins.
    InteractiveAnimation::move(gear, ZPAniTypeMoveSnap,
                               getNodePointInNode(gear, touch->getLocation()) + kGearFingerOffset, 0, 0, eng::Vec2(),
                               1);
}

void P0023::disposeInstallGearMoved(XKSprite* gear, eng::Touch* touch) {
    gear->setPosition(getNodePointInNode(gear, touch->getLocation()) + kGearFingerOffset);
}

void P0023::disposeInstallGearEnded(XKSprite* gear) {
    m_heldGear.reset();
    setTipStep(kTipsGears);
    resetUnHandleTime();
    if (m_ghostGear) {
        InteractiveAnimation::tip(m_ghostGear.get(), ZPAniTypeTipPulse, 0, 3, false, 0, 1.0f, nullptr, nullptr);
        m_ghostGear.reset();
    }
    // 0 means there is no free axle under the gear, 1 a free axle with another number, 2 the right
    // axle, which is then already marked as taken.
    int result = 0;
    eng::Node* axle = isInMatchAxiObject(gear, result);
    gear->restoreSavedScale(0.1f);
    // The gear takes no touches while it travels. sendGearHome enables it again on arrival; a
    // seated gear stays disabled.
    gear->setEnabled(false, true);
    if (result == 0) {
        sendGearHome(gear);
    } else if (result == 1) {
        gear->setScale(1.25f);
        // A wrong axle is answered with a shake, and only when that ends does the gear shrink and
        // go home.
        InteractiveAnimation::tip(gear, ZPAniTypeTipShake, 0, 2, false, 0, 1.0f, nullptr, [this, gear] {
            gear->runAction(eng::ScaleTo::create(0.2f, 1.0f));
            sendGearHome(gear);
        });
    } else {
        // The gear still hangs on the board here, so the axle's world position is converted into
        // the space of the gear's present parent. seatGear changes the parent after the glide.
        const eng::Vec2 target = getNodePointInNode(gear, XKBase::convertToXKBase(axle)->getPositionWorld());
        gear->setScale(1.25f);
        gear->runAction(
            eng::Spawn::create(eng::Ease::create(eng::RotateBy::create(0.3f, 360), eng::ease::Type::QuadraticOut),
                               eng::ScaleBy::create(0.3f, 1.2f)));
        InteractiveAnimation::move(gear, ZPAniTypeMoveGlide, target, 0, 0.3f, eng::Vec2(), 1, nullptr,
                                   [this, gear] { seatGear(gear); });
    }
}

void P0023::sendGearHome(XKSprite* gear) {
    InteractiveAnimation::move(gear, ZPAniTypeMoveGlide, gear->getSavedPosition(), 0, 0, eng::Vec2(), 1, nullptr,
                               [gear] {
                                   gear->setEnabled(true, true);
                                   // Lowered only at home, so the returning gear passes over the
                                   // others.
                                   gear->setLocalZOrder(kZTurning);
                               });
}

void P0023::seatGear(XKSprite* gear) {
    // Takes the gear from the board into the layout, so that it stays on its axle when the board
    // slides out and follows the zoom.
    PemmyUtils::layerChange(gear, m_sceneJson, 0);
    gear->setScale(1.2f);
    gear->runAction(eng::Sequence::create(
        eng::Ease::create(eng::ScaleTo::create(0.2f, 1.0f), eng::ease::Type::QuinticIn),
        eng::CallFunction::create([this] {
            if (!isFinishedInMacthAxi()) return;
            PemmyUtils::playParticle(subSprite("shadow3"), "particles/correct01.plist", eng::Vec2());
            changeDispose(2);
        })));
    gear->setTag(kSeated);
    gear->setLocalZOrder(kZTurning);
    Common::sound.play("P002:sfx_08");
}

// Looks for a free axle under the gear's position and reports through result how well it fits. The
// returned node has a meaning only when result is not 0.
eng::Node* P0023::isInMatchAxiObject(XKSprite* gear, int& result) {
    result = 0;
    const eng::Vec2 at = gear->getPositionWorld();
    XKLayer* axi = m_sceneJson->getSubLayer("axi");
    eng::Node* axle = nullptr;
    int number = 0;
    for (int i = 1; i <= kLampCount; ++i) {
        axle = axi->getChildByName(numbered("shadow%d", i));
        XKBase* base = XKBase::convertToXKBase(axle);
        // Taken axles are passed over, so a gear dropped on one counts as dropped on nothing and
        // goes home without the shake.
        if (!base || axle->getTag() == kSeated) continue;
        if (base->getContentRectInWorld().containsPoint(at)) {
            result = 1;
            number = i;
            break;
        }
    }
    // The number follows the four letters of the gear's name: "gear3" leaves "3" and fits only
    // "shadow3".
    if (result == 1 && std::to_string(number) == gear->getName().substr(4)) {
        result = 2;
        // Taken already now, before the gear has glided into place, so no other gear can claim the
        // axle in the meantime.
        axle->setTag(kSeated);
    }
    return axle;
}

bool P0023::isFinishedInMacthAxi() {
    for (const auto& gear : m_gears)
        if (gear->getTag() == kFree) return false;
    return true;
}

// ---- 5. hints -----------------------------------------------------------------------------------------------------

void P0023::setIsTips(bool on) { m_tipsArmed = on; }
void P0023::setTipStep(tipsStep step) { m_tipStep = step; }
void P0023::resetUnHandleTime() { m_idleTime = 0; }

void P0023::gameTips(float dt) {
    // A disarmed clock stands still but keeps its value; starting over needs resetUnHandleTime.
    if (m_tipsArmed) m_idleTime += dt;
    if (m_idleTime < kHintSeconds) return;
    // Reset before the hint is given, so it comes again after another kHintSeconds without a
    // touch.
    resetUnHandleTime();
    switch (m_tipStep) {
    case kTipsGears:
        tipsGear();
        break;
    case kTipsHeldGear:
        tipsTouchGear();
        break;
    case kTipsCrank:
        if (m_arrow && !m_arrow->isPlayTipAni()) m_arrow->playTipAni(static_cast<ZPAniTypeArrow>(4), false, 0, 0);
        break;
    default:
        break;
    }
}

void P0023::tipsGear() {}

void P0023::tipsTouchGear() {
    if (!m_heldGear) return;
    if (m_ghostGear)
        InteractiveAnimation::tip(m_ghostGear.get(), ZPAniTypeTipBlinkFromHidden, 0, 1, false, 0, 1.0f, nullptr,
                                  nullptr);
    // The axle with the held gear's number: "gear4" leads to "shadow4".
    eng::Node* axle = m_sceneJson->getSubLayer("axi")->getChildByName("shadow" + m_heldGear->getName().substr(4));
    auto* ghost = dynamic_cast<XKSprite*>(m_heldGear->clone(false, true));
    if (!ghost || !axle) return;
    ghost->setVisible(true);
    // The hint blinks up from hidden, so the copy must start out transparent.
    ghost->setOpacity(0);
    ghost->setScale(1.0f / 1.1f);
    // The axle lies in the "axi" layer and the copy is added to the layout, so the position goes
    // through world coordinates.
    ghost->setPosition(m_sceneJson->convertToNodeSpace(getNodePointInWorld(axle)));
    m_sceneJson->addChild(ghost, kZGhost);
    m_ghostGear = ghost;
    InteractiveAnimation::tip(ghost, ZPAniTypeTipBlinkFromHidden, 0, 1, false, 0, 1.0f, nullptr, nullptr);
}

// ---- 6. the end ---------------------------------------------------------------------------------------------------

void P0023::onFinishedGame() {
    PemmyUtils::playParticle(m_sceneJson, "particles/finish.plist", eng::Vec2());
    scheduleOnce([this](float) { gotoNextScene(); }, 2.0f, "gotoNextSceneSchedule");
    // Written before the two seconds are over, so the record is complete when gotoNextScene hands
    // it over.
    getRecord()->finishMusicBox();
}

void P0023::gotoNextScene() {
    // The back button and the end timer both lead here; only the first call may hand over the
    // record and change the scene.
    if (m_left) return;
    m_left = true;
    hall::stopKeyedSounds({"P002:pemmy_intro03"});
    Loading::gotoScene(kP002Hall, m_holder.handOver());
}

void P0023::onBackClick() {
    Common::sound.play("Common:button");
    gotoNextScene();
}
