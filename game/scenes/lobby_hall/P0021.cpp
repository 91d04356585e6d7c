// The fireplace's frame: building, the three phases, the logs, the sliding board and hand, the blurred
// room, the hints and the way back. The match is in P0021Match.cpp.
// Contents: 1. registration and building  2. phases and sliding pieces  3. logs  4. hints  5. the end
#include "game/scenes/lobby_hall/P0021.h"

#include "audio/AudioEngine.h"
#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/io/PropertyList.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <string>

namespace {

// Namespace-scope object, so it is built during static initialisation, before any scene exists. It
// ties the scene number to the two static functions below.
PLoader s_loader(kP002Fire, &P0021::createSceneNode, &P0021::asyncLoadSceneResource);

const char* const kHandFile = "game/p000_general/hand03.png";
// Added in the log's parent space, so a finger at (300, 200) there holds the log at (260, 230).
const eng::Vec2 kLogFingerOffset(-40, 30);

} // namespace

// ---- 1. registration and building ------------------------------------------------------------------------

eng::Node* P0021::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0021>(arg); }

// Uses the same layout path as init(), so the two must go on naming one file.
void P0021::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

P0021::~P0021() = default;

// The order matters: initData() reads m_sceneJson without a check, and initEvent() binds the logs
// that initData() collects. A missing layout therefore makes init() fail before either runs.
bool P0021::init() {
    if (!PBase::init()) return false;
    initNextButton();
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    initData();
    initEvent();
    return true;
}

XKSprite* P0021::subSprite(const char* name) const { return m_sceneJson->getSubSprite(name); }

void P0021::initData() {
    m_holder.take(m_sceneArg, false);
    XKLayer* board = m_sceneJson->getSubLayer("boardBox");
    // The layout's position becomes the board's "out" position, which moveInOutBoard() reads back.
    // Saving after the board has moved would lose it.
    board->saveCurrentProperties();
    for (eng::Node* child : board->getChildByName("box")->getChildren()) {
        auto* log = dynamic_cast<XKSprite*>(child);
        // Children of the box that are not sprites are passed over, so decoration there cannot
        // become a draggable log.
        if (!log) continue;
        // The saved position is the log's home and the saved scale its resting size. landLog(),
        // sendLogHome() and the 1.2 enlargement on touch all start from them.
        log->saveCurrentProperties();
        m_logs.emplace_back(log);
    }
    XKLayer* hand = m_sceneJson->getSubLayer("matchstickBox");
    hand->saveCurrentProperties();
    hand->setLocalZOrder(kZRaised);
    subSprite("match")->saveCurrentProperties();
    subSprite("matchBox")->setLocalZOrder(kZRaised);
    m_hand = XKSprite::create(kHandFile, true);
    // The hand picture may be missing. The scene still plays then, because playHandleTipsAni() and
    // stopHandleTips() both test m_hand.
    if (m_hand) {
        // Anchored at its top-left corner, so that corner is what travels between the points given
        // to playHandleTipsAni().
        m_hand->setAnchorPoint(eng::Vec2(0, 1));
        m_hand->setPosition(0, 0);
        m_hand->setVisible(false);
        m_sceneJson->addChild(m_hand.get(), kZHand);
    }
    loadMakeFireConfig();
}

// Needs m_logs filled. The type given here comes back in the touch callbacks, which use it to tell
// a log from the match.
void P0021::initEvent() {
    for (const auto& log : m_logs)
        hall::bindPlacedNode(this, log.get(), kTouchLog);
    hall::bindPlacedNode(this, subSprite("match"), kTouchMatch);
}

void P0021::loadMakeFireConfig() {
    // Missing keys give 0, which matters for maxMakeFireTime: at 0 each stroke counts as too slow
    // in makeFire(), and no match can light.
    const eng::ValueMap tuning = eng::PropertyList::readMapFromFile(kTuningFile);
    m_tuning.minScrollDistance = hall::tuningValue(tuning, "MinScrollDistance");
    m_tuning.maxScrollDistance = hall::tuningValue(tuning, "MaxScrollDistance");
    m_tuning.minMakeFireTime = hall::tuningValue(tuning, "MinMakeFireTime");
    m_tuning.maxMakeFireTime = hall::tuningValue(tuning, "MaxMakeFireTime");
    m_tuning.minRiveMatchTime = hall::tuningValue(tuning, "MinRiveMatchTime");
    m_tuning.maxRiveMatchTime = hall::tuningValue(tuning, "MaxRiveMatchTime");
}

