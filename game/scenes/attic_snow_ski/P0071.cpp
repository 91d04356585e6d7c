// Contents: 1. registration  2. set-up  3. the guest and the pan  4. stars  5. turns and rockets
//           6. taps and bursts  7. the end of a turn
#include "game/scenes/attic_snow_ski/P0071.h"

#include "engine/actions/Actions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/AtticRandom.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/tables/P007AtticTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Stages a firework show in turns read from a table. The guest's entry leads through panToSky to
// the first turn; playFireworkOneTurn schedules the rockets and playFirework flies one. A rocket
// ends by a tap (onCircleClick) or by running out of time, and both report to checkTurnFinish,
// which starts the next turn or finishes the game. turnFinished and turnTapped count within a
// turn, while tappedGame, missed and progressStep run through the whole game. On the last turn the
// rockets burst by themselves through the same tap path.
constexpr const char* kCircleFile = "game/p007_attic/02/circle.png";
constexpr const char* kHandFile = "game/p000_general/hand02.png";
constexpr const char* kFlashFile = "dotWhite.png";
constexpr const char* kRocketFile = "particles/fireworkFire.plist";
constexpr const char* kGuestPath = "game/skeleton/npc/CM/";
constexpr int kModelCount = 8;
// Indexed by the current model number 0 to 7, so the order must not change; the name is also the
// skeleton's file name.
const char* const kModelNames[kModelCount] = {"boy",     "dragon", "alien",  "primitive",
                                              "vampire", "wolf",   "zombie", "pemmy"};
constexpr float kBarParked = 400, kBarOutLastTurn = 300;
constexpr int kBarZ = 998, kFlashZ = 10010, kHandZ = 999;
constexpr float kPanDown = 668, kPanSeconds = 3;
constexpr float kBetweenTurns = 2, kStarPeriod = 0.5f;
constexpr int kStarCount = 12;
// Comes to 0.65625: a burst lasts its full time from about 66% of the screen height above the
// launch point.
constexpr float kBurstFullHeightShare = 0.125f * 7 * 0.75f;
// Lies outside the random kinds 1 to 8, so a tap never draws it.
constexpr int kAutomaticKind = 9;
// Horizontal lean of the rockets of launch points 1..7 towards the middle.
constexpr float kLean[P0071::kPositionCount] = {100, 70, 50, 0, -50, -70, -100};

PLoader s_loader(kP007Firework, &P0071::createSceneNode, &P0071::asyncLoadSceneResource);

float speedAt(const P007AtticTemplate& row, int position) {
    // Launch points count from 1 and the array from 0; position must be 1 to 7.
    const float speeds[P0071::kPositionCount] = {row.speed1, row.speed2, row.speed3, row.speed4,
                                                 row.speed5, row.speed6, row.speed7};
    return speeds[position - 1];
}

const P007AtticTemplate* turnRow(int turn) {
    // Rows are keyed by the turn number as text. Callers handle a null row.
    return ConfigDataTemplate<P007AtticTemplate>::getRow(std::to_string(turn));
}

eng::FiniteTimeAction* twinkle() {
    // Two dips to opacity 50 with random waits take 1.0 to 1.4 s, and the star ends at full
    // opacity.
    return eng::Sequence::create(XKActionDelayTimeRandom::create(0.1f, 0.3f), eng::FadeTo::create(0.2f, 50),
                                 eng::FadeIn::create(0.2f), XKActionDelayTimeRandom::create(0.1f, 0.3f),
                                 eng::FadeTo::create(0.2f, 50), eng::FadeIn::create(0.2f));
}

} // namespace

// ---- 1. registration --------------------------------------------------------------------------------

eng::Node* P0071::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0071>(arg); }

void P0071::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

int P0071::heartsFor(int missedRockets) {
    // Two missed rockets still give 3 hearts, three to seven give 2, and eight or more give 1.
    if (missedRockets < 3) return 3;
    return missedRockets < 8 ? 2 : 1;
}

// ---- 2. set-up -----------------------------------------------------------------------------------------

bool P0071::init() {
    if (!PBase::init()) return false;
    initConfig();
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    merry = m_sceneJson->getSubSkeleton("merrySk");
    if (merry) merry->setVisible(false);
    initProgressBar();
    return true;
}

