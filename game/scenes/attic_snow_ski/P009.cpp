// Contents: 1. registration and creation  2. set-up  3. intro and countdown  4. the start of the run
//           5. steering  6. trail  7. end of the run
#include "game/scenes/attic_snow_ski/P009.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/Box2DAdapter.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/SkiTrack.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <cmath>

namespace {

constexpr const char* kSnowTailFile = "particles/snowtail.plist";
constexpr const char* kFallingSnowFile = "particles/snowskii.plist";
constexpr const char* kTrailFile = "game/p009_ski/trail.png";
constexpr const char* kHandFile = "game/p000_general/hand03.png";
constexpr const char* kGoFile = "game/p000_general/combo/gohint.png";
constexpr const char* kSlideSound = "P009:sfx_02";
constexpr const char* kStepKey = "P009::logicUpdate";
constexpr const char* kTrailKey = "P009::updateTrail";

// The skier's box: half-size in metres (20 x 80 points whole).
constexpr float kBoardHalfWidthM = 0.3125f, kBoardHalfHeightM = 1.25f;
constexpr float kSnowTailBelowSkier = 20;
constexpr float kTrailBelowBoard = 20;
constexpr float kTrailMinDistanceSq = 2; // a new mark at least sqrt(2) points from the newest
// The shadow starts 350 up and stops 50 above its saved place, so it travels 300 points, the same
// as the skier, and the two slide in at the same speed.
constexpr float kLiftOutOfView = 300, kShadowLiftOutOfView = 350, kShadowRiseOnArrival = 50;
// From the start of the intro, the slide runs from 0.5 to 2.5 seconds and the countdown begins at
// 5.0.
constexpr float kSlideInDelay = 0.5f, kSlideInSeconds = 2.0f, kPauseBeforeCountdown = 2.5f;
constexpr float kIntroVoiceDelay = 5.0f, kHandTipDelay = 3.0f, kStopAfterEnd = 3.0f;
constexpr float kCountdownHold = 0.5f;
constexpr int kCountdownZ = 999, kHandZ = 888;
constexpr float kHandBelowCentre = 192, kHandSwing = 100, kHandStep = 0.5f;
constexpr float kUiLift = 300;
constexpr float kFallingSnowHeight = 200;
constexpr int kFallingSnowWarmUp = 540; // one particle and one second each: the screen starts full

void skiLog(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message.c_str());
}

// ---- 1. registration and creation ----------------------------------------------------------------
PLoader s_loader(kP009Ski, &P009::createSceneNode, &P009::asyncLoadSceneResource);

} // namespace

eng::Node* P009::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P009>(arg); }

void P009::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

void P009::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// The share is compared as a double on purpose: 8 of 10 is stored as a float just above 0.8 and so
// earns 3 hearts, where a comparison with 0.8f would give 2. 5 of 10 gives 2 hearts, 4 of 10 gives
// 1.
int P009::heartsFor(int flagsPassed, int flagTotal) {
    if (flagTotal <= 0) return 1; // no share to reach
    const float ratio = static_cast<float>(flagsPassed) / static_cast<float>(flagTotal);
    if (static_cast<double>(ratio) > 0.8) return 3;
    return ratio >= 0.5f ? 2 : 1;
}

P009::P009() = default;

P009::~P009() {
    // The track's lists point into the world: they go first, then the world with every body.
    track.reset();
    // Box2D bodies belong to their world, so boardBody goes with it and must not be used after
    // this point.
    world.reset();
}

// Before createRoad has run there is no track and the total is 0, which heartsFor turns into one
// heart without dividing.
int P009::getFlagTotal() const { return track ? track->flagTotal : 0; }
float P009::getRoadLength() const { return track ? track->roadLength : 0; }

// ---- 2. set-up ------------------------------------------------------------------------------------

bool P009::readConfig() {
    // The file is read first, then its values are checked, and roadLeftX is worked out only from
    // values that passed. A failure leaves its reason in invalidReason for init to log.
    if (!tuning.readFile()) {
        invalidReason = std::string("no tuning in ") + SkiTuning::kFile;
        return false;
    }
    const std::string bad = tuning.invalidKey();
    if (!bad.empty()) {
        invalidReason = "tuning key \"" + bad + "\" is missing or cannot drive a run";
        return false;
    }
    roadLeftX = tuning.roadLeftX();
    return true;
}

