// Contents: 1. registration, process-wide values and rules  2. building a stage  3. entry, exit and
//           the per-frame work  4. the walk-in's hand-over  5. the hint arrows  6. look-ups
#include "game/scenes/kitchen_room/P003.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <algorithm>

namespace {

// ---- 1. registration, process-wide values and rules ----------------------------------------------
PLoader s_loader(kP003Kitchen, &P003::createSceneNode, &P003::asyncLoadSceneResource);

constexpr float kDefaultVoiceSeconds = 8.0f;
constexpr float kLongestVoiceSeconds = 10.0f;
constexpr float kWalkShortening = 2.0f;
constexpr float kThreeHeartsUnder = 90.0f;
constexpr float kTwoHeartsUpTo = 120.0f;
constexpr int kCountdownSeconds = 5;
constexpr int kArrowZOrder = 1000;
constexpr float kGameOkDelay = 0.5f;
constexpr int kGameOkDebounceMs = 500;
constexpr float kDefaultArrowSeconds = 3.0f;
constexpr const char* kSmallArrow = "game/p000_general/arrowSmall.png";
constexpr const char* kBentArrow = "game/p000_general/arrowBend.png";
constexpr float kBentArrowScale = 0.3f;
constexpr int kBentArrowTurns = 10;
constexpr float kBentArrowTurnSeconds = 0.2f;
constexpr float kBentArrowTurnDegrees = -30.0f;
constexpr float kSwitchBlinkSeconds = 0.2f;

// The message goes in as a "%s" argument, never as the format itself, so percent signs in a node
// name are printed as they are.
void kitchenLog(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message.c_str());
}

} // namespace

int64_t P003::kitchenStartTime = 0;
float P003::kitchenElapsedSeconds = 0;
int32_t P003::kitchenPackingMoveInFlag = 0;

// A 6 s voice gives 4 s; 0 s and 12 s both fall back to 8 and give 6 s. The max matters for voices
// shorter than the 2 s cut: 1.5 s gives 0, not a negative duration.
float P003::walkSeconds(float voiceSeconds) {
    if (voiceSeconds <= 0 || voiceSeconds > kLongestVoiceSeconds) voiceSeconds = kDefaultVoiceSeconds;
    return std::max(0.0f, voiceSeconds - kWalkShortening);
}

// The first bound is exclusive and the second inclusive: 89.9 gives 3, exactly 90 gives 2, exactly
// 120 still gives 2, and 120.1 gives 1.
int P003::heartsForBakingTime(float seconds) {
    if (seconds < kThreeHeartsUnder) return 3;
    if (seconds <= kTwoHeartsUpTo) return 2;
    return 1;
}

// The clamp runs in 64 bits before the cast, so a very long elapsed time cannot wrap in the int. 2
// s shows 3, 7 s shows 0, and a negative time shows 5.
int P003::countdownShown(int64_t elapsedSeconds) {
    return static_cast<int>(std::clamp<int64_t>(kCountdownSeconds - elapsedSeconds, 0, kCountdownSeconds));
}

// Seconds 0, 1 and 2 read 4, 7 and 10 from the table; everything else, negative values included,
// gets 12. The range test must come before the index.
float P003::fanStepBaking(int64_t elapsedSeconds) {
    static const float steps[] = {4, 7, 10};
    return elapsedSeconds >= 0 && elapsedSeconds < 3 ? steps[elapsedSeconds] : 12.0f;
}

// All bounds are exclusive, so a glow of exactly 200 turns by 7 and one of exactly 50 by 1. At 0
// or below the fan stands still.
float P003::fanStepCooling(float glow) {
    if (glow > 200) return 10;
    if (glow > 150) return 7;
    if (glow > 100) return 4;
    if (glow > 50) return 2;
    if (glow > 0) return 1;
    return 0;
}

eng::Node* P003::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P003>(arg); }

void P003::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutWalkIn, nullptr, {}); }

