// Contents: 1. registration and creation  2. look-ups and bags  3. set-up and entry
//           4. guests arriving and leaving  5. step machine and reset  6. idle hint  7. score
#include "game/scenes/dining_dadroom/P005.h"

#include "engine/actions/Actions.h"
#include "engine/scene/MotionStreak.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellLog.h"

namespace {

// ---- 1. registration and creation --------------------------------------------------------------------
PLoader s_loader(kP005Dining, &P005::createSceneNode, &P005::asyncLoadSceneResource);

// The guest layer rises 430 above its saved position and settles back by 20, so it rests 410 above
// it. The saved position itself lies 305 below the layout height, which leaves the seated guests
// 105 above where the layout puts the layer.
constexpr float kNpcRise = 430;
constexpr float kNpcSettle = -20;
constexpr float kNpcRiseSeconds = 0.5f;
constexpr float kNpcSettleSeconds = 0.1f;
constexpr float kNpcHiddenDrop = 305;
constexpr float kNpcSeatLift = 100;
constexpr float kTrayHiddenY = -300;
constexpr float kNextStepDelay = 0.8f;
constexpr float kEntranceDelay = 0.5f;
constexpr float kHintWait = 3;
constexpr float kHintPulseUp = 0.15f;
constexpr float kHintPulseDown = 0.05f;
constexpr float kHintScale = 1.1f;
constexpr int kHintPulses = 3;
constexpr float kMixSeconds = 0.2f;
constexpr const char* kHandPieceOfServing = "game/p005_dining/foodpiece/food01.png";

// The two lists pair up by index: each hand name is the guest's animation name with "Hand" added.
// seatGuest() passes their length as a literal 7, so a new entry needs both lists and both calls
// changed.
const char* const kGuestMixes[] = {"aniIdle01",   "aniIdle02", "aniIdle03", "aniHappy01",
                                   "aniCatching", "aniCheer",  "aniCheer2"};
const char* const kHandMixes[] = {"aniIdle01Hand",   "aniIdle02Hand", "aniIdle03Hand", "aniHappy01Hand",
                                  "aniCatchingHand", "aniCheerHand",  "aniCheer2Hand"};

} // namespace

eng::Node* P005::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P005>(arg); }

void P005::asyncLoadSceneResource() {
    XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
    // Loads every guest type, including those the guest bag holds back, because the types are
    // drawn later. No completion callback is given, so nothing here waits for the loads.
    for (int type = 1; type <= HNpcModle::kTypeCount; ++type) {
        const std::string base = std::string(HNpcModle::kSkeletonFolder) + HNpcModle::skeletonName(type);
        XKSkeletonDataCache::getInstance()->addSkeletonDataAsync(base + ".json", base + ".atlas", nullptr, {});
    }
}

// Both limits belong to the middle band: 89.9 s gives three hearts, exactly 90 s and exactly 120 s
// give two, 120.1 s gives one.
int P005::heartsForSeconds(float seconds) {
    if (seconds < kThreeHeartsBelow) return 3;
    if (seconds > kOneHeartAbove) return 1;
    return 2;
}

// The bags have to be full before init(), which seats the first guests from guestBag.
P005::P005() {
    fillGuestBag(false);
    fillBag(foodBag, 8);
    fillBag(cakeTypeBag, 3);
    fillBag(clothBag, 5);
    // Cloth 1 starts out as used, which leaves 2 to 5 free.
    markUsed(clothBag, 1);
    fillBag(foodHintBag, kSeats);
    fillBag(cakeHintBag, kSeats);
    // One wish record per seat exists from here on, held by the array, so getFoodType() finds an
    // object for seats 0 to 3.
    for (auto& record : foodTypes)
        record = FoodType::create();
    XKUtils::randomize();
}

P005::~P005() = default;

void P005::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// ---- 2. look-ups and bags ------------------------------------------------------------------------------

