// Contents: 1. registration and creation  2. set-up  3. hints  4. opening and practice throw
//           5. countdown  6. the frame and the match timer  7. touches on the scene  8. the end
#include "game/scenes/attic_snow_ski/P008.h"

#include "android/JavaActions.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Touch.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/MfCanvus.h"
#include "game/scenes/attic_snow_ski/PalyerBall.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kFrameKey = "P008::update";
constexpr const char* kHitSplashFile = "game/skeleton/p008/xueqiu";
constexpr const char* kSnowFile = "particles/snow.plist";
constexpr const char* kFingerFile = "game/p000_general/hand03.png";
constexpr const char* kHandFile = "game/p000_general/hand01.png";
constexpr const char* kCountdownDir = "game/p008_snowfight/";
constexpr const char* kGoFile = "game/p008_snowfight/gohint.png";
// The ball waits this far below its saved position, so both the opening and the rise after
// practice can bring it up from below.
constexpr float kParkDrop = 200.0f;
constexpr float kRiseTime = 0.5f;
constexpr int kHitSplashZ = 9999;
constexpr int kSnowZ = 1000;
constexpr int kArrowZ = 1000000;
constexpr int kCountdownZ = 900;
constexpr float kCountdownScale = 0.8f;
constexpr float kPracticeWalk = 220.0f;
constexpr float kWalkTime = 0.4f;
// Applied to the ball's height cut to a whole number: 605.9 becomes 605 and counts as a miss,
// 606.0 does not.
constexpr float kPracticeMissY = 606.0f;
constexpr float kSwipeHintRise = 300.0f;
constexpr float kEndParkX = -300.0f, kEndParkY = -400.0f;
const eng::Vec2 kSnowOffsets[] = {{-500, 400}, {-300, 400}, {300, 400}};

PLoader s_loader(kP008Snowfight, &P008::createSceneNode, &P008::asyncLoadSceneResource);

} // namespace

// Shared by all scenes of this class, so the constructor sets it back; otherwise a new game would
// carry on from the value the last one left.
int P008::s_splashZ = P008::kSplashFirstZ;

// ---- 1. registration and creation ----------------------------------------------------------------

eng::Node* P008::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P008>(arg); }

void P008::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

void P008::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// At least one heart is given, even for no hits: 0 to 15 hits give 1, 16 to 30 give 2, and 31 or
// more give 3.
int P008::heartsFor(int hitCount) {
    if (hitCount >= 31) return 3;
    return hitCount >= 16 ? 2 : 1;
}

P008::P008() {
    s_splashZ = kSplashFirstZ;
    XKUtils::randomize();
    // Ten thresholds based on 4, 8, 12 and so on up to 40, each raised by its own random amount,
    // so they differ from game to game.
    for (int k = 1; k <= 10; ++k)
        toneMilestones.push_back(4 * k + XKUtils::randomInt(3));
}

// The listener's lambdas hold a bare pointer to this scene, so the listener has to leave the
// dispatcher before the scene is gone.
P008::~P008() {
    if (touchListener && getEventDispatcher()) getEventDispatcher()->removeEventListener(touchListener.get());
}

// ---- 2. set-up ------------------------------------------------------------------------------------

bool P008::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // A missing layout is logged but still returns true: the scene then exists with no ball, touch
    // listener or opening, and no frame is scheduled from here.
    if (!m_sceneJson) {
        eng::engineLog("P008: no layout %s", kLayoutFile);
        return true;
    }
    createNpc();
    // Hidden by opacity, not by visibility; the fade-in in playTipsAni brings it back.
    if (XKSprite* bubble = m_sceneJson->getSubSprite("pao_1")) bubble->setOpacity(0);
    ball = std::make_unique<PalyerBall>();
    ball->init(m_sceneJson);
    ball->setCallFun([this] { createGift(); });
    initAimmer();
    m_sceneJson->noClickMoveEffect();
    lookUpNodes();
    if (!ball->createSnowBallBody()) eng::engineLog("P008: the layout has no snowball");

    hitSplash = XKSkeletonAnimation::createWithFile(kHitSplashFile, 1.0f);
    if (hitSplash) {
        m_sceneJson->addChild(hitSplash.get(), kHitSplashZ);
        hitSplash->setPosition(eng::Vec2(-100, -100));
    }
    addSnowfall();
    if (hitCounter) hitCounter->setString("0");
    addTouchListener();
    createArrows();
    // Has to come last: the opening moves the ball and captures the finger arrow's hint, so both
    // must have been created by now.
    startOpening();
    return true;
}