bool P009::init() {
    // The result is kept instead of returned, because an unusable tuning file must still produce a
    // scene that can enter the stage and then leave for the map.
    playable = readConfig();
    if (!PBase::init()) return false;
    if (playable) {
        initSceneJson(kLayoutFile);
        lookUpNodes();
    }
    // playable is tested a second time because lookUpNodes can clear it when the layout or one of
    // its nodes is missing.
    if (!playable) {
        skiLog("P009::init", invalidReason + "; back to the house map");
        return true; // an empty frame that leaves as soon as it is on stage
    }
    copyBanner("start");
    copyBanner("finish");
    // The order matters from here: the track and the board both need the world, and logicUpdate
    // below needs what these calls create.
    initBox2D();
    createRoad();
    createBoard();
    initProgressBar();

    forwardSpeed = sideSpeed = 0;
    m_sceneJson->noClickMoveEffect();
    m_sceneJson->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onScreenTouchAble(n, e); });
    m_sceneJson->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onScreenWillMoveTo(n, e); });
    m_sceneJson->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onScreenTouchEnd(n, e); });
    // Touches stay off during the intro and the countdown; startRun turns them on. The skier's
    // slide sound depends on the same switch.
    m_sceneJson->setEnabled(false, true);

    // Place the skier, show the road and the scenery in view, then the flags already on screen.
    logicUpdate(0);
    // The small speed serves this one updateItems call and is set back to 0 at once, so the skier
    // stands still until the run begins.
    forwardSpeed = 0.1f;
    track->updateItems(0, forwardSpeed, sideSpeed);
    forwardSpeed = 0;

    // Lifting comes after the placing step above, which could otherwise bring the skier back into
    // view before the intro.
    liftOutOfView();
    addFallingSnow();
    return true;
}

void P009::lookUpNodes() {
    XKLayerJson* layout = m_sceneJson;
    if (!layout) {
        playable = false;
        invalidReason = std::string("no layout ") + kLayoutFile;
        return;
    }
    board = layout->getSubSprite("board");
    skier = layout->getSubSkeleton("Pemmy");
    shadow = layout->getSubSprite("shadow");
    background = layout->getSubNode("bgLayer");
    tracksLayer = layout->getSubNode("tracks");
    // These five nodes are used later without null tests, so a layout that lacks one is turned
    // down here.
    if (!board || !skier || !shadow || !background || !tracksLayer) {
        playable = false;
        invalidReason = "the layout lacks \"board\", \"Pemmy\", \"shadow\", \"bgLayer\" or \"tracks\"";
        return;
    }
    // The board is not drawn, yet it stays in use: it gives the physics body its starting place,
    // and updateTrail takes the position of new marks from it.
    board->setVisible(false);
    skier->playAnimation("aniGo", true);
    // The slide sound follows the "ski" event in the animation. It is held back until touches are
    // enabled and after the run has finished, so the intro plays the sound itself.
    skier->eventListener = [this](int, const skel::Event* event) {
        if (!event || !event->data || event->data->name != "ski") return;
        if (!finished && m_sceneJson && m_sceneJson->isEnabled()) Common::sound.play(kSlideSound);
    };
    if (auto* base = XKBase::convertToXKBase(background.get())) backgroundSavedY = base->getSavedPosition().y;
    for (int n = 1; n <= kBackgroundCount; ++n)
        backgrounds[n - 1] = layout->getSubSprite(XKUtils::stringAddInt("bg_", n, 2));
}

// The banner's copy scrolls with the road but is drawn above the skier.
void P009::copyBanner(const char* name) {
    XKSprite* banner = m_sceneJson->getSubSprite(name);
    eng::Node* parent = background->getParent();
    if (!banner || !parent) return;
    // The copy goes next to the background instead of inside it, one depth step above the skier.
    // followNode ties it to the original, which keeps its place on the road though it is hidden.
    XKBase* copy = banner->cloneToNode(parent, skier->getLocalZOrder() + 1, false, false);
    if (copy) {
        copy->followNode(banner, eng::Vec2(), true, true);
        copy->nodeInstance()->setVisible(true);
    }
    banner->setVisible(false);
}

void P009::initBox2D() {
    // Gravity is zero, so a body moves only by what the game gives it.
    world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetAllowSleeping(true);
}