eng::Node* P005::node(const std::string& name) const { return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr; }
// The look-ups give null both before the layout is loaded and for an unknown name, so callers test
// the result before using it.
XKSprite* P005::sprite(const std::string& name) const {
    return m_sceneJson ? m_sceneJson->getSubSprite(name) : nullptr;
}
XKLayer* P005::layer(const std::string& name) const { return m_sceneJson ? m_sceneJson->getSubLayer(name) : nullptr; }
XKSkeletonAnimation* P005::skeleton(const std::string& name) const {
    return m_sceneJson ? m_sceneJson->getSubSkeleton(name) : nullptr;
}

// Null for a seat out of range and also for a seat that stayed empty. Between two sets of guests
// the list is empty and every seat gives null.
HNpcModle* P005::getGuest(int seat) const {
    return seat >= 0 && seat < static_cast<int>(guests.size()) ? guests[seat].get() : nullptr;
}

XKSkeletonAnimation* P005::getGlass(int i) const {
    return i >= 0 && i < static_cast<int>(glasses.size()) ? glasses[i].get() : nullptr;
}

// Rebuilding the list also drops all used marks, so a refill makes every value from 1 to n
// available again.
void P005::fillBag(PemmyUnits::P004Filter& bag, int n) {
    bag.filterList.clear();
    for (int v = 1; v <= n; ++v)
        bag.filterList.push_back({v, false});
}

// Changes the first unused entry with this value; a value that is absent or already used leaves
// the bag as it was. putBack() is the exact reverse.
void P005::markUsed(PemmyUnits::P004Filter& bag, int value) {
    for (auto& entry : bag.filterList)
        if (entry.value == value && !entry.used) {
            entry.used = true;
            return;
        }
}

void P005::putBack(PemmyUnits::P004Filter& bag, int value) {
    for (auto& entry : bag.filterList)
        if (entry.value == value && entry.used) {
            entry.used = false;
            return;
        }
}

void P005::fillGuestBag(bool colaStep) {
    fillBag(guestBag, HNpcModle::kTypeCount);
    // Dragon and vampire never sit at this table; the heroine joins for the toast only.
    for (int type : {2, 5, 8})
        markUsed(guestBag, type);
    // Step 3 swaps 8 in and takes 3 and 7 out. That leaves 1, 4, 6 and 8, exactly one type per
    // seat, so blocking a further type would leave the bag short.
    if (colaStep) {
        putBack(guestBag, 8);
        for (int type : {3, 7})
            markUsed(guestBag, type);
    }
}

// ---- 3. set-up and entry -------------------------------------------------------------------------------

bool P005::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // A missing layout does not fail the scene: it is created, but without guests, tray or cloth.
    if (!m_sceneJson) return true;
    createNpcyModel();
    initPlatesPos();
    cloth01 = sprite("cloth01");
    cloth02 = sprite("cloth02");
    setClothLayerTouch();
    return true;
}

// Parks the tray below the screen's lower part and makes that its saved position, so restoring the
// saved position hides it again.
void P005::initPlatesPos() {
    XKSprite* tray = sprite("plates");
    if (!tray) return;
    tray->setPositionY(kTrayHiddenY);
    tray->saveCurrentPosition();
}

void P005::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    for (const char* name : {"candle01", "candle02", "candle03"})
        if (XKSkeletonAnimation* candle = skeleton(name)) candle->playAnimation("animation", true, 0);
    if (step == 1) Common::sound.play("P005:pemmy_intro01");
    npcMoveInScene();
    // The playing time starts here, after the transition, so loading does not count against the
    // score.
    startTime = XKUtils::millisecond();
}

// ---- 4. guests arriving and leaving --------------------------------------------------------------------

float P005::getNpcHeight(int type) const {
    const bool cola = step == 3;
    switch (type) {
    case 1:
        return cola ? 389 : 400;
    case 3:
        return 440;
    case 4:
        return cola ? 386 : 380;
    case 6:
        return cola ? 385 : 395;
    case 7:
        return cola ? 390 : 340;
    case 8:
        return 388;
    default:
        return 0;
    }
}