void P008::lookUpNodes() {
    hitCounter = m_sceneJson->getSubLabel("text_target");
    // Index 0 holds hundredths of a second, 1 tenths, 2 seconds and 3 tens of seconds, which is
    // the order updateCountTime writes them in.
    for (int i = 0; i < 4; ++i)
        timerLabels[i] = m_sceneJson->getSubLabel(XKUtils::stringAddInt("text_timer", i + 1, 1));
    // With the zeros below, the clock reads 90.00 before the match, the full length that
    // updateCountTime counts down.
    setCountTime(timerLabels[3].get(), 9);
    for (int i = 0; i < 3; ++i)
        setCountTime(timerLabels[i].get(), 0);
}

// The snow hangs on the layout's parent, not on the layout itself, so each offset is added to the
// layout's own position. Without a parent there is simply no snow, and an emitter that fails to
// load is skipped.
void P008::addSnowfall() {
    eng::Node* parent = m_sceneJson->getParent();
    if (!parent) return;
    for (const eng::Vec2& offset : kSnowOffsets) {
        ParticleSystemQuadEx* snow = ParticleSystemQuadEx::create(kSnowFile);
        if (!snow) continue;
        snow->setAutoRemoveOnFinish(true);
        snow->setPosition(m_sceneJson->getPosition() + offset);
        parent->addChild(snow, kSnowZ);
    }
}

void P008::addTouchListener() {
    const std::string model = XKUtils::callaction_retstr(eng::jni::action::kDeviceModel, "");
    wipeDevice = model != "KFOT" && model != "KFTT";
    touchListener = eng::EventListenerTouchOneByOne::create();
    // Touches are passed on after this listener has seen them, so the ball and other nodes can
    // still react to the same finger.
    touchListener->setSwallowTouches(false);
    touchListener->onBegan = [this](eng::Touch* t, eng::Event* e) { return touchSceneAble(t, e); };
    // On these two devices splashes cannot be wiped; they only fade.
    if (wipeDevice) touchListener->onMoved = [this](eng::Touch* t, eng::Event* e) { touchSceneMove(t, e); };
    touchListener->onEnded = [this](eng::Touch* t, eng::Event* e) { touchSceneEnd(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), m_sceneJson);
}

void P008::createArrows() {
    fingerArrow = XKSprite::create(kFingerFile);
    handArrow = XKSprite::create(kHandFile);
    for (XKSprite* arrow : {fingerArrow.get(), handArrow.get()}) {
        if (!arrow) continue;
        // The anchor is the picture's top left corner, so the points given to the hint methods say
        // where that corner goes.
        arrow->setAnchorPoint(eng::Vec2(0, 1));
        arrow->setPosition(eng::Vec2());
        // The arrows stay hidden until the Show step of a hint sequence.
        arrow->setVisible(false);
    }
    if (fingerArrow) m_sceneJson->addSubNode("m_fingerArrow", fingerArrow.get());
    if (handArrow) m_sceneJson->addSubNode("m_handArrow", handArrow.get());
    if (handArrow) m_sceneJson->addChild(handArrow.get(), kArrowZ);
    if (fingerArrow) m_sceneJson->addChild(fingerArrow.get(), kArrowZ);
}

void P008::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The callback captures this, so it must not outlive the scene's time on stage; onExit takes
    // the observer away again.
    eng::NotificationCenter::getInstance()->addObserver(this, kNpcSnowMessage,
                                                        [this](eng::RefCounted* object) { snowBallMove(object); });
}