void P009::createRoad() {
    track = std::make_unique<SkiTrack>();
    SkiTrack::Stage stage;
    // The stage holds plain pointers, so the world and the nodes have to live as long as the track
    // does. setUp must receive them before createRoad builds anything.
    stage.world = world.get();
    stage.background = background.get();
    stage.tracks = tracksLayer.get();
    stage.layout = m_sceneJson;
    stage.start = m_sceneJson->getSubSprite("start");
    stage.finish = m_sceneJson->getSubSprite("finish");
    stage.window = m_winSize;
    track->setUp(tuning, stage);
    track->createRoad();
}

void P009::createBoard() {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Box2D works in metres, so points are divided by kPtm. The box of 0.625 metres for 20 points
    // means 32 points to a metre: x = 320 becomes 10.
    def.position.Set(board->getPositionX() / kPtm, board->getPositionY() / kPtm);
    // The body leads to the node here and the node to the body further down. The cast fixes the
    // stored pointer type, so code reading it back must treat it as an eng::Node.
    b2compat::setUserData(def, static_cast<eng::Node*>(board.get()));
    boardBody = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(kBoardHalfWidthM, kBoardHalfHeightM);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 0;
    boardBody->CreateFixture(&fixture);
    board->setUserData(boardBody);

    snowTail = ParticleSystemQuadEx::create(kSnowTailFile);
    // The snow tail is decoration: without its particle file the run goes on, and later uses test
    // the pointer first.
    if (!snowTail) return;
    background->addChild(snowTail.get(), PemmyUtils::kParticleZOrder);
    placeSnowTail(skier->getParent()->convertToWorldSpace(skier->getPosition()));
    // The tail is created stopped and starts to emit when beforeStart and later startRun reset it.
    snowTail->stopSystem();
    snowTail->setPositionType(eng::ParticleSystem::PositionType::RELATIVE);
}

// Takes a point in world space, since the skier and the background have different parents, and
// sets the tail 20 points below it in the background's space.
void P009::placeSnowTail(const eng::Vec2& world) {
    if (snowTail) snowTail->setPosition(background->convertToNodeSpace(world) - eng::Vec2(0, kSnowTailBelowSkier));
}

void P009::initProgressBar() {
    // The visible origin moves the progress bar right and the score layer below left. With an
    // origin of 40, they shift by +40 and -40, so both stay inside the visible part of the screen.
    if (XKLayer* progress = m_sceneJson->getSubLayer("progressLayer"))
        progress->setPositionX(progress->getSavedPosition().x + m_visibleOrigin.x);
    cursor = m_sceneJson->getSubSprite("cursor");
    eng::Node* startPoint = m_sceneJson->getSubNode("startPoint");
    eng::Node* endPoint = m_sceneJson->getSubNode("endPoint");
    // The range is the height from the end point up to the start point, positive when the end lies
    // lower. It keeps its earlier value if either point is missing.
    if (startPoint && endPoint) progressRange = startPoint->getPositionY() - endPoint->getPositionY();
    uiLayer = m_sceneJson->getSubLayer("uiLayer");
    if (auto* ui = static_cast<XKLayer*>(uiLayer.get())) {
        ui->setPositionX(ui->getSavedPosition().x - m_visibleOrigin.x);
        // The corrected x is saved before the layer is lifted. endSlideIn glides to the saved
        // position, so saving after the lift would leave the layer 300 points too high.
        ui->saveCurrentPosition();
        ui->setPositionY(ui->getPositionY() + kUiLift);
    }
    scoreLabel = m_sceneJson->getSubLabel("score");
    if (scoreLabel) scoreLabel->setString("0");
}

// Works from the saved positions and does not save the new ones, so calling it twice lifts no
// further and beforeStart can still read the resting places.
void P009::liftOutOfView() {
    const eng::Vec2 up(0, kLiftOutOfView);
    skier->setPosition(skier->getSavedPosition() + up);
    board->setPosition(board->getSavedPosition() + up);
    shadow->setPosition(shadow->getSavedPosition() + eng::Vec2(0, kShadowLiftOutOfView));
}

void P009::addFallingSnow() {
    ParticleSystemQuadEx* snow =
        PemmyUtils::playParticleInNode(m_sceneJson, kFallingSnowFile, eng::Vec2(m_winSize.width / 2, m_winSize.height));
    if (!snow) return;
    // The emitter stands at the middle of the top edge and the variance reaches a full width to
    // each side, so flakes appear across the window and beyond both edges.
    snow->setPosVar(eng::Vec2(m_winSize.width, kFallingSnowHeight));
    for (int i = 0; i < kFallingSnowWarmUp; ++i) {
        snow->addParticle();
        snow->update(1.0f);
    }
}