// Expects guests to be empty, because seatGuest() appends and the index has to equal the seat.
// npcMoveOutScene() clears the list before a reset gets here.
void P005::createNpcyModel() {
    for (auto& piece : handFood)
        if (piece) piece->removeFromParent();
    handFood.clear();
    for (int seat = 0; seat < kSeats; ++seat)
        seatGuest(seat);
    XKLayer* guestLayer = layer("npc");
    // Only step 1 lowers the layer by 305 and saves that as the hidden position. Steps 2 and 3
    // start from the same saved position, to which npcMoveOutScene() has returned the layer.
    if (step == 1 && guestLayer) {
        guestLayer->setPositionY(guestLayer->getPositionY() - kNpcHiddenDrop);
        guestLayer->saveCurrentPosition();
    }
}

// A seat whose guest, hand clone or place is missing stays empty: a null entry in guests and, in the
// serving step, in handFood, so that both lists stay indexed by seat.
void P005::seatGuest(int seat) {
    XKLayer* guestLayer = layer("npc");
    XKLayer* front = layer("npc1");
    // The type is drawn before the checks below, so a seat that stays empty has drawn one as well.
    const int type = guestBag.getFilerRandomData();
    HNpcModle* guest = guestLayer && front ? HNpcModle::createWithID(type) : nullptr;
    // Seats count from 0, layout names from 1: seat 0 takes the place numbered 1.
    XKLayer* place = layer(XKUtils::stringAddInt("npcpos", seat + 1, 1));
    XKSkeletonAnimation* hand = guest ? guest->getCloneSkeletonAnm() : nullptr;
    if (!hand || !place) {
        shellLog("P005::createNpcyModel", "seat " + std::to_string(seat) + " stays empty");
        guests.emplace_back();
        if (step == 1) handFood.emplace_back();
        return;
    }
    // Type 1 in step 1 is placed 400 + 100 = 500 above its place, in step 3 389 + 100 = 489.
    guest->setPosition(place->getPositionInNode(guest) + eng::Vec2(0, getNpcHeight(type) + kNpcSeatLift));
    // The hand hangs under another layer than its guest, so removing the guest does not remove it;
    // npcMoveOutScene() takes it off separately. It stays hidden until the guest layer has risen.
    front->addChild(hand, kHandZOrder);
    hand->setVisible(false);
    guestLayer->addChild(guest, kGuestZOrder);
    guest->setAnimationMix(kGuestMixes, 7, kMixSeconds);
    hand->setAnimationMix(kHandMixes, 7, kMixSeconds);
    // The listeners keep the seat number, not the guest, and so depend on guests staying indexed
    // by seat.
    guest->completeListener = [this, seat](int track, int loops) { npcCompleteNpcAmn(seat, track, loops); };
    hand->eventListener = [this, seat](int track, const skel::Event* event) {
        setNpcEventListener(seat, track, event);
    };
    guests.emplace_back(guest);
    // Set anew for each hand, since removing the listener of an earlier one only cleared this
    // flag.
    handListening[seat] = true;
    if (step != 1) return;
    XKSprite* piece = XKSprite::create(kHandPieceOfServing);
    // Appended before the null test, so a piece that could not be created still takes up its
    // seat's entry.
    handFood.emplace_back(piece);
    if (!piece) return;
    front->addChild(piece, kHandPieceZOrder);
    hand->bindNodeToBone(piece, "food", eng::Vec2(), false, 0, false, 1);
    piece->setVisible(false);
}

// The layer rises for 0.5 s, the hands appear and the idle animations start, the layer settles for
// 0.1 s, and then the step's next stage is started. The rise aims at an absolute position based on
// the saved one, so the layer's current position does not matter. Without the guest layer none of
// this runs.
void P005::npcMoveInScene() {
    XKLayer* guestLayer = layer("npc");
    if (!guestLayer) return;
    auto showHands = eng::CallFunction::create([this]() {
        for (auto& guest : guests) {
            if (!guest) continue;
            if (XKSkeletonAnimation* hand = guest->getCloneSkeletonAnm()) hand->setVisible(true);
            if (step == 3) {
                guest->playAnimationIdle(true);
            } else {
                guest->playAnimationIdleOne(true, 0);
            }
        }
    });
    // Step 3 has no branch here: resetForPouring() starts its next stage itself with
    // npcPlateMoveOutScene().
    auto next = eng::CallFunction::create([this]() {
        if (step == 1) {
            runActionDelay(kEntranceDelay, [this]() { npcPlateMoveInScene(0); });
        } else if (step == 2) {
            Common::sound.play("P005:pemmy_intro03");
            runActionDelay(kEntranceDelay, [this]() { cakePlateMoveInScene(); });
        }
    });
    guestLayer->runAction(eng::Sequence::create(
        eng::Ease::inOut(eng::MoveTo::create(kNpcRiseSeconds, guestLayer->getSavedPosition() + eng::Vec2(0, kNpcRise)),
                         1),
        showHands, eng::Ease::out(eng::MoveBy::create(kNpcSettleSeconds, eng::Vec2(0, kNpcSettle)), 1), next));
}