void P0071::initConfig() {
    total = 0;
    for (int turn = 1; turn <= kTurnCount; ++turn) {
        const P007AtticTemplate* row = turnRow(turn);
        std::vector<FireworkConfig> list;
        for (int p = 1; row && p <= kPositionCount; ++p)
            if (speedAt(*row, p) != 0) list.push_back({turn, p, speedAt(*row, p), row->interval});
        // The number of rockets over all turns sets the step of the progress bar. A turn without a
        // row adds an empty list.
        total += static_cast<int>(list.size());
        turns[turn] = list;
    }
}

void P0071::initProgressBar() {
    barLayer = m_sceneJson->getSubNode("ui_bar");
    XKSprite* bar = m_sceneJson->getSubSprite("bar");
    XKBase* barBase = barLayer ? XKBase::convertToXKBase(barLayer.get()) : nullptr;
    if (!barBase || !bar) return;
    barLayer->setPositionX(barBase->getSavedPosition().x + m_visibleOrigin.x);
    // Keeps the bar's full height in the user tag; advanceProgress uses it to move the star level
    // with the filling.
    barBase->setUserTag(bar->getContentScaleSize().height);
    // Moved from the layout to the scene itself, so the bar stays in place while panToSky shifts
    // the layout.
    PemmyUtils::layerChange(barLayer.get(), this, kBarZ);
    // The on-screen place is saved before the bar is parked 400 points to the left. Swapping the
    // two would make the later slide-in end off the stage.
    barBase->saveCurrentProperties();
    barLayer->setPositionX(barLayer->getPositionX() - kBarParked);

    progress = eng::ProgressTimer::create(bar);
    progress->setPosition(bar->getPosition());
    progress->setScaleX(bar->getScaleX());
    progress->setScaleY(bar->getScaleY());
    progress->setType(eng::ProgressTimer::Type::BAR);
    // Midpoint at the bottom and change only in y, so the bar fills upwards.
    progress->setMidpoint(eng::Vec2(0, 0));
    progress->setBarChangeRate(eng::Vec2(0, 1));
    progress->setPercentage(0);
    const int z = bar->getLocalZOrder();
    // The sprite is now drawn by the progress timer, so it leaves the layer and the timer takes
    // its place and depth.
    bar->removeFromParentAndCleanup(false);
    barLayer->addChild(progress.get(), z);
    barLayer->setVisible(false);
    // The saved position is the star's place at 0%; each progress step is measured from it.
    if (XKSprite* star = m_sceneJson->getSubSprite("star1")) star->saveCurrentProperties();
}

void P0071::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    modelMoveIn();
    playStarAni();
    Common::sound.play("P007:pemmy_intro02");
}

// ---- 3. the guest and the pan -------------------------------------------------------------------------

void P0071::modelMoveIn() {
    const int model = GameManager::getInstance()->getCurrentModelNo();
    eng::Node* place = m_sceneJson->getSubNode("model");
    if (model >= 0 && model < kModelCount && place)
        guest = XKSkeletonAnimation::createWithFile(std::string(kGuestPath) + kModelNames[model], 1);
    if (guest) {
        guest->setPosition(place->getPosition());
        place->getParent()->addChild(guest.get(), place->getLocalZOrder());
        guest->setSkin("box");
        guest->completeListener = [this](int, int) {
            // The looping walk also reports its ends, so the name is checked: only the end of the
            // greeting starts the pan.
            if (guest->getAnimationName(0) == "aniHappy01") {
                guest->addAnimation("aniIdle01", true);
                panToSky();
            }
        };
        guest->playAnimation("aniWalk", true);
        // The guest stays hidden until the door is open; stepOut shows it.
        guest->setVisible(false);
    }
    for (const char* closed : {"doorL01", "doorR01"})
        if (eng::Node* wing = m_sceneJson->getSubNode(closed))
            InteractiveAnimation::hide(wing, ZPAniTypeHide(1), 0, 1.0f, eng::Vec2(-9999, -9999), true, {}, {});
    if (eng::Node* left = m_sceneJson->getSubNode("doorL02"))
        InteractiveAnimation::show(left, ZPAniTypeShow(1), 0, 1.0f, 0.3f, {}, {});
    // Run when the right wing has appeared: the guest shows, comes forward for 1 s while growing
    // to 1.2, and then greets.
    auto stepOut = [this] {
        if (!guest) {
            panToSky(); // no guest to wait for: a model outside the eight goes straight on
            return;
        }
        InteractiveAnimation::show(guest.get(), ZPAniTypeShow(1), 0, 1.0f, 0.3f, {}, [this] {
            guest->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(1, eng::Vec2(0, -50)), eng::ScaleTo::create(1, 1.2f)),
                eng::CallFunction::create([this] { guest->playAnimation("aniHappy01", false); })));
        });
    };
    if (eng::Node* right = m_sceneJson->getSubNode("doorR02"))
        InteractiveAnimation::show(right, ZPAniTypeShow(1), 0, 1.0f, 0.3f, {}, stepOut);
    else
        stepOut();
}