// ---- 3. intro and countdown --------------------------------------------------------------------------

void P009::onEnterTransitionDidFinish() {
    // The intro waits for this call so that its slide and voice do not start during the change of
    // scenes. A scene that cannot be played skips the intro and leaves.
    PBase::onEnterTransitionDidFinish();
    if (!playable) {
        // Leave from the next frame, once the change that brought the scene here is over.
        scheduleOnce([this](float) { leaveForMap(); }, 0, "P009::leaveForMap");
        return;
    }
    beforeStart();
}

void P009::leaveForMap() { Loading::gotoScene(kP031Main, nullptr); }

void P009::beforeStart() {
    Common::sound.play("P009:pemmy_intro01");
    // The saved position is still the place in view, because liftOutOfView did not overwrite it.
    const eng::Vec2 skierRest = skier->getSavedPosition();
    shadow->runAction(eng::Sequence::create(
        eng::Delay::create(kSlideInDelay),
        eng::MoveTo::create(kSlideInSeconds, shadow->getSavedPosition() + eng::Vec2(0, kShadowRiseOnArrival))));

    forwardSpeed = 0.01f; // the trail draws while anything moves
    trailScheduled = true;
    // The trail has its own schedule here, as the step that drives the run is not scheduled until
    // startRun. The flag records that the schedule is active.
    schedule([this](float dt) { updateTrail(dt); }, 0, kTrailKey);

    // The board heads for the skier's resting place, not its own saved one, so the trail and the
    // physics body line up with the skier when the run starts.
    board->runAction(
        eng::Sequence::create(eng::Delay::create(kSlideInDelay), eng::MoveTo::create(kSlideInSeconds, skierRest)));

    if (snowTail) {
        placeSnowTail(skier->getParent()->convertToWorldSpace(skier->getPosition()));
        snowTail->resetSystem();
        // The skier's resting place is turned into the background's space, where the tail lives.
        // Delay and duration match the skier's, so the tail stays with it all the way.
        const eng::Vec2 arrival = background->convertToNodeSpace(skier->getParent()->convertToWorldSpace(skierRest)) -
                                  eng::Vec2(0, kSnowTailBelowSkier);
        snowTail->runAction(
            eng::Sequence::create(eng::Delay::create(kSlideInDelay), eng::MoveTo::create(kSlideInSeconds, arrival)));
    }

    // This sequence leads the intro: the sound at 0.5 seconds, endSlideIn at 2.5 when the other
    // moves end too, and countDownAction after a further 2.5.
    skier->runAction(eng::Sequence::create(
        eng::Delay::create(kSlideInDelay), eng::CallFunction::create([] { Common::sound.play(kSlideSound); }),
        eng::MoveTo::create(kSlideInSeconds, skierRest), eng::CallFunction::create([this] { endSlideIn(); }),
        eng::Delay::create(kPauseBeforeCountdown), eng::CallFunction::create([this] { countDownAction(); })));
}

// Undoes what beforeStart turned on, so that nothing moves, emits or leaves marks during the
// countdown. startRun brings the parts back that the run needs.
void P009::endSlideIn() {
    Common::sound.stop(kSlideSound);
    skier->playAnimation("ani00", false);
    forwardSpeed = 0;
    if (snowTail) snowTail->stopSystem();
    unschedule(kTrailKey);
    trailScheduled = false;
    if (auto* ui = static_cast<XKLayer*>(uiLayer.get()))
        InteractiveAnimation::move(ui, ZPAniTypeMoveSlowGlide, ui->getSavedPosition(), 0, 0, eng::Vec2(), 1);
}