eng::Vec2 P0021::getNodePointInWorld(eng::Node* node) { return hall::nodePointInWorld(node); }
eng::Vec2 P0021::getNodePointInNode(eng::Node* node, const eng::Vec2& world) {
    return hall::worldPointInParent(node, world);
}
eng::Vec2 P0021::getPointInNode(eng::Node* node, const eng::Vec2& world) { return node->convertToNodeSpace(world); }

void P0021::setUseMach(useMatch phase) { m_useMatch = phase; }

// The extra node gets the opposite state to the list, so enabling the sprites disables it. Phase 1
// passes null and changes the logs alone.
void P0021::setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& nodes, bool enabled, eng::Node* other) {
    for (const auto& node : nodes)
        node->setEnabled(enabled, true);
    if (XKBase* base = XKBase::convertToXKBase(other)) base->setEnabled(!enabled, true);
}

// ---- 2. phases and sliding pieces ---------------------------------------------------------------------------

void P0021::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // Phase 1 waits for the transition to end, so the board's slide and the spoken intro do not
    // start under it. Per-frame updates, and with them the hint clock, begin after that.
    changeDispose(1);
    scheduleUpdate();
}

void P0021::update(float dt) { gameTips(dt); }

// Drives the scene forward: the end of the transition enters phase 1, the last landed log phase 2
// and the burning match in the fireplace phase 3. Other numbers do nothing.
void P0021::changeDispose(int phase) {
    if (!m_sceneJson) return;
    switch (phase) {
    case 1:
        moveInOutBoard(true, 0.5f);
        setEventEnable(m_logs, true, nullptr);
        // Set well before the match is shown, so its first touch in phase 2 already finds the
        // right case in disposeFireMatchAble().
        setUseMach(kMatchInHand);
        setIsTips(true);
        setTipStep(kTipsLog);
        Common::sound.play("P002:pemmy_intro02");
        break;
    case 2:
        moveInOutBoard(false, 0);
        // The board leaves at once and the blur follows after 1 s. By then landLog() has added the
        // last log to m_placedLogs, so it appears in the blurred picture too.
        scheduleOnce([this](float) { createBlurSprite(); }, 1.0f, "showBlurShedule");
        scheduleOnce(
            [this](float) {
                showMacthBox(true, 0.5f);
                // The match takes touches when its hand has arrived, not while it slides. The box
                // and the hand start 1.5 + 0.5 = 2 s after phase 2 begins.
                moveInOutPemmyHandle(true, 0.5f, [this] { subSprite("match")->setEnabled(true, true); });
            },
            1.5f, "changeSchedule");
        break;
    case 3:
        // Once the fire burns, the timed ending is the way out, so the back button goes first. The
        // next-button handler ignores its arguments and can be called with nulls to start that
        // ending.
        hideBackButton();
        onNextButtonClick(nullptr, nullptr);
        break;
    default:
        break;
    }
}

void P0021::moveInOutBoard(bool in, float delay) {
    XKLayer* board = m_sceneJson->getSubLayer("boardBox");
    // The saved position is the goal for moving out. Moving in replaces y alone, so the board
    // slides vertically.
    eng::Vec2 target = board->getSavedPosition();
    if (in) {
        target.y = 5;
        scheduleOnce([](float) { Common::sound.play("Common:sfx_03"); }, delay, "moveInOutBoardSchedule");
    }
    InteractiveAnimation::move(board, ZPAniTypeMoveSlowGlide, target, delay, 0, eng::Vec2(), 1);
}

void P0021::showMacthBox(bool show, float delay) {
    if (!show) return;
    InteractiveAnimation::show(subSprite("matchBox"), ZPAniTypeShowPopIn, delay, 1.0f, 0.3f, nullptr, nullptr);
    scheduleOnce([](float) { Common::sound.play("Common:jelly"); }, delay, "moveInOutBoardSchedule");
}