P003::P003() = default;

// The particle pointers are only dropped here, not deleted, because their moulds own them.
P003::~P003() {
    m_ingredientBag.filterList.clear();
    m_heatParticles.clear();
}

void P003::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// ---- 2. building a stage --------------------------------------------------------------------------

bool P003::init() {
    if (!PBase::init()) return false;
    switch (getStage()) {
    case kStageWalkIn:
        initSceneJson(kLayoutWalkIn);
        break;
    case kStageDough:
        m_doughStep = kStepMixing;
        m_ingredientBag.filterList = {{1, false}, {2, false}, {3, false}};
        m_arrowShown = true;
        initSceneJson(kLayoutDough);
        // The arrow stands on the mixer head, so it waits for the same check as the stage.
        if (!doughNodesPresent()) break;
        // Only reached when every dough node was found, which is why initArrow() can use its nodes
        // without testing them. When one is missing, init() still returns true and the scene opens
        // without arrow, mixing or per-frame work.
        initArrow();
        initMakeCake();
        // Of the stages set up here only the dough stage schedules update(), so update() has just
        // the two dough steps to tell apart.
        scheduleUpdate();
        break;
    case kStageOven:
        m_firstFinish = true;
        initSceneJson(kLayoutOven);
        if (m_sceneJson) initRoastGameStatus();
        break;
    case kStagePacking:
        kitchenPackingMoveInFlag = 1;
        initSceneJson(kLayoutPacking);
        break;
    default:
        break;
    }
    return true;
}

// ---- 3. entry, exit and the per-frame work --------------------------------------------------------

void P003::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // A layout that failed to load leaves the stage idle: no walk, clock, schedule or observer is
    // started.
    if (!m_sceneJson) return;
    switch (getStage()) {
    case kStageWalkIn:
        npcWalkIn();
        break;
    case kStageDough:
        // Taken after the transition, so the time spent opening the scene does not count towards
        // the hearts.
        kitchenStartTime = XKUtils::millisecond();
        arrowBegin(2, 1, 3);
        // Does nothing when init() stopped before initArrow(), since m_arrow is then null.
        break;
    case kStageOven:
        airFanMove(0);
        break;
    case kStagePacking:
        initOutfitStatus();
        BoxMoveInScene();
        // An interval of 0 runs the check once per frame.
        schedule([this](float dt) { outFiterGoodUpdate(dt); }, 0, "outFiterGoodUpdate");
        // Registered under this scene as the target, which is what lets onExit() take it out
        // again.
        eng::NotificationCenter::getInstance()->addObserver(
            this, Box2dHandlerP003::kDropMessage, [this](eng::RefCounted* object) { checkOutFitGoodCrash(object); });
        break;
    default:
        break;
    }
}