// Calls itself once per picture and keeps its place in the sprite's tag. With a start tag of 3,
// the calls show 3, 2, 1 and then the go picture, which ends the chain.
void P009::countDownAction() {
    if (!countdown) {
        countdown = XKSprite::create(XKUtils::createFileName("game/p000_general/", kCountdownStartTag, 1).c_str());
        // The run has to start even without a picture, since touches and the step are off until
        // startRun is called.
        if (!countdown) {
            skiLog("P009::countDownAction", "no countdown picture; the run starts at once");
            startRun();
            return;
        }
        countdown->setTag(kCountdownStartTag);
        countdown->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        countdown->saveCurrentProperties();
        m_sceneJson->addChild(countdown.get(), kCountdownZ);
        Common::sound.play("Common:sfx_05");
    } else if (countdown->getTag() != 1) {
        const int next = countdown->getTag() - 1;
        countdown->loadSpriteTexture(XKUtils::createFileName("game/p000_general/", next, 1).c_str(), false, true);
        countdown->setTag(next);
    } else {
        // The run begins as the go picture appears, not after it has gone. This sequence ends with
        // Hide and has no further call, so startRun is reached once.
        countdown->loadSpriteTexture(kGoFile, false, true);
        const float shown = InteractiveAnimation::show(countdown.get(), ZPAniTypeShowSettle, 0, 1, 0.3f, {}, {});
        countdown->runAction(eng::Sequence::create(eng::Delay::create(shown + kCountdownHold), eng::Hide::create()));
        countdown->setTag(0); // go has been shown
        startRun();
        return;
    }
    // Shared by the first picture and the ones after it. The next call comes after the show time
    // plus half a second: a show of 0.3 seconds makes it 0.8.
    const float shown = InteractiveAnimation::show(countdown.get(), ZPAniTypeShowSettle, 0, 1, 0.3f, {}, {});
    countdown->runAction(eng::Sequence::create(eng::Delay::create(shown + kCountdownHold), eng::Hide::create(),
                                               eng::CallFunction::create([this] { countDownAction(); })));
}

// ---- 4. the start of the run ---------------------------------------------------------------------------

void P009::startRun() {
    skier->playAnimation("aniGo", true);
    Common::sound.play("P009:sfx_01");
    if (snowTail) snowTail->resetSystem();
    // Steps begin before touches are enabled in the next line, so a finger steers a skier that is
    // already moving.
    scheduleStep();
    m_sceneJson->setEnabled(true, true);
    playFlagIntroSound();
    eng::Action* hint = runAction(
        eng::Sequence::create(eng::Delay::create(kHandTipDelay), eng::CallFunction::create([this] { playHandTip(); })));
    // The tag lets onScreenTouchAble cancel the hint: a child who touches the screen within three
    // seconds does not see the hand.
    if (hint) hint->setTag(kTagHandTip);
}

// Use this pair to start and stop the step, so that stepScheduled agrees with the scheduler.
void P009::scheduleStep() {
    stepScheduled = true;
    schedule([this](float dt) { logicUpdate(dt); }, 0, kStepKey);
}

void P009::unscheduleStep() {
    unschedule(kStepKey);
    stepScheduled = false;
}

void P009::playFlagIntroSound() {
    eng::Action* voice =
        runAction(eng::Sequence::create(eng::Delay::create(kIntroVoiceDelay),
                                        eng::CallFunction::create([] { Common::sound.play("P009:pemmy_intro02"); })));
    if (voice) voice->setTag(kTagIntroVoice);
}

// This cancels a voice that is still waiting for its five seconds. One that has already begun is
// not stopped here.
void P009::stopFlagIntroSound() { stopActionByTag(kTagIntroVoice); }

void P009::playHandTip() {
    if (handHintShown) return;
    // The flag is set before the picture is loaded, so a missing file is not tried again.
    handHintShown = true;
    handHint = XKSprite::create(kHandFile);
    if (!handHint) return;
    handHint->setPosition(m_winSize.width / 2, m_winSize.height / 2 - kHandBelowCentre);
    handHint->setOpacity(0);
    handHint->setVisible(false);
    m_sceneJson->addChild(handHint.get(), kHandZ);
    // The hand sweeps 100 points left, fades, jumps back while it cannot be seen, then sweeps 100
    // right. Six steps of half a second make 3 seconds, and the hidden sprite stays in the layout.
    handHint->runAction(eng::Sequence::create(
        eng::Show::create(), eng::FadeIn::create(kHandStep), eng::MoveBy::create(kHandStep, eng::Vec2(-kHandSwing, 0)),
        eng::FadeOut::create(kHandStep), eng::MoveBy::create(0, eng::Vec2(kHandSwing, 0)),
        eng::FadeIn::create(kHandStep), eng::MoveBy::create(kHandStep, eng::Vec2(kHandSwing, 0)),
        eng::FadeOut::create(kHandStep), eng::Hide::create()));
}

// ---- 5. steering ------------------------------------------------------------------------------------------

bool P009::isCrashing() const {
    // There is no separate flag for a crash; the playing animation on track 0 is the state.
    // Renaming either clip in the skeleton would leave steering active during a crash.
    const std::string name = skier->getPlayingAnimationName(0);
    return name == "aniCrashright" || name == "aniCrashleft";
}