void P0021::moveInOutPemmyHandle(bool in, float delay, const std::function<void()>& done) {
    XKSprite* match = subSprite("match");
    // Off for the whole slide, in either direction. The caller must switch the match on again in
    // its callback, or it stays untouchable.
    match->setEnabled(false, true);
    match->restoreSavedScale(0);
    XKLayer* hand = m_sceneJson->getSubLayer("matchstickBox");
    eng::Vec2 target = hand->getSavedPosition();
    if (in) {
        // Taking the match hid it, so the next one brought in has to be shown again.
        match->setVisible(true);
        target.y = -10;
        scheduleOnce([](float) { Common::sound.play("Common:movein02"); }, delay, "moveInOutPemmyHandleSchedle");
    }
    // The callback is given as the move's second one, and may be empty when the hand goes out.
    InteractiveAnimation::move(hand, ZPAniTypeMoveSlowGlide, target, delay, 0, eng::Vec2(), 1, nullptr, done);
}

void P0021::createBlurSprite() {
    std::vector<eng::Node*> room;
    for (const char* name : {"bg00", "bg01", "bg10", "bg11"})
        room.push_back(subSprite(name));
    // The placed copies are blurred along with the four background pieces, since they now belong
    // to the room.
    for (const auto& log : m_placedLogs)
        room.push_back(log.get());
    hall::BlurredRoom blurred = hall::blurRoom(room, m_winSize, m_visibleOrigin);
    if (!blurred.sprite) return;
    // An earlier blur leaves the tree first, so two never lie on top of each other.
    if (m_blur) m_blur->removeFromParent();
    m_blur = blurred.sprite;
    // Held beside the sprite so the pass nodes stay alive as long as the scene keeps them.
    m_blurPasses = std::move(blurred.passes);
    m_sceneJson->addChild(m_blur.get(), kZPlaced);
    m_blur->runAction(eng::FadeIn::create(0.5f));
}

// ---- 3. logs -----------------------------------------------------------------------------------------------------

bool P0021::onTouchBegan(eng::Node* node, XKTouchEvent* event, int type) {
    setIsTips(false);
    // Must come before the handlers below: they preset m_idleTime to bring a hint forward, and a
    // later reset would wipe that out.
    resetUnHandleTime();
    auto* sprite = dynamic_cast<XKSprite*>(node);
    if (type == kTouchLog)
        disposeMacthLogAble(sprite, event);
    else
        disposeFireMatchAble(sprite, event->touch);
    return true;
}

bool P0021::onTouchMoved(eng::Node* node, XKTouchEvent* event, int type) {
    auto* sprite = dynamic_cast<XKSprite*>(node);
    if (type == kTouchLog) {
        // Phases 1 and 2 carry an unlit match and phases 3 and 4 a burning one. Within each pair,
        // the handler picks the hidden original's copy or the loose copy itself.
        disposeMacthLogMove(sprite, event);
    } else if (m_useMatch == kMatchInHand || m_useMatch == kMatchOut) {
        disposeFireMatchMove1(sprite, event->touch);
    } else if (m_useMatch == kMatchBurningInHand || m_useMatch == kMatchBurningOut) {
        disposeFireMatchMove2(sprite, event->touch);
    }
    return false;
}

void P0021::onTouchEnded(eng::Node* node, XKTouchEvent*, int type) {
    setIsTips(true);
    // Without a held log tipsShowLog() does nothing, so no new ghost can appear after the finger
    // lifts.
    m_touchedLog.reset();
    auto* sprite = dynamic_cast<XKSprite*>(node);
    if (type == kTouchLog) {
        disposeMacthLogEnd(sprite);
        return;
    }
    if (m_useMatch == kMatchInHand || m_useMatch == kMatchOut)
        disposeFireMatchEnd1(sprite);
    else if (m_useMatch == kMatchBurningInHand || m_useMatch == kMatchBurningOut)
        disposeFireMatchEnd2(sprite);
    // Released after the end handlers have run. The two per-frame checks stop here as well, so a
    // match left lying on the strip or near the fireplace is not tested.
    m_touchedMatch.reset();
    m_matchTouch.reset();
    unschedule("makeFireSchedle");
    unschedule("checkIsInFireplaceSchedule");
}