void P005::npcMoveOutScene() {
    for (auto& guest : guests) {
        if (!guest) continue;
        // The hands go at once, before the slide, because they are not children of the layer that
        // moves.
        if (XKSkeletonAnimation* hand = guest->getCloneSkeletonAnm()) {
            hand->followNode(nullptr);
            hand->removeFromParent();
        }
    }
    XKLayer* guestLayer = layer("npc");
    if (!guestLayer) return;
    // The guests are removed only when the slide has ended, so they do not vanish in view. The
    // list must be empty before resetGameStatus(), which seats the new set by appending.
    InteractiveAnimation::moveWithEndFunc(guestLayer, ZPAniTypeMoveSlowGlide, guestLayer->getSavedPosition(), [this]() {
        for (auto& guest : guests)
            if (guest) guest->removeFromParent();
        guests.clear();
        resetGameStatus();
    });
}

// ---- 5. step machine and reset -------------------------------------------------------------------------

void P005::gameCircleStep() {
    // Goes on only when all four guests are served. The test for step 3 also keeps stepIndex
    // inside repeatsPerStep, which has entries for two steps.
    if (servedCount != kSeats || step == 3) return;
    const int stepIndex = step - 1;
    // With a repeat count of 1 the test is 0 < 0, so the step advances at once. With 2 it is 0 < 1
    // the first time, which plays the same step again, and 1 < 1 the second time, which advances.
    if (repeatIndex < repeatsPerStep[stepIndex] - 1) {
        ++repeatIndex;
        if (step == 2) servedCount = 0;
    } else {
        repeatIndex = 0;
        ++step;
        servedCount = 0;
    }
    // stepIndex still means the step just finished, although step may have moved on: the tray
    // leaves after cutting.
    if (stepIndex == 1) foodPlateMoveOutScene();
    runActionDelay(kNextStepDelay, [this]() { npcMoveOutScene(); });
}

void P005::resetClothState() {
    // A shine still running keeps the cloth busy until it ends, so its update is never scheduled
    // twice and the plain state it restores is never the shine's own.
    if (!clothShining) clothIdle = true;
}

// Runs after gameCircleStep() has changed step, so it prepares the step about to begin, not the
// one that ended.
void P005::resetGameStatus() {
    if (step == 1)
        resetForServing();
    else if (step == 2)
        resetForCutting();
    else
        resetForPouring();
}

// A plate's user object records the item on it; without one the plate holds nothing.
void P005::clearPlates() {
    for (int plate = 1; plate <= kSeats; ++plate)
        if (XKSprite* p = sprite(XKUtils::stringAddInt("plate0", plate, 1))) p->setUserObject(nullptr);
}

// gameCircleStep() leads here only if repeatsPerStep[0] is above 1, as step 1 is otherwise left
// after one round.
void P005::resetForServing() {
    fillGuestBag(false);
    fillBag(cakeTypeBag, 3);
    fillBag(foodBag, 8);
    allHappy = false;
    bottleIdle = true;
    resetClothState();
    canTouch = true;
    placedCount = 0;
    fillBag(foodHintBag, kSeats);
    servedCount = 0;
    clearPlates();
    // The order matters: the guest bag is refilled above, the guests are drawn from it here, and
    // the entrance below animates them.
    createNpcyModel();
    npcMoveInScene();
}