void P003::onExit() {
    PBase::onExit();
    // The observer's lambda holds a plain pointer to this scene; left registered, the next drop
    // message would call into a scene that may be gone.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

void P003::update(float) {
    if (m_doughStep == kStepMixing)
        blenderUpdate();
    else
        moldProcessUpdate();
}

// ---- 4. the walk-in's hand-over ---------------------------------------------------------------------

void P003::GameOk() {
    // Repeated calls within 500 ms are dropped, so one press cannot queue several scene changes.
    if (!XKUtils::canClick("gameResume", kGameOkDebounceMs)) return;
    // The stage number travels as the pointer's value and is never dereferenced; getStage() casts
    // it back, so 2 arrives as 2.
    runActionDelay(kGameOkDelay, [] { Loading::gotoScene(kP003Kitchen, reinterpret_cast<void*>(kStageDough)); });
}

// ---- 5. the hint arrows -------------------------------------------------------------------------------

void P003::initArrow() {
    TipArrowSprite* arrow = TipArrowSprite::create(kSmallArrow, eng::Vec2(), 0, 1);
    // On failure m_arrow stays null, and the other arrow methods test for that.
    if (!arrow) return;
    m_arrow = arrow;
    arrow->setRotation(90);
    arrow->setFlippedY(true);
    arrow->saveCurrentRotation();
    eng::Node* head = node("headLayer");
    const eng::Size headSize = sprite("blenderHead")->getContentSize();
    // The arrow is a child of the layout, so the head's position is converted to layout space
    // first. A head at (300, 400) sized 200 x 100 puts the arrow at (430, 510).
    const eng::Vec2 at = inLayout(head) + eng::Vec2(headSize.width * 0.5f + 30, headSize.height + 10);
    arrow->updatePosition(at);
    m_sceneJson->addChild(arrow, kArrowZOrder);
}

// Zero or less means the default of 3 s for either time, so (2, 0.5, 0) waits 0.5 s with an
// interval of 3 s, and a start without any delay cannot be asked for.
void P003::arrowBegin(int kind, float delay, float interval) {
    if (!m_arrow) return;
    m_arrow->playTipAni(static_cast<ZPAniTypeArrow>(kind), true, delay <= 0 ? kDefaultArrowSeconds : delay,
                        interval <= 0 ? kDefaultArrowSeconds : interval);
}

void P003::arrowEnd() {
    if (m_arrow) m_arrow->stopTipAni();
}

void P003::arrowRoatationEnd() { arrowEnd(); }

void P003::putDownArrowTip() {
    m_arrowShown = true;
    if (!m_arrow) return;
    // The rest place lies another 100 above where the arrow is moved, so the downward slide ends
    // on the head instead of below it.
    const eng::Vec2 moved(inLayout(node("blenderLayerPos")).x + 200, m_arrow->getPositionY() + 100);
    // With blenderLayerPos at x 400 and the arrow at y 300, the arrow moves to (600, 400) and its
    // saved position to (600, 500). The height builds on the arrow's present y, so it depends on
    // where the arrow stood before.
    m_arrow->setPosition(moved);
    m_arrow->setSavedPosition(moved + eng::Vec2(0, 100));
    m_arrow->setRotation(-90);
    m_arrow->saveCurrentRotation();
    arrowBegin(2, 0.5f, 0);
}

void P003::putDownBowlArrowTip() {
    m_arrowShown = true;
    if (!m_arrow) return;
    m_arrow->updatePosition(inLayout(node("blenderLayerPos")) + eng::Vec2(0, 180));
    m_arrow->setRotation(-90);
    m_arrow->saveCurrentRotation();
    arrowBegin(0, 2, 0);
}

void P003::initRorationArrow() {
    // The old arrow goes first; if creating the new one then fails, m_arrow is null and later
    // arrow calls do nothing.
    if (m_arrow) {
        m_arrow->setVisible(false);
        m_arrow->removeFromParentAndCleanup(true);
        m_arrow = nullptr;
    }
    TipArrowSprite* arrow = TipArrowSprite::create(kBentArrow, eng::Vec2(), 0, 1);
    if (!arrow) return;
    m_arrow = arrow;
    arrow->setScale(kBentArrowScale);
    // arrowRotationBegin() restores the saved scale, so 0.3 has to be saved as well as set.
    arrow->setSavedScaleX(kBentArrowScale);
    arrow->setSavedScaleY(kBentArrowScale);
    arrow->setFlippedX(true);
    arrow->updatePosition(eng::Vec2(20, 40));
    // As a child of the bowl the arrow moves along with it, and (20, 40) is in the bowl's own
    // space.
    node("bowlLayer")->addChild(arrow, kArrowZOrder);
}

// The ten turns run with the arrow shown and fade out once after them: a turning arrow that blinks
// out after every 30 degrees reads as flicker, not as "turn the bowl".
void P003::arrowRotationBegin(float delay) {
    if (!m_arrow) return;
    TipArrowSprite* arrow = m_arrow.get();
    arrow->setVisible(true);
    // Stopped before the saved values are restored, so that no earlier turn keeps running beside
    // the new one or shifts the start angle.
    arrow->stopAllActions();
    arrow->restoreSavedScale(0);
    arrow->restoreSavedPosition(0);
    arrow->restoreSavedRotation(0);
    // RotateBy is relative: ten turns of -30 add up to -300 degrees in 2 s, and the next cycle
    // carries on from that angle. The fade-in brings the arrow back after the closing fade-out.
    auto* turn = eng::Spawn::create(eng::FadeIn::create(kBentArrowTurnSeconds),
                                    eng::RotateBy::create(kBentArrowTurnSeconds, kBentArrowTurnDegrees));
    arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::Delay::create(delay), eng::Repeat::create(turn, kBentArrowTurns), eng::FadeOut::create(0.2f))));
}