// Hides the real log and shows a clone that follows it. From here on the code moves the hidden log
// and the clone trails after it. A user reference on the log means that a clone exists.
XKSprite* P0021::makeDragCopy(XKSprite* log) {
    auto* copy = dynamic_cast<XKSprite*>(log->clone(false, true));
    if (!copy) return nullptr;
    // Set up before the log is moved, so the clone goes along from the first step.
    copy->followNode(log, eng::Vec2(), true, true);
    m_sceneJson->addChild(copy, kZPlaced);
    log->setVisible(false);
    log->setUserRef(copy);
    log->setEnabled(false, true);
    return copy;
}

void P0021::disposeMacthLogAble(XKSprite* log, XKTouchEvent* event) {
    m_touchedLog = log;
    // Starting at 1 s instead of 0 brings the place hint after 2 s of holding, because
    // kHintSeconds is 3.
    m_idleTime = 1.0f;
    setIsTips(true);
    setTipStep(kTipsShowLog);
    stopHandleTips();
    log->runAction(eng::ScaleTo::create(0.1f, log->getSavedScaleX() * 1.2f, log->getSavedScaleY() * 1.2f));
    // A log that is already hidden has its clone, and a second one must not be made.
    if (!log->isVisible()) return;
    const eng::Vec2 target = getNodePointInNode(log, event->touch->getLocation()) + kLogFingerOffset;
    // Without a clone the log stays visible and in place, and disposeMacthLogMove() can try again.
    if (!makeDragCopy(log)) return;
    InteractiveAnimation::move(log, ZPAniTypeMoveSnap, target, 0, 0, eng::Vec2(), 1);
}

void P0021::disposeMacthLogMove(XKSprite* log, XKTouchEvent* event) {
    const eng::Vec2 finger = event->touch->getLocation();
    // Touch-down normally made the clone and hid the log, so the other branch does the carrying.
    // This one retries when that clone failed and the finger has really dragged.
    if (log->isVisible() && event->isDragOut(30, 50, 10)) {
        if (XKSprite* copy = makeDragCopy(log)) copy->setPosition(getPointInNode(m_sceneJson, finger));
    } else if (log->getUserRef()) {
        log->setPosition(getNodePointInNode(log, finger) + kLogFingerOffset);
    }
}

void P0021::disposeMacthLogEnd(XKSprite* log) {
    // A ghost exists if the log was held long enough for its hint. It goes with the touch, and the
    // hints return to showing a log to pick.
    if (m_ghostLog) {
        m_ghostLog->removeFromParent();
        m_ghostLog.reset();
        setTipStep(kTipsLog);
    }
    // Ends the snap to the finger and the growing, which would otherwise run against the move that
    // follows.
    log->stopAllActions();
    // No clone means the log never left the board, so its size is all there is to undo.
    if (!log->getUserRef()) {
        log->restoreSavedScale(0);
        return;
    }
    // Three results are told apart: the log's own outline lands it, a wrong outline shakes it and
    // then sends it home, and no outline sends it straight home.
    bool found = false;
    eng::Node* place = checkIsInMacthLog(log, found);
    if (place) {
        landLog(log, place);
    } else if (found) {
        InteractiveAnimation::tip(log, ZPAniTypeTipShake, 0, 3, false, 0, 1.0f, nullptr,
                                  [this, log] { sendLogHome(log); });
    } else {
        sendLogHome(log);
    }
}

void P0021::landLog(XKSprite* log, eng::Node* place) {
    auto* copy = dynamic_cast<XKSprite*>(log->getUserRef());
    eng::RefPtr<XKSprite> keep(copy);
    // The hidden log goes back to its home while its clone stays in the room. It keeps its user
    // reference and stays hidden, so randomTipsLog() does not pick it again.
    InteractiveAnimation::move(log, ZPAniTypeMoveGlide, log->getSavedPosition(), 0, 0, eng::Vec2(), 1, [log] {
        log->restoreSavedScale(0);
        log->setEnabled(false, true);
        Common::sound.play("P002:sfx_01");
    });
    // Must come before the clone's own move, or the clone would follow the log back to the board.
    copy->followNode(nullptr);
    const eng::Vec2 target = copy->getParent()->convertToNodeSpace(getNodePointInWorld(place));
    copy->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::Ease::inOut(eng::MoveTo::create(0.2f, target), 1),
                           eng::ScaleTo::create(0.2f, log->getSavedScaleX(), log->getSavedScaleY())),
        eng::CallFunction::create([this, place, copy] {
            // Hiding the outline is what marks it as filled, so it has to happen before
            // isMacthLogFinished() looks.
            place->setVisible(false);
            if (isMacthLogFinished()) {
                PemmyUtils::playParticle(m_sceneJson->getSubLayer("fireplaceBox"), "particles/correct01.plist",
                                         eng::Vec2());
                changeDispose(2);
            }
            // From now on the list holds a reference to the clone, and createBlurSprite() draws it
            // into the room.
            m_placedLogs.emplace_back(copy);
        })));
}