void P0071::panToSky() {
    // Lowering the layout by 668 points brings its upper part, the sky, into view. The first turn
    // starts after 4 s (0.5 + 3 + 0.5).
    m_sceneJson->runAction(eng::Sequence::create(
        eng::Delay::create(0.5f),
        eng::Ease::create(eng::MoveBy::create(kPanSeconds, eng::Vec2(0, -kPanDown)), eng::ease::Type::SineIn),
        eng::Delay::create(0.5f), eng::CallFunction::create([this] { playFireworkOneTurn(1); })));
}

// ---- 4. stars ------------------------------------------------------------------------------------------

void P0071::playStarAni() {
    // 0, 1 or 2, and the loop below includes n, so one to three stars twinkle.
    const int n = XKUtils::randomInt(3);
    std::vector<int> order;
    for (int s = 1; s <= kStarCount; ++s)
        order.push_back(s);
    // Taking the first entries of a shuffled list gives different stars within one call.
    attic::shuffleFresh(order);
    for (int k = 0; k <= n; ++k)
        if (eng::Node* star = m_sceneJson->getSubNode("star_" + std::to_string(order[k]))) star->runAction(twinkle());
    // Calls itself again every 0.5 s. A twinkle lasts longer than that, so those of successive
    // calls overlap.
    runActionDelay(kStarPeriod, [this] { playStarAni(); });
}

// ---- 5. turns and rockets --------------------------------------------------------------------------------

void P0071::playFireworkOneTurn(int turn) {
    const P007AtticTemplate* row = turnRow(turn);
    // A turn without a row starts nothing, and as no rocket then reports an end, no further turn
    // follows.
    if (!row) return;
    // A copy, so shuffling does not disturb the table built by initConfig.
    std::vector<FireworkConfig> list = turns[turn];
    auto launchAfter = [this](float delay, const FireworkConfig& config) {
        m_sceneJson->runAction(eng::Sequence::create(
            eng::Delay::create(delay), eng::CallFunction::create([this, config] { playFirework(config); })));
    };
    // An order of one character means a random order at equal spacing: three rockets with interval
    // 0.5 start at 0, 0.5 and 1.0 s.
    if (row->order.size() == 1) {
        attic::shuffleFresh(list);
        for (size_t i = 0; i < list.size(); ++i)
            launchAfter(i * row->interval, list[i]);
    } else {
        // One slot for each launch point, counted from 1. With slots 2, 9, 1 and interval 0.5,
        // point 1 fires at 0.5 s, point 2 is skipped and point 3 fires at 0 s. Equal slots fire
        // together.
        std::vector<int> slots;
        XKUtils::parseIntString(row->order.c_str(), slots);
        for (size_t k = 1; k <= slots.size(); ++k) {
            if (slots[k - 1] == 9) continue;
            for (const FireworkConfig& config : list)
                if (config.position == static_cast<int>(k)) launchAfter((slots[k - 1] - 1) * config.interval, config);
        }
    }
    // checkTurnFinish compares against this number, so it must be set before a rocket of the turn
    // can end.
    turnRockets = static_cast<int>(list.size());
    currentTurn = turn;
}