void P005::resetForCutting() {
    servedCount = 0;
    placedCount = 0;
    fillGuestBag(false);
    fillBag(cakeTypeBag, 3);
    allHappy = false;
    resetClothState();
    canTouch = true;
    fillBag(cakeHintBag, kSeats);
    bitePositions.clear();
    // isCuttingFinished() reads these flags, so one left set would make the new cake count as cut
    // already.
    for (bool& applied : cutApplied)
        applied = false;
    bottleIdle = true;
    XKSprite* tray = sprite("plates");
    for (int k = 1; k <= kSeats; ++k) {
        XKSprite* piece = cakePiece(k);
        if (!piece) continue;
        // The pieces lose their touch handlers, so a drag from the last round cannot continue on
        // the uncut cake.
        piece->setOnTouchAble(nullptr);
        piece->setOnWillMoveTo(nullptr);
        piece->setOnTouchEnded(nullptr);
        // The change of parent comes before the restore, because a node's position and scale are
        // relative to its parent.
        if (tray) PemmyUtils::layerChange(piece, tray, kOnPlateZOrder);
        piece->restoreSavedPosition(0);
        piece->restoreSavedScale(0);
        piece->setEnabled(true, true);
    }
    clearPlates();
    createNpcyModel();
    npcMoveInScene();
    // The glass check starts already in the cutting step; resetForPouring() does not schedule it.
    schedule([this](float dt) { checkBeiCrash(dt); }, 0, "checkBeiCrash");
}

// servedCount needs no reset here, since gameCircleStep() sets it to 0 when it advances the step.
void P005::resetForPouring() {
    placedCount = 0;
    bottleIdle = true;
    fillGuestBag(true);
    resetClothState();
    createNpcyModel();
    npcMoveInScene();
    npcPlateMoveOutScene(0);
}

// ---- 6. idle hint --------------------------------------------------------------------------------------

void P005::tipsScale(XKSprite* given) {
    XKSprite* target = nullptr;
    if (step == 1 || step == 2) {
        PemmyUnits::P004Filter& bag = step == 1 ? foodHintBag : cakeHintBag;
        if (step == 1)
            FoodTipsStop();
        else
            CakeTipsStop();
        const int b = bag.getFilerRandomData();
        // A draw of 0 means the bag has nothing left to hint at, and the cycle ends.
        if (b == 0) return;
        hintIndex = b;
        // The draw only chooses an item to point at, so it goes straight back and can be picked
        // again.
        putBack(bag, b);
        target = step == 1 ? sprite(XKUtils::stringAddInt("food_p", b, 1)) : cakePiece(b);
    } else {
        target = given;
    }
    if (!target) return;
    // The saved scale is the base, not the current one, so a pulse cut short cannot make the
    // sprite grow from cycle to cycle.
    const float sx = target->getSavedScaleX(), sy = target->getSavedScaleY();
    auto pulse = eng::Sequence::create(eng::ScaleTo::create(kHintPulseUp, sx * kHintScale, sy * kHintScale),
                                       eng::ScaleTo::create(kHintPulseDown, sx, sy));
    // One cycle lasts 3 s of waiting, three pulses of 0.2 s and another 3 s, 6.6 s in all. The
    // action runs on target itself, so the callback's plain pointer is used only while that sprite
    // exists.
    target->runAction(eng::Sequence::create(eng::Delay::create(kHintWait), eng::Repeat::create(pulse, kHintPulses),
                                            eng::Delay::create(kHintWait),
                                            eng::CallFunction::create([this, target]() { tipsScale(target); })));
}

// ---- 7. score ------------------------------------------------------------------------------------------

void P005::gameCountScore() {
    // The time is taken before the delay below, so those 2 s do not count: 89,999 ms is 89.999 s
    // and still earns three hearts.
    const float seconds = static_cast<float>(XKUtils::millisecond() - startTime) / 1000.0f;
    const int hearts = heartsForSeconds(seconds);
    runActionDelay(kScoreDelay, [this, hearts]() {
        finishedHearts = hearts;
        ++finishCount;
        finishGame(hearts, kAchievementAmount);
    });
}