void P0021::sendLogHome(XKSprite* log) {
    InteractiveAnimation::move(
        log, ZPAniTypeMoveGlide, log->getSavedPosition(), 0, 0, eng::Vec2(), 1,
        [log] {
            log->restoreSavedScale(0);
            log->setEnabled(false, true);
        },
        [log] {
            if (auto* copy = dynamic_cast<eng::Node*>(log->getUserRef())) {
                // The clone stops following before it leaves the tree, so it no longer depends on
                // the log.
                if (XKBase* base = XKBase::convertToXKBase(copy)) base->followNode(nullptr);
                copy->removeFromParent();
            }
            // Clearing the reference lets the log be dragged again: the next touch makes a fresh
            // clone.
            log->setUserRef(nullptr);
            log->setVisible(true);
            log->setEnabled(true, true);
        });
}

// Tests the log's own position, not the finger's. found is set to true here but never to false, so
// the caller must start it at false.
eng::Node* P0021::checkIsInMacthLog(XKSprite* log, bool& found) {
    const eng::Vec2 at = log->getPositionWorld();
    // Pairs by the name's tail: "log2" gives "2", and so does "hint2" after four letters. substr()
    // throws if a log's name is shorter than three characters.
    const std::string number = log->getName().substr(3);
    for (eng::Node* child : m_sceneJson->getSubLayer("hint")->getChildren()) {
        XKBase* place = XKBase::convertToXKBase(child);
        if (!place || !place->getContentRectInWorld().containsPoint(at)) continue;
        // The search goes on after a wrong outline, because outlines may overlap and the right one
        // may come later.
        found = true;
        if (number == child->getName().substr(4)) return child;
    }
    return nullptr;
}

// The outlines' visibility is the whole record of progress, so anything else that hides one would
// count as a placed log.
bool P0021::isMacthLogFinished() {
    for (eng::Node* child : m_sceneJson->getSubLayer("hint")->getChildren())
        if (child->isVisible()) return false;
    return true;
}

// ---- 4. hints ---------------------------------------------------------------------------------------------------

void P0021::setIsTips(bool on) { m_tipsRunning = on; }
void P0021::setTipStep(tipsStep step) { m_tipStep = step; }
void P0021::resetUnHandleTime() { m_idleTime = 0; }

void P0021::gameTips(float dt) {
    if (m_tipsRunning) m_idleTime += dt;
    // The limit is tested even while the clock is paused; pausing keeps the time already counted.
    // After a hint the count restarts, so hints come 3 s apart.
    if (m_idleTime < kHintSeconds) return;
    resetUnHandleTime();
    switch (m_tipStep) {
    case kTipsLog:
        tipsLog();
        break;
    case kTipsShowLog:
        tipsShowLog();
        break;
    case kTipsMatch:
        tipsMatch();
        break;
    case kTipsFiring:
        tipsFiring();
        break;
    default:
        break;
    }
}

void P0021::playHandleTipsAni(const eng::Vec2& from, const eng::Vec2& to, bool repeat, float delay) {
    stopHandleTips();
    if (!m_hand) return;
    m_hand->setPosition(m_sceneJson->convertToNodeSpace(from));
    m_hand->setOpacity(0);
    m_hand->setVisible(true);
    // Both points arrive in world space. Place puts the hand back at the start of each round,
    // which lasts 0.2 + 1 + 0.2 + 3 = 4.4 s. The hand is gone after 1.4 s, so a new hint 3 s later
    // cuts off nothing but the pause.
    eng::ActionInterval* once =
        eng::Sequence::create(eng::Place::create(m_sceneJson->convertToNodeSpace(from)), eng::Show::create(),
                              eng::FadeIn::create(0.2f), eng::MoveTo::create(1.0f, m_sceneJson->convertToNodeSpace(to)),
                              eng::FadeOut::create(0.2f), eng::Hide::create(), eng::Delay::create(3.0f));
    eng::ActionInterval* run = repeat ? static_cast<eng::ActionInterval*>(eng::RepeatForever::create(once)) : once;
    m_hand->runAction(delay > 0 ? eng::Sequence::create(eng::Delay::create(delay), run) : run);
}