void P008::onExit() {
    PBase::onExit();
    // Also clears frameScheduled, without which a later scheduleFrame would return early and the
    // scene would stand still.
    unscheduleFrame();
    resetNpcTatus();
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

// ---- 3. hints -----------------------------------------------------------------------------------------

void P008::playTipsAni(XKSprite* sprite, const eng::Vec2& from, const eng::Vec2& to, bool loop, float delay,
                       int withBubble) {
    if (!sprite) return;
    sprite->setEnabled(true, true);
    // The fade-out of zero length comes before Show, so the sprite appears fully transparent and
    // does not flash at the start point. One round takes 0.2 + 2.0 + 0.2 + 3.0 = 5.4 s.
    eng::ActionInterval* hint = eng::Sequence::create({
        eng::Place::create(from),
        eng::FadeOut::create(0),
        eng::Show::create(),
        eng::FadeIn::create(0.2f),
        eng::MoveTo::create(2.0f, to),
        eng::FadeOut::create(0.2f),
        eng::Hide::create(),
        eng::Delay::create(3.0f),
    });
    XKSprite* bubble = m_sceneJson ? m_sceneJson->getSubSprite("pao_1") : nullptr;
    eng::ActionInterval* blink = nullptr;
    if (bubble && withBubble == 1) {
        bubble->setVisible(true);
        // One blink takes 1.2 + 1.2 + 3.0 = 5.4 s, the same as one round of the moving hint, and
        // both start after the same delay, so bubble and arrow keep in step.
        blink = eng::Repeat::create(
            eng::Sequence::create({eng::FadeIn::create(1.2f), eng::FadeOut::create(1.2f), eng::Delay::create(3.0f)}),
            2);
    }
    auto start = [delay](eng::Node* node, eng::ActionInterval* action, bool forever) {
        eng::ActionInterval* body =
            forever ? static_cast<eng::ActionInterval*>(eng::RepeatForever::create(action)) : action;
        if (delay > 0)
            node->runAction(eng::Sequence::create({eng::Delay::create(delay), body}));
        else
            node->runAction(body);
    };
    start(sprite, hint, loop);
    if (blink) start(bubble, blink, loop);
}

// Like playTipsAni, but the sprite goes from a to b and back, one second each way, and no bubble
// takes part; the last parameter is ignored.
void P008::playLeftRightTipsAni(XKSprite* sprite, const eng::Vec2& a, const eng::Vec2& b, bool loop, float delay, int) {
    if (!sprite) return;
    sprite->setEnabled(true, true);
    eng::ActionInterval* hint = eng::Sequence::create({
        eng::Place::create(a),
        eng::FadeOut::create(0),
        eng::Show::create(),
        eng::FadeIn::create(0.2f),
        eng::MoveTo::create(1.0f, b),
        eng::MoveTo::create(1.0f, a),
        eng::FadeOut::create(0.2f),
        eng::Hide::create(),
        eng::Delay::create(3.0f),
    });
    eng::ActionInterval* body = loop ? static_cast<eng::ActionInterval*>(eng::RepeatForever::create(hint)) : hint;
    if (delay > 0)
        sprite->runAction(eng::Sequence::create({eng::Delay::create(delay), body}));
    else
        sprite->runAction(body);
}

// A hint can be stopped at any point of its fade or move, so the opacity is forced to 0 as well.
// The second parameter is not used.
void P008::stopTipsAni(XKSprite* sprite, int) {
    if (!sprite) return;
    sprite->stopAllActions();
    sprite->setEnabled(false, true);
    sprite->setOpacity(0);
}

// ---- 4. opening and practice throw ------------------------------------------------------------------

void P008::startOpening() {
    XKSprite* sprite = ball ? ball->getBall() : nullptr;
    if (!sprite) return;
    const eng::Vec2 saved = sprite->getSavedPosition();
    sprite->setPosition(saved - eng::Vec2(0, kParkDrop));
    Common::sound.play("P008:sfx_01");
    sprite->runAction(eng::Sequence::create({
        eng::MoveTo::create(kRiseTime, eng::Vec2(saved.x, PalyerBall::kRestY)),
        eng::CallFunction::create([this, saved] {
            // Touch is switched on only after the rise has ended, so a throw cannot compete with
            // the MoveTo that is still placing the ball.
            ball->setBallTouchEvent(true);
            Common::sound.play("P008:pemmy_intro01");
            playTipsAni(fingerArrow.get(), eng::Vec2(saved.x, PalyerBall::kRestY),
                        eng::Vec2(saved.x, PalyerBall::kRestY + kSwipeHintRise), true, 2.0f, 1);
            // The frame must run already in practice, because update moves the ball and checks the
            // practice hit. As playing is still false, the match clock and the other match checks
            // wait.
            scheduleFrame();
            practiceNpcComeOut();
        }),
    }));
}

void P008::practiceNpcComeOut() {
    if (!practiceNpc) return;
    XKSkeletonAnimation* npc = practiceNpc.get();
    npc->playAnimation("aniWalk", false);
    // Walks 220 to the left in 0.4 s; practiceNpcGoBack later walks the same distance to the
    // right, so the two moves cancel out.
    npc->runAction(eng::Sequence::create({
        eng::MoveBy::create(kWalkTime, eng::Vec2(-kPracticeWalk, 0)),
        eng::CallFunction::create([npc] { npc->playAnimation("aniPrepare", true); }),
    }));
}

void P008::checkTestNpcCrash() {
    XKSprite* sprite = ball ? ball->getBall() : nullptr;
    // Nothing is judged until the ball reports that it has passed its highest point, so a ball
    // still rising counts neither as a hit nor as a miss.
    if (!sprite || !practiceNpc || !ball->getBallPassHigest() || !sprite->isVisible()) return;
    eng::Node* body = practiceNpc->getChildByTag(kBodyTag);
    if (PemmyUtils::isNodeInOtherNode(m_sceneJson, sprite, body, 1.0f, 1.0f, 1)) {
        XKSkeletonAnimation* npc = practiceNpc.get();
        Common::sound.play("P008:sfx_03");
        hitSound(npc);
        npc->stopAllAnimation();
        // Ends a walk-in that may still be running; its last step would otherwise start aniPrepare
        // over the hit animations.
        npc->stopAllActions();
        if (hitSplash) hitSplash->setScale(0.2f);
        addWord(npc);
        xueqiuAnm(npc->getChildByTag(kHeadTag), 0);
        ball->setStopStatus();
        ball->setIsBallStop(true);
        npc->playAnimation("aniHit1", false);
        npc->addAnimation("aniHit2", false);
        npc->addAnimation("aniHit3", false);
        // Stops update from calling this check again, so one hit is not handled anew on each
        // following frame.
        practicePhase = false;
        practiceNpcGoBack();
        ball->setIsFirst();
    } else if (static_cast<int>(sprite->getPositionY()) < kPracticeMissY && !practiceMissHandled) {
        practiceNpcGoBack();
        practiceMissHandled = true;
    }
}

void P008::practiceNpcGoBack() {
    if (!practiceNpc) return;
    XKSkeletonAnimation* npc = practiceNpc.get();
    npc->stopAllActions();
    // Reached after a hit and after a miss alike: 0.5 s pause, 0.4 s walk, then the ball comes
    // back. This sequence is what leads from practice to the countdown.
    npc->runAction(eng::Sequence::create({
        eng::Delay::create(0.5f),
        eng::CallFunction::create([npc] { npc->playAnimation("aniWalk", false); }),
        eng::MoveBy::create(kWalkTime, eng::Vec2(kPracticeWalk, 0)),
        eng::CallFunction::create([this] { snowBallMoveUp(); }),
    }));
}

void P008::snowBallMoveUp() {
    // A hit has cleared this already; after a miss it is cleared only here.
    practicePhase = false;
    XKSprite* sprite = ball ? ball->getBall() : nullptr;
    if (!sprite) return;
    ball->setStopStatus();
    ball->setIsBallStop(true);
    sprite->removeChildByTag(PalyerBall::kTailTag);
    // The ball is put back to its saved size, place and visibility, since the practice throw may
    // have left it changed.
    sprite->setScale(sprite->getSavedScaleX());
    const eng::Vec2 saved = sprite->getSavedPosition();
    sprite->setPosition(saved - eng::Vec2(0, kParkDrop));
    sprite->setVisible(true);
    Common::sound.play("P008:sfx_01");
    sprite->runAction(eng::Sequence::create({
        eng::Ease::out(eng::MoveTo::create(kRiseTime, eng::Vec2(saved.x, PalyerBall::kRestY)), 1.0f),
        eng::CallFunction::create([this] {
            // When this check refuses, neither the countdown nor randomNpcHit starts from this
            // rise.
            if (!XKUtils::canClick("gameResumeShowFight", 2000)) return;
            countdownTimmer();
            randomNpcHit();
        }),
    }));
}

// ---- 5. countdown -----------------------------------------------------------------------------------

void P008::countdownTimmer() {
    // The method calls itself through the last step of its sequence and keeps its stage in the
    // sprite's tag: 1 on creation, one more on each call, and at 5 the match starts. Each stage
    // lasts 0.5 + 0.3 = 0.8 s, so the four before it take 3.2 s.
    if (!countdownSprite) {
        countdownSprite = XKSprite::create(XKUtils::createFileName(kCountdownDir, 3, 1).c_str());
        if (!countdownSprite) {
            // Without the picture there is no sprite to carry the sequence, so the match starts at
            // once instead of never.
            startMatch();
            return;
        }
        Common::sound.play("Common:sfx_05");
        countdownSprite->setScale(kCountdownScale);
        countdownSprite->setPosition(eng::Vec2(m_winSize.width / 2, m_winSize.height / 2));
        // Saved after scaling, so the saved scale is 0.8; each stage starts from it, and the
        // enlargement below does not build up from call to call.
        countdownSprite->saveCurrentProperties();
        countdownSprite->setTag(1);
        m_sceneJson->addChild(countdownSprite.get(), kCountdownZ);
    } else {
        const int tag = countdownSprite->getTag() + 1;
        countdownSprite->setTag(tag);
        if (tag >= 5) {
            startMatch();
            return;
        }
        const std::string file = tag == 4 ? std::string(kGoFile) : XKUtils::createFileName(kCountdownDir, 5 - tag, 1);
        countdownSprite->loadSpriteTexture(file.c_str(), false, true);
    }
    XKSprite* sprite = countdownSprite.get();
    const float saved = sprite->getSavedScaleX();
    // Starts at 0.8 * 1.5 = 1.2 and shrinks to 0.8 in 0.2 s, while the fade-in runs for 0.5 s.
    sprite->setScale(saved * 1.5f);
    sprite->setVisible(true);
    sprite->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::Ease::in(eng::ScaleTo::create(0.2f, saved), 1.0f), eng::FadeIn::create(0.5f)}),
        eng::Delay::create(0.3f),
        eng::FadeOut::create(0),
        eng::CallFunction::create([this] { countdownTimmer(); }),
    }));
}