void P0071::playFirework(FireworkConfig config) {
    eng::Node* launch = m_sceneJson->getSubNode("firepos_" + std::to_string(config.position));
    if (!launch) return;
    const float height = m_winSize.height, s = config.speed;
    const eng::Vec2 at = launch->getPosition();
    ParticleSystemQuadEx* rocket = PemmyUtils::playParticle(launch, kRocketFile, eng::Vec2());
    XKSprite* circle = XKSprite::create(kCircleFile, true);
    if (!circle) return;
    // The tag holds the id of the playing sound, so a tap can stop exactly this rocket's noise.
    circle->setTag(Common::sound.play("P007:sfx_05"));
    circle->noClickMoveEffect();
    circle->setPosition(at);
    launch->getParent()->addChild(circle);
    // The saved launch position is what burst later measures the height from.
    circle->saveCurrentPosition();
    // The target refers to the circle and the circle to the rocket, so a click handler that
    // receives only the target can reach all three.
    circle->setUserRef(rocket);

    XKLayer* target = XKLayer::create();
    target->setContentSize(circle->getContentSize());
    target->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    target->setPosition(at);
    launch->getParent()->addChild(target);
    // The click area is a layer of its own that follows the circle. It can be disabled and, during
    // the tutorial pause, resumed separately.
    target->followNode(circle, eng::Vec2(), false, false);
    target->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onCircleClick(n, e); });
    target->noClickMoveEffect();
    target->setUserRef(circle);

    // Height at which the rocket's time is up: half the screen in the last turn, otherwise 80% or
    // 90% at random.
    const float rise = (config.turn == kTurnCount) ? height * 0.5f : height * (XKUtils::randomInt(2) ? 0.9f : 0.8f);
    const float whole = height + 100;
    // The flight path goes on past that height to 100 points beyond a full screen. With height
    // 1000 and speed 500, a rise of 800 gives t1 = 1.6 s while the whole path takes 2.2 s.
    const float t1 = rise / s, riseTime = whole / s;
    eng::BezierConfig path{at + eng::Vec2(kLean[config.position - 1], whole), at + eng::Vec2(0, whole / 4),
                           at + eng::Vec2(0, whole / 2)};
    if (rocket)
        rocket->runAction(eng::Sequence::create(
            eng::Ease::create(eng::BezierTo::create(riseTime, path), eng::ease::Type::QuadraticOut),
            eng::CallFunction::create([rocket] { rocket->stopSystem(); })));

    const int count = ++launched;
    // The delayed callbacks hold counted references, so target and circle still exist when they
    // run, even if a tap has removed them from the stage.
    eng::RefPtr<XKLayer> heldTarget(target);
    eng::RefPtr<XKSprite> heldCircle(circle);
    // The easing covers the whole sequence, which is why the second delay is there. A quadratic
    // ease-out reaches 5/8 after about 39% of the time, so with t1 = 1.6 s the check runs at about
    // 0.62 s, while the rocket is still climbing.
    runAction(eng::Ease::create(eng::Sequence::create(eng::Delay::create(t1 * 5 / 8),
                                                      eng::CallFunction::create([this, heldTarget, heldCircle, count] {
                                                          tutorialCheck(heldTarget.get(), heldCircle.get(), count);
                                                      }),
                                                      eng::Delay::create(t1 * 3 / 8)),
                                eng::ease::Type::QuadraticOut));

    if (config.turn == kTurnCount) {
        if (barLayer)
            if (XKBase* bar = XKBase::convertToXKBase(barLayer.get()))
                InteractiveAnimation::moveWithEndFunc(barLayer.get(), ZPAniTypeMove(1),
                                                      bar->getSavedPosition() - eng::Vec2(kBarOutLastTurn, 0), {});
        target->setVisible(false);
        circle->setVisible(false);
        circle->runAction(eng::Sequence::create(eng::Delay::create(t1), eng::CallFunction::create([this, heldTarget] {
                                                    // The null event marks a burst without a tap.
                                                    // onCircleClick otherwise treats it like a tap,
                                                    // including the counts.
                                                    onCircleClick(heldTarget.get(), nullptr);
                                                })));
    } else {
        circle->setVisible(false);
        // The first rocket's circle is not shown here; the tutorial's hand points to it instead.
        if (count != 1) InteractiveAnimation::show(circle, ZPAniTypeShow(1), 0.1f * t1, 1.0f, 0.6f, {}, {});
    }
    // The circle shrinks to 0.3 within 75% to 85% of t1, so with t1 = 1.6 s in 1.2 to 1.36 s.
    const float shrink = t1 * (75 + XKUtils::randomInt(11)) / 100;
    circle->runAction(
        eng::Spawn::create(eng::Ease::create(eng::BezierTo::create(riseTime, path), eng::ease::Type::QuadraticOut),
                           eng::ScaleTo::create(shrink, 0.3f)));
    // Time is up: the target stops taking taps and the rocket counts as finished. An earlier tap
    // stops the circle's actions, so that rocket is counted by the tap and not again here.
    circle->runAction(eng::Sequence::create(eng::Delay::create(t1), eng::CallFunction::create([this, heldTarget] {
                                                heldTarget->setEnabled(false);
                                                checkTurnFinish();
                                            })));
    InteractiveAnimation::hide(circle, ZPAniTypeHide(1), shrink, 4.0f, eng::Vec2(-9999, -9999), false, {},
                               [this, heldCircle] {
                                   if (auto* r = dynamic_cast<eng::ParticleSystem*>(heldCircle->getUserRef()))
                                       r->stopSystem();
                                   // Feeds heartsFor at the end of the game.
                                   ++missed;
                               });
    advanceProgress();
}