void P0021::stopHandleTips() {
    if (!m_hand) return;
    m_hand->stopAllActions();
    m_hand->setPosition(0, 0);
    m_hand->setVisible(false);
}

XKSprite* P0021::randomTipsLog() {
    if (isMacthLogFinished()) return nullptr;
    std::vector<XKSprite*> visible;
    for (const auto& log : m_logs)
        if (log->isVisible()) visible.push_back(log.get());
    // An empty list would leave no valid index. It happens when the unplaced logs are hidden, for
    // example while one is held.
    if (visible.empty()) return nullptr;
    return visible[XKUtils::randomInt(static_cast<int>(visible.size()))];
}

void P0021::tipsLog() {
    XKSprite* log = randomTipsLog();
    if (!log) return;
    eng::Node* place = m_sceneJson->getSubLayer("hint")->getChildByName("hint" + log->getName().substr(3));
    if (!place) return;
    playHandleTipsAni(getNodePointInWorld(log), getNodePointInWorld(place), true, 0);
}

// Makes the ghost once per touch and then just blinks it again at each hint.
void P0021::tipsShowLog() {
    if (!m_touchedLog) return;
    if (!m_ghostLog) {
        eng::Node* place = m_sceneJson->getSubLayer("hint")->getChildByName("hint" + m_touchedLog->getName().substr(3));
        auto* ghost = dynamic_cast<XKSprite*>(m_touchedLog->clone(false, true));
        if (!ghost || !place) return;
        // The held log is hidden at this moment and the clone is taken from it, so the ghost must
        // be shown explicitly. Opacity 0 keeps it unseen until the blink.
        ghost->setVisible(true);
        ghost->setOpacity(0);
        ghost->setPosition(m_sceneJson->convertToNodeSpace(getNodePointInWorld(place)));
        // Below kZPlaced, so the log in the child's hand is drawn over the ghost.
        m_sceneJson->addChild(ghost, kZGhost);
        m_ghostLog = ghost;
    }
    InteractiveAnimation::tip(m_ghostLog.get(), ZPAniTypeTipBlinkFromHidden, 0, 1, false, 0, 1.0f, nullptr, nullptr);
}

// ---- 5. the end -------------------------------------------------------------------------------------------------

void P0021::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    // With the second delay in onFinishedGame(), the scene leaves 3.5 + 2 = 5.5 s after phase 3
    // begins.
    scheduleOnce([this](float) { onFinishedGame(); }, kFinishDelay, "onFinishedGameSchedule");
}

void P0021::onFinishedGame() {
    PemmyUtils::playParticle(m_sceneJson, "particles/finish.plist", eng::Vec2());
    scheduleOnce([this](float) { gotoNextScene(); }, kLeaveDelay, "gotoNextSceneSchedule");
    // The record is marked before the scene change, because gotoNextScene() hands it over.
    getRecord()->finishFire();
}

void P0021::gotoNextScene() {
    // The back button and the ending timer can both get here, and the record must be handed over
    // once.
    if (m_left) return;
    m_left = true;
    // The burning match's sounds belong to this scene: none of them may follow the child into the hall.
    if (m_catchFireEffect >= 0) eng::audio::AudioEngine::setFinishCallback(m_catchFireEffect, nullptr);
    hall::stopKeyedSounds({"P002:sfx_04", "P002:pemmy_intro02", "P002:sfx_03", "P002:sfx_22"});
    Loading::gotoScene(kP002Hall, m_holder.handOver());
}

void P0021::onBackClick() {
    Common::sound.play("Common:button");
    gotoNextScene();
}

void P0021::onExit() {
    // The callback holds this scene's pointer, so it must be cut before the scene goes away. Done
    // here too, since a scene can exit without passing through gotoNextScene().
    if (m_catchFireEffect >= 0) eng::audio::AudioEngine::setFinishCallback(m_catchFireEffect, nullptr);
    m_catchFireEffect = -1;
    PBase::onExit();
}