void P008::startMatch() {
    if (ball) ball->setBallTouchEvent(true);
    playing = true;
    timerRunning = true;
    // Does nothing if the frame is still running from the opening; the two flags above are what
    // let update go on to the match.
    scheduleFrame();
    Common::sound.play("P008:pemmy_intro03");
}

// ---- 6. the frame and the match timer ----------------------------------------------------------------

void P008::scheduleFrame() {
    if (frameScheduled) return;
    frameScheduled = true;
    // An interval of 0 means a call on every frame. The key is the one unscheduleFrame uses to
    // find this callback.
    schedule([this](float dt) { update(dt); }, 0, kFrameKey);
}

void P008::unscheduleFrame() {
    if (!frameScheduled) return;
    unschedule(kFrameKey);
    frameScheduled = false;
}

void P008::update(float dt) {
    // The ball moves first, so all hit tests below see its position for this frame.
    if (ball) ball->updateBall(dt);
    if (practicePhase) checkTestNpcCrash();
    if (!playing) return;
    clearXue();
    npcCoolTime();
    coolGunTime();
    npcMoveComeBack();
    turnToDeleteGitf();
    // Cleared before the tests, so what they set in this frame can still be read by the later
    // steps.
    if (ball && ball->getIsUpdateBall()) results.fill(false);
    const bool npcHit = checkNpcCrash();
    // Comes after the character test, so a ball that arrives in the last frame is tested before
    // the match can end.
    if (timerRunning) updateCountTime(dt);
    ballTailFollowBall(dt);
    if (gunMode) gunCrashNpc();
    // A ball that has struck a character is not tested against the decorations as well.
    if (!npcHit && !results[kResNpc]) testDecorations();
}