void P009::clearSteering() { steerLeft = steerRight = false; }

bool P009::onScreenTouchAble(eng::Node*, XKTouchEvent* event) {
    touching = true;
    // The touch point is the base for the first move, so steering depends on how the finger
    // travels and not on where it lands.
    if (event && event->touch) lastFinger = event->touch->getLocationInView();
    stopActionByTag(kTagHandTip);
    return true;
}

bool P009::onScreenWillMoveTo(eng::Node*, XKTouchEvent* event) {
    // A blocked move also leaves lastFinger as it was, so the next accepted move is measured from
    // that older point.
    if (jumping || landing || finished || isCrashing() || !event || !event->touch) return false;
    const eng::Vec2 finger = event->touch->getLocationInView();
    // A finger going from 500 to 520 steers right, and back to 510 steers left at once. A move
    // with no sideways part keeps the current direction.
    const float d = finger.x - lastFinger.x;
    if (d > 0) {
        steerRight = true;
        steerLeft = false;
    } else if (d < 0) {
        steerLeft = true;
        steerRight = false;
    }
    lastFinger = finger;
    return false; // the layout never moves
}

void P009::onScreenTouchEnd(eng::Node*, XKTouchEvent* event) {
    // Lifting the finger ends steering in both directions, whatever the skier is doing at the
    // time.
    clearSteering();
    if (event && event->touch) lastFinger = event->touch->getLocationInView();
    touching = false;
}

// ---- 6. trail ---------------------------------------------------------------------------------------------

void P009::updateTrail(float) {
    // Marks are placed in the background's space but added to the parent of tracksLayer, so those
    // two spaces must be the same.
    eng::Node* parent = tracksLayer->getParent();
    if (!parent) return;
    // A mark needs movement and contact with the snow, so standing still, jumping and landing
    // leave gaps in the trail.
    if ((forwardSpeed != 0 || sideSpeed != 0) && !jumping && !landing) {
        const eng::Vec2 p =
            background->convertToNodeSpace(board->getParent()->convertToWorldSpace(board->getPosition()));
        const eng::Vec2 at(p.x, p.y - kTrailBelowBoard);
        // Squared lengths are compared, which saves a root: a shift of (1, 0) gives 1 and adds
        // nothing, (1, 1) gives 2 and adds a mark. The first mark needs no distance.
        const bool farEnough =
            trail.empty() || (trail.back()->getPosition() - at).lengthSquared() >= kTrailMinDistanceSq;
        if (farEnough) {
            if (XKSprite* mark = XKSprite::create(kTrailFile)) {
                mark->setPosition(at);
                parent->addChild(mark, tracksLayer->getLocalZOrder() + 1);
                trail.emplace_back(mark);
            }
        }
    }
    // Marks are stored oldest first and the oldest leave over the top edge first, so the search
    // stops at the first one still below it. The list is shortened in one go after the loop.
    size_t gone = 0;
    while (gone < trail.size()) {
        XKSprite* mark = trail[gone].get();
        if (parent->convertToWorldSpace(mark->getPosition()).y < m_winSize.height) break;
        mark->removeFromParent();
        ++gone;
    }
    if (gone) trail.erase(trail.begin(), trail.begin() + static_cast<long>(gone));
}

// ---- 7. end of the run -------------------------------------------------------------------------------------

void P009::gameEnd() {
    // The end may be reported more than once; the flag makes sure the result is handed to
    // finishGame a single time.
    if (ended) return;
    ended = true;
    finishGame(heartsFor(flagsPassed, getFlagTotal()), flagsPassed);
    // The step keeps running for three more seconds, so the skier is not frozen at the moment the
    // result is set.
    runAction(eng::Sequence::create(eng::Delay::create(kStopAfterEnd),
                                    eng::CallFunction::create([this] { stopSkierAfterEnd(); })));
}

void P009::stopSkierAfterEnd() {
    skier->stopAllActions();
    skier->stopAllAnimation();
    unscheduleStep();
}

// The first name replaces the current animation, the others are queued, and "aniGo" loops after
// them. With an empty list nothing is replaced and "aniGo" is queued behind what is playing.
void P009::playThenGo(std::initializer_list<const char*> names) {
    bool first = true;
    for (const char* name : names) {
        if (first)
            skier->playAnimation(name, false);
        else
            skier->addAnimation(name, false);
        first = false;
    }
    skier->addAnimation("aniGo", true);
}