void P0071::advanceProgress() {
    // The first rocket gives 0% and the last 100%: with 41 rockets the eleventh has k = 10 and
    // gives 25%. A total of 1 goes straight to 100%, which avoids dividing by zero.
    const int k = progressStep++;
    const float percent = total > 1 ? 100.0f * k / (total - 1) : 100.0f;
    if (progress) progress->runAction(eng::ProgressTo::create(0.5f, percent));
    XKSprite* star = m_sceneJson->getSubSprite("star1");
    XKBase* bar = barLayer ? XKBase::convertToXKBase(barLayer.get()) : nullptr;
    if (!star || !bar) return;
    // Rockets can start less than 0.5 s apart, so the old move is stopped first. The new goal is
    // counted from the saved place, so an interrupted move causes no drift: 25% of a bar 400 high
    // is 100 points up.
    star->stopAllActions();
    star->runAction(
        eng::MoveTo::create(0.5f, star->getSavedPosition() + eng::Vec2(0, percent * bar->getUserTag() / 100)));
}

void P0071::tutorialCheck(eng::Node* target, XKSprite* circle, int count) {
    XKBase* base = XKBase::convertToXKBase(target);
    // Only the first rocket stops the game, and only if it has not been tapped yet.
    if (count != 1 || !base || !base->isEnabled()) return;
    PBase::pauseGame(m_sceneJson);
    // The pause covers the whole layout; the target alone is resumed so that it can take the tap
    // that ends the pause.
    target->resume();
    playCircleTip(circle);
}

void P0071::playCircleTip(XKSprite* circle) {
    hand = XKSprite::create(kHandFile, true);
    if (!hand || !circle->getParent() || !circle->getParent()->getParent()) return;
    hand->setPosition(circle->getPosition() + eng::Vec2(20, -30));
    circle->getParent()->getParent()->addChild(hand.get(), circle->getLocalZOrder() + kHandZ);
    hand->setOpacity(0);
    InteractiveAnimation::tip(hand.get(), ZPAniTypeTip(1), 0, 0, true, 0, 1.0f, {}, {});
}

// ---- 6. taps and bursts -------------------------------------------------------------------------------

void P0071::onCircleClick(eng::Node* target, XKTouchEvent* event) {
    XKBase* base = XKBase::convertToXKBase(target);
    auto* circle = base ? dynamic_cast<XKSprite*>(base->getUserRef()) : nullptr;
    if (!circle) return;
    // Keeps the circle alive to the end of this method, whatever the steps below release.
    eng::RefPtr<XKSprite> held(circle);
    // The target stops following and is disabled before the burst, so a second tap on it does not
    // count again.
    base->followNode(nullptr);
    base->setEnabled(false, true);
    base->runActionDelayRemoveSelf(1.5f);
    XKUtils::stopEffect(circle->getTag());
    circle->setEnabled(false);
    // Drops the flight, the shrinking and the end-of-time step, so the burst stays where the tap
    // was made.
    circle->stopAllActions();
    if (auto* rocket = dynamic_cast<eng::ParticleSystem*>(circle->getUserRef())) {
        rocket->stopAllActions();
        rocket->stopSystem();
    }
    // Still 1 only while no second rocket has started and nothing has been tapped, which is the
    // state tutorialCheck pauses in. It must be tested before launched is overwritten below.
    if (launched == 1) {
        PBase::resumeGame(m_sceneJson);
        if (hand) {
            InteractiveAnimation::stopTip(hand.get());
            hand->setVisible(false);
        }
        Common::sound.play("P007:pemmy_wow");
    }
    launched = kTutorialDone;
    flash();
    burst(circle, event == nullptr);
    circle->runAction(eng::Sequence::create(eng::Hide::create(), eng::Delay::create(0.1f), eng::RemoveSelf::create()));
    ++turnTapped;
    ++tappedGame;
    checkTurnFinish();
    // The bar stays parked until the first tap of the game and then slides to its saved place.
    if (tappedGame == 1 && barLayer) {
        barLayer->setVisible(true);
        if (XKBase* bar = XKBase::convertToXKBase(barLayer.get()))
            InteractiveAnimation::moveWithEndFunc(barLayer.get(), ZPAniTypeMove(1), bar->getSavedPosition(), {});
    }
}