// The order is a priority: as soon as one test has set its result, the rest are skipped, so where
// objects overlap the earlier one takes the ball.
void P008::testDecorations() {
    chechGiftCrash();
    if (results[kResGift]) return;
    chechLingDangCrash();
    if (results[kResTrigger01]) return;
    checkDengCrash();
    if (results[kResTrigger04]) return;
    chechCarCrash();
    if (results[kResCar]) return;
    checkQiuCrash();
    if (results[kResTrigger03]) return;
    chechXueRenCrash();
}

void P008::updateCountTime(float dt) {
    // A frame that adds no time says nothing about the match: it neither counts nor ends it.
    if (!(dt > 0)) return;
    elapsed += dt;
    const int tens = static_cast<int>(elapsed / 10.0f);
    // Ends at 90 s. This must be caught before the digits are worked out, since 8 - tens would
    // give -1.
    if (tens >= 9) {
        unscheduleFrame();
        timeUp = true;
        gameWillFinsh();
        // The last frame can jump over the final hundredths, so the zeros are written outright.
        for (auto& label : timerLabels)
            setCountTime(label.get(), 0);
        timerRunning = false;
        return;
    }
    // Digits of the elapsed time are split off one by one and each is subtracted from its highest
    // value. At 23.456 s tens is 2, ones 3, tenths 4 and hundredths 5, so the labels show 6, 6, 5
    // and 4: 66.54 s left.
    float r = elapsed - 10.0f * static_cast<float>(tens);
    const int ones = static_cast<int>(r);
    r -= static_cast<float>(ones);
    const int tenths = static_cast<int>(10.0f * r);
    setCountTime(timerLabels[3].get(), 8 - tens);
    setCountTime(timerLabels[2].get(), 9 - ones);
    setCountTime(timerLabels[1].get(), 9 - tenths);
    setCountTime(timerLabels[0].get(), 9 - static_cast<int>((r - 0.1f * static_cast<float>(tenths)) * 100.0f));
}