// ---- switches (the mixer's and the oven's) -----------------------------------------------------------------

void P003::startBlinking(XKButton* button, const char* normal, const char* blink) {
    if (!button) return;
    // One blink cycle lasts 0.4 s. The callbacks keep the two picture names as bare pointers, so
    // the strings must outlive the action, as literals do.
    button->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::Delay::create(kSwitchBlinkSeconds),
        eng::CallFunction::create([button, blink] { button->loadSpriteTexture(blink, false, true); }),
        eng::Delay::create(kSwitchBlinkSeconds),
        eng::CallFunction::create([button, normal] { button->loadSpriteTexture(normal, false, true); }))));
}

void P003::stopBlinking(XKButton* button, const char* normal) {
    if (!button) return;
    // Stops every action on the button, not just the blinking. The picture is then set explicitly,
    // since the blink may have ended on the other one.
    button->stopAllActions();
    button->loadSpriteTexture(normal, false, true);
}

// Without callbacks a switch still keeps its place: a drag never moves it.
void P003::wireSwitch(eng::Node* n, const std::function<bool(eng::Node*, XKTouchEvent*)>& touchAble,
                      const std::function<void(eng::Node*, XKTouchEvent*)>& touchEnded) {
    XKBase* base = XKBase::convertToXKBase(n);
    if (!base) return;
    base->noClickMoveEffect();
    base->setOnTouchAble(touchAble);
    base->setOnWillMoveTo([](eng::Node*, XKTouchEvent*) { return false; });
    base->setOnTouchEnded(touchEnded ? touchEnded : [](eng::Node*, XKTouchEvent*) {});
}

// ---- 6. look-ups ------------------------------------------------------------------------------------

bool P003::stageNodesPresent(const char* const* names, int count) const {
    // Without a layout the loop is skipped and the answer is false with no log line. The first
    // missing name ends the loop, so at most one is logged.
    bool all = m_sceneJson != nullptr;
    for (int i = 0; all && i < count; ++i)
        if (!m_sceneJson->getSubNode(names[i])) {
            kitchenLog("P003::stageNodesPresent", std::string("the layout lacks ") + names[i] + "; stage not started");
            all = false;
        }
    return all;
}

eng::Node* P003::node(const char* name) const { return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr; }

XKSprite* P003::sprite(const char* name) const { return m_sceneJson ? m_sceneJson->getSubSprite(name) : nullptr; }

XKLayer* P003::layer(const char* name) const { return m_sceneJson ? m_sceneJson->getSubLayer(name) : nullptr; }

eng::Vec2 P003::inLayout(eng::Node* n) const {
    // A node without a parent, or a scene without a layout, gives the node's raw position; a null
    // node gives a default Vec2.
    if (!n || !n->getParent() || !m_sceneJson) return n ? n->getPosition() : eng::Vec2();
    // A node's position is in its parent's space, so it goes through world space into the
    // layout's. At (10, 20) in an unscaled, unrotated parent whose origin lies at (100, 50) in the
    // layout, it comes out as (110, 70).
    return m_sceneJson->convertToNodeSpace(n->getParent()->convertToWorldSpace(n->getPosition()));
}