void P0071::flash() {
    XKSprite* dot = XKSprite::create(kFlashFile, true);
    if (!dot) return;
    dot->setScale(1000);
    addChild(dot, kFlashZ);
    dot->setPosition(m_sceneJson->convertToNodeSpace(eng::Vec2(m_winSize.width / 2, m_winSize.height / 2)));
    // A dot scaled up 1000 times covers the screen at half opacity and fades within 0.25 s, then
    // removes itself.
    dot->setOpacity(128);
    dot->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create(), eng::RemoveSelf::create()));
}

void P0071::burst(XKSprite* circle, bool automatic) {
    int kind = XKUtils::randomInt(8) + 1, variant = 1;
    // Only kinds 1 to 3 come in three variants; the others use variant 1.
    if (kind <= 3) variant = XKUtils::randomInt(3) + 1;
    if (automatic) kind = kAutomaticKind, variant = 1;
    Common::sound.play("P007:sfx_06");
    const float height = circle->getPositionY() - circle->getSavedPosition().y;
    // A low burst is shorter. With a screen 1000 high the full life is reached at about 656
    // points; 328 gives half of it, and 100 would give 0.15 but is raised to 0.4.
    const float life = std::min(1.0f, std::max(0.4f, height / (m_winSize.height * kBurstFullHeightShare)));
    for (int i = 1; i <= 3; ++i) {
        char file[48];
        // Up to three layers make one burst: kind 2, layer 1, variant 3 reads "firework213.plist".
        // Not every kind needs all three, so an absent file is skipped.
        std::snprintf(file, sizeof file, "particles/firework%d%d%d.plist", kind, i, variant);
        if (!eng::FileUtils::getInstance()->isFileExist(file)) continue;
        if (ParticleSystemQuadEx* p = PemmyUtils::playParticle(circle, file, eng::Vec2())) {
            p->setLife(p->getLife() * life);
            // Restarted after the change, so that particles already emitted with the old life do
            // not remain.
            p->resetSystem();
        }
    }
    if (automatic) {
        if (merry) {
            merry->setVisible(true);
            merry->playAnimation("animation", false);
        }
        Common::sound.play("Effect:finish");
    }
}

// ---- 7. the end of a turn ---------------------------------------------------------------------------------

void P0071::checkTurnFinish() {
    // Called once for a rocket's end, tapped or not; nothing more happens until the whole turn is
    // through.
    if (++turnFinished < turnRockets) return;
    // Extra praise from turn 4 on, except in the last turn, and only when every rocket of the turn
    // was tapped.
    if (currentTurn > 3 && currentTurn != kTurnCount && turnTapped == turnRockets) Common::sound.play("Pemmy:tone");
    if (currentTurn == kTurnCount) {
        // Ends reported after the last turn is complete must not schedule the finish a second
        // time.
        if (finished) return;
        finished = true;
        m_sceneJson->runActionDelay(kBetweenTurns, [this] {
            if (XKUtils::canClick("finishGame", 500)) finishGame(heartsFor(missed), tappedGame);
        });
        return;
    }
    // Reset before the next turn is scheduled. turnRockets keeps its old value until
    // playFireworkOneTurn sets the new one 2 s later.
    turnFinished = turnTapped = 0;
    const int next = currentTurn + 1;
    m_sceneJson->runActionDelay(kBetweenTurns, [this, next] { playFireworkOneTurn(next); });
}