void P008::setCountTime(eng::Label* label, int n) {
    // A layout without one of the labels is tolerated; the clock just lacks that digit.
    if (!label) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    label->setString(text);
}

// Called by the ball through the callback set in init.
void P008::createGift() { giftKind = 0; }

// ---- 7. touches on the scene ----------------------------------------------------------------------

bool P008::touchSceneAble(eng::Touch*, eng::Event*) {
    // Returning false means this touch sends no move or end to the listener. That is the case in
    // gun mode and after gameWillFinsh has disabled the layout.
    if (!m_sceneJson || !m_sceneJson->isEnabled() || gunMode) return false;
    stopTipsAni(handArrow.get());
    return true;
}

// ---- 8. the end ---------------------------------------------------------------------------------------

void P008::gameWillFinsh() {
    // The closing sequence must be started only once, so that finishGame is not called twice.
    if (ended) return;
    ended = true;
    if (XKBase* gun = m_sceneJson->getSubBase("gun")) gun->setEnabled(false, true);
    if (XKBase* sprite = m_sceneJson->getSubBase("snowball")) sprite->setEnabled(false, true);
    if (ball) {
        ball->setStopBallUp(true);
        ball->setIsBallStop(true);
    }
    for (Splash& splash : splashes) {
        splash.canvas->setVisible(false);
        splash.canvas->setPuase();
    }
    for (auto& npc : characters) {
        npc->stopAllActions();
        npc->stopAllAnimation();
        // Cleared before aniIdle is played, so no leftover completion step can move the character
        // on after the end.
        npc->completeListener = nullptr;
        npc->setSlotOpacity("qiu", 0);
        npc->playAnimation("aniIdle", true);
    }
    if (XKSprite* sprite = ball ? ball->getBall() : nullptr) {
        if (eng::Node* tail = sprite->getChildByTag(PalyerBall::kTailTag)) tail->setVisible(false);
        // Stopped before the ball is moved, because a running move action would pull it back on
        // the next frame.
        sprite->stopAllActions();
        sprite->setPosition(eng::Vec2(kEndParkX, kEndParkY));
    }
    m_sceneJson->setEnabled(false, true);
    resetNpcTatus();
    stopSprays();

    // Fixed from the hits at this moment, before the closing delay: 20 hits give 2 hearts.
    const int hearts = heartsFor(hits);
    // The sequence runs on the scene itself, not on the layout that was just disabled. Splashes go
    // after 0.1 s and the result is reported 2 s later, which leaves the final picture on screen
    // for a moment.
    runAction(eng::Sequence::create({
        eng::Delay::create(0.1f),
        eng::CallFunction::create([this] { clearGunSplash(); }),
        eng::Delay::create(2.0f),
        eng::CallFunction::create([this, hearts] {
            // Has no effect when the clock ended the match, since updateCountTime has already
            // taken the frame off.
            unscheduleFrame();
            finishCalled = true;
            finishGame(hearts, hits);
        }),
    }));
}
