// Serving the food (the first step) and the eating that every step's guests share.
// Contents: 1. plates and wishes  2. the tray  3. picking up and dropping a food  4. eating
//           5. the whole table's cheer
#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/P005.h"
#include "game/shell/Common.h"

#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"

namespace {

constexpr float kPlateStepDelay = 0.2f;
constexpr float kPlateStepSeconds = 0.1f;
// A plate shoots this far past its place, comes back to kPlateSettle and then slides home: for a
// target x of 400 it goes to 700, 415 and 400.
constexpr float kPlateOvershoot = 300;
constexpr float kPlateSettle = 15;
constexpr float kWishDelay = 0.2f;
constexpr float kTrayDelay = 1;
constexpr float kWishIconScale = 0.8f;
constexpr float kWishIconLift = 20;
constexpr float kWishBlinkDelay = 2;
constexpr float kWishBlinkPeriod = 1;
constexpr int kTrayFoodZOrder = 100;
constexpr float kFoodOnPlateLift = 20;
constexpr float kBubbleHideDelay = 0.5f;
constexpr float kEatStart = 0.5f;
constexpr float kEatFirstDelay = 0.4f;
// Added once per seat, so the guests don't all start chewing together.
constexpr float kEatSeatDelay = 0.2f;
// Pictures per food: whole, after one bite and after two. The third bite leaves nothing to show.
constexpr int kStages = 3;

} // namespace

// Counts from 'A', which is 65: 1 gives "A" and 8 gives "H". Any other number gives an empty
// string, which callers take as no food.
std::string P005::numToChar(int n) { return n >= 1 && n <= 8 ? std::string(1, static_cast<char>(64 + n)) : ""; }

// Food 3 at stage 2 gives "game/p005_dining/food/cakeC_02.png". Stages count from 1 here, while
// trayFood counts them from 0. An unknown food gives an empty path.
std::string P005::foodImage(int food, int stage) {
    const std::string letter = numToChar(food);
    if (letter.empty()) return "";
    return "game/p005_dining/food/cake" + letter + "_0" + std::to_string(stage) + ".png";
}

bool P005::checkNodeCrashNode(eng::Node* a, eng::Node* b) {
    return PemmyUtils::isNodeInOtherNode(m_sceneJson, a, b, 1, 1, 1);
}

// The handlers are chosen by the step at the moment of the call, so an item must be set up after
// step has its value; a later change of step doesn't switch them.
void P005::setEvent(XKSprite* item) {
    if (!item) return;
    item->noClickMoveEffect();
    using namespace std::placeholders;
    if (step == 1) {
        item->setOnTouchAble(std::bind(&P005::onFoodTouchAbe, this, _1, _2));
        item->setOnWillMoveTo(std::bind(&P005::onFoodWillMoveTo, this, _1, _2));
        item->setOnTouchEnded(std::bind(&P005::onFoodTouchEnded, this, _1, _2));
    } else if (step == 2) {
        item->setOnTouchAble(std::bind(&P005::onCakeTouchAbe, this, _1, _2));
        item->setOnWillMoveTo(std::bind(&P005::onCakeWillMoveTo, this, _1, _2));
        item->setOnTouchEnded(std::bind(&P005::onCakeTouchEnded, this, _1, _2));
    } else {
        item->setOnTouchAble(std::bind(&P005::onBottleTouchAbe, this, _1, _2));
        item->setOnWillMoveTo(std::bind(&P005::onBottleWillMoveTo, this, _1, _2));
        item->setOnTouchEnded(std::bind(&P005::onBottleTouchEnded, this, _1, _2));
    }
}

// ---- 1. plates and wishes ------------------------------------------------------------------------------

void P005::npcPlateMoveInScene(int a) {
    XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", a + 1, 1));
    XKLayer* place = layer(XKUtils::stringAddInt("platepos", a + 1, 1));
    XKLayer* plateSpace = layer("plate");
    if (!plate || !place || !plateSpace) return;
    // In later rounds the plates aren't flown in again, and the wishes follow directly.
    if (repeatIndex != 0) {
        createALLFood();
        return;
    }
    const eng::Vec2 target = place->getPositionInNode(plateSpace);
    Common::sound.play("P005:sfx_01");
    plate->runAction(
        eng::Sequence::create(eng::Delay::create(kPlateStepDelay),
                              eng::MoveTo::create(kPlateStepSeconds, target + eng::Vec2(kPlateOvershoot, 0)),
                              eng::MoveTo::create(kPlateStepSeconds, target + eng::Vec2(kPlateSettle, 0)),
                              eng::MoveTo::create(kPlateStepSeconds, target), eng::CallFunction::create([this, a]() {
                                  // Each plate starts the next when it has landed, 0.5 seconds
                                  // after its own start. The last one starts the wishes instead.
                                  if (a < kSeats - 1)
                                      npcPlateMoveInScene(a + 1);
                                  else
                                      createALLFood();
                              })));
}

void P005::createALLFood() {
    // Actions still running on the scene are dropped before the new sequence. The wishes come
    // after 0.2 seconds and onGameResume 1 second later, which waits another second, so the tray
    // sets out at about 2.2 seconds.
    stopAllActions();
    runAction(
        eng::Sequence::create(eng::Delay::create(kWishDelay), eng::CallFunction::create([this]() { createNpcFood(); }),
                              eng::Delay::create(kTrayDelay), eng::CallFunction::create([this]() { onGameResume(); })));
}

void P005::onGameResume() {
    runActionDelay(kTrayDelay, [this]() {
        // The foods are made before the tray moves, because they are its children and ride in with
        // it.
        createFood();
        foodPlateMoveInScene();
    });
}

void P005::createNpcFood() {
    for (int seat = 0; seat < kSeats; ++seat) {
        const int food = foodBag.getFilerRandomData();
        // An unusable number ends the handing out for the remaining seats as well, not just for
        // this one.
        if (numToChar(food).empty()) return;
        HNpcModle* guest = getGuest(seat);
        XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", seat + 1, 1));
        if (!guest || !plate) continue;
        // The handle keeps the guest alive until the bubble's random delay is over.
        eng::RefPtr<HNpcModle> held(guest);
        runActionDelay((XKUtils::randomInt(4) + 1) * 0.1f, [held]() { held->ThoughtShow(); });
        const std::string image = foodImage(food, 1);
        if (XKSprite* icon = XKSprite::create(image.c_str())) {
            icon->setScale(kWishIconScale);
            // The icon lies unseen on the guest's plate and blinks only while the matching food is
            // being dragged.
            icon->setOpacity(0);
            const eng::Size size = plate->getContentSize();
            icon->setPosition(size.width / 2, size.height / 2 + kWishIconLift);
            plate->addChild(icon, 1);
            icon->saveCurrentProperties();
            // getNpcTmepFood finds the icon by this number.
            icon->setUserTag(static_cast<float>(food));
            wishIcons.emplace_back(icon);
        }
        guest->setHNpcConfig({guest->getHNpcConfig().type, true, food});
        // This record is shared: createFood hangs the same object on the food in the tray slot of
        // the same index. That is how a dragged food knows which wish it answers, and the bites
        // start from 0 in each round.
        foodTypes[seat]->food = food;
        foodTypes[seat]->bites = 0;
        foodTypes[seat]->seatType = guest->getHNpcConfig().type;
        guest->loadThoughtBubble(seat < 2);
        guest->setThoughBublleContent(image.c_str(), food);
        // The plate carries the number of the food its guest wants; recordFoodOnPlate compares a
        // dropped food with it.
        plate->setUserTag(static_cast<float>(food));
    }
}

// Returns the first icon with this food, or null; foodTipBegin and foodTipEnd accept the null.
XKSprite* P005::getNpcTmepFood(int food) {
    for (auto& icon : wishIcons)
        if (static_cast<int>(icon->getUserTag()) == food) return icon.get();
    return nullptr;
}

void P005::foodTipBegin(XKSprite* icon) {
    if (icon)
        InteractiveAnimation::tip(icon, ZPAniTypeTipBlinkFromHidden, kWishBlinkDelay, 0, false, 0, kWishBlinkPeriod, {},
                                  {});
}

void P005::foodTipEnd(XKSprite* icon) {
    if (!icon) return;
    InteractiveAnimation::stopTip(icon);
    // The blink may be stopped while the icon is half visible, so it is hidden again here.
    icon->setOpacity(0);
}

void P005::FoodTipsBegin() { tipsScale(nullptr); }

void P005::FoodTipsStop() {
    for (int slot = 1; slot <= kSeats; ++slot)
        if (XKSprite* food = sprite(XKUtils::stringAddInt("food_p", slot, 1))) food->stopAllActions();
}

// ---- 2. the tray ---------------------------------------------------------------------------------------

void P005::createFood() {
    XKSprite* tray = sprite("plates");
    if (!tray || !m_sceneJson) return;
    for (int slot = 0; slot < kSeats; ++slot) {
        if (numToChar(foodTypes[slot]->food).empty()) return;
        XKSprite* food = XKSprite::create(foodImage(foodTypes[slot]->food, 1).c_str());
        XKLayer* place = layer(XKUtils::stringAddInt("food_pos", slot + 1, 1));
        if (!food) continue;
        const std::string name = XKUtils::stringAddInt("food_p", slot + 1, 1);
        // In later rounds the food of the last round still holds the name and has to go first.
        if (repeatIndex != 0) m_sceneJson->removeSubNode(name, true);
        m_sceneJson->addSubNode(name, food);
        food->setUserObject(foodTypes[slot].get());
        // The user tag is the tray slot and stays the same for the food's whole life. The plain
        // tag starts out equal but becomes the plate's number when the food is dropped, which
        // foodGetByTag relies on.
        food->setUserTag(static_cast<float>(slot + 1));
        food->setTag(slot + 1);
        if (place) food->setPosition(place->getPosition());
        tray->addChild(food, kTrayFoodZOrder);
        // Saved once the food lies in its slot, so sendFoodBack and changeFoodFun know where home
        // is and at which size.
        food->saveCurrentProperties();
        trayFood[slot].clear();
        trayFood[slot].emplace_back(food);
        setEvent(food);
    }
    // The bitten pictures are made in a second pass and wait hidden on the tray; showFoodStage
    // moves them to the plate when they are needed. The whole food sits at index 0, these at 1 and
    // 2.
    for (int slot = 0; slot < kSeats; ++slot)
        for (int stage = 2; stage <= kStages; ++stage)
            if (XKSprite* later = XKSprite::create(foodImage(foodTypes[slot]->food, stage).c_str())) {
                later->setVisible(false);
                tray->addChild(later, kTrayFoodZOrder);
                trayFood[slot].emplace_back(later);
            }
}

void P005::foodPlateMoveInScene() {
    XKSprite* tray = sprite("plates");
    XKLayer* place = layer("platepos5");
    if (!tray || !place) return;
    Common::sound.play("P005:sfx_06");
    const eng::Vec2 target = m_sceneJson->convertToNodeSpace(place->getPositionWorld());
    // All three steps share the tray's entry, and step decides what happens once it has arrived.
    InteractiveAnimation::moveWithEndFunc(tray, ZPAniTypeMoveSlowGlide, target, [this]() {
        if (step == 1) {
            Common::sound.play("P005:pemmy_intro02");
            FoodTipsBegin();
            fillBag(foodHintBag, kSeats);
        } else if (step == 2) {
            dottedLinetipInit();
            createArrow();
        } else {
            XKSprite* cap = sprite("cap");
            XKLayer* capEnd = layer("pos_end");
            if (!cap || !capEnd) return;
            const float s = cap->getSavedScale();
            // The cap flies off in 0.5 seconds, swelling to twice its size and back on the way,
            // then fades for 0.2. The bottle gets its handlers only afterwards, so it can't be
            // dragged while the cap is still on.
            cap->runAction(eng::Sequence::create(
                eng::Spawn::create(
                    eng::Ease::inOut(eng::MoveTo::create(0.5f, capEnd->getPosition()), 1),
                    eng::Sequence::create(eng::ScaleTo::create(0.3f, 2 * s), eng::ScaleTo::create(0.1f, s))),
                eng::FadeOut::create(0.2f), eng::CallFunction::create([this]() {
                    KeleBegin();
                    setEvent(bottle);
                })));
        }
    });
}

void P005::foodPlateMoveOutScene() {
    XKSprite* tray = sprite("plates");
    if (tray) InteractiveAnimation::moveWithEndFunc(tray, ZPAniTypeMoveSlowGlide, tray->getSavedPosition(), {});
}

// ---- 3. picking up and dropping a food -----------------------------------------------------------------

bool P005::onFoodTouchAbe(eng::Node* node, XKTouchEvent* event) {
    auto* food = dynamic_cast<XKSprite*>(node);
    // canTouch lets one food be carried at a time. It is given back when the food lands on a free
    // plate, returns to the tray, or has pushed another food off and that one is home.
    if (!canTouch || !food) return false;
    // This stops every action on the tray's foods, so it has to come before the glide and the
    // scaling below.
    FoodTipsStop();
    food->setLocalZOrder(kDraggedZOrder);
    Common::sound.play("Common:sfx_02");
    InteractiveAnimation::move(food, ZPAniTypeMoveGlide, eng::Vec2(event->x, event->y), 0, 0, eng::Vec2(), 1);
    food->runAction(eng::ScaleTo::create(kPickScaleSeconds, food->getSavedScaleX() * kPickScale,
                                         food->getSavedScaleY() * kPickScale));
    canTouch = false;
    const auto* wish = dynamic_cast<FoodType*>(food->getUserObject());
    // The icon on the plate of the guest who wants this food starts to blink as a hint.
    if (wish) foodTipBegin(getNpcTmepFood(wish->food));
    return true;
}

bool P005::onFoodWillMoveTo(eng::Node*, XKTouchEvent*) { return true; }

void P005::onFoodTouchEnded(eng::Node* node, XKTouchEvent*) {
    auto* food = dynamic_cast<XKSprite*>(node);
    if (!food) return;
    const auto* wish = dynamic_cast<FoodType*>(food->getUserObject());
    if (wish) foodTipEnd(getNpcTmepFood(wish->food));
    // The first plate that overlaps wins, so a food lying across two plates goes to the lower
    // number.
    for (int c = 1; c <= kSeats; ++c) {
        XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", c, 1));
        if (!plate || !checkNodeCrashNode(food, plate)) continue;
        // A plate without a record is free. The record is written only when a food has landed, so
        // it still describes the earlier food throughout this method.
        auto* record = dynamic_cast<CrashStatus*>(plate->getUserObject());
        // The food stays disabled while it lies on the plate; only being pushed off by another one
        // enables it again.
        food->setEnabled(false, true);
        PemmyUtils::layerChange(food, plate->getParent(), kOnPlateZOrder);
        // Ends the growing begun at pick-up, which would otherwise fight with the shrinking to
        // plate size below.
        food->stopAllActions();
        Common::sound.play("P005:sfx_07");
        food->setTag(c);
        const bool taken = record != nullptr;
        // An action never outlives the node it runs on: the callbacks hold the node by pointer.
        XKSprite* held = food;
        food->runAction(eng::Sequence::create(
            eng::Spawn::create(
                eng::Ease::inOut(
                    eng::MoveTo::create(kDropSeconds, plate->getPosition() + eng::Vec2(0, kFoodOnPlateLift)), 1),
                eng::ScaleTo::create(kDropSeconds, food->getSavedScaleX() * kOnPlateScale,
                                     food->getSavedScaleY() * kOnPlateScale)),
            eng::CallFunction::create([this, held, c, taken]() {
                if (taken)
                    landFoodOnTakenPlate(held, c);
                else
                    landFoodOnFreePlate(held, c);
            })));
        if (taken) {
            // The earlier food is looked up by its tray slot, since names such as food_p2 follow
            // the slot and not the plate.
            XKSprite* old = sprite(XKUtils::stringAddInt("food_p", record->trayIndex, 1));
            if (old && old != food) {
                old->setEnabled(false, true);
                changeFoodFun(food, old, sprite("plates"), c - 1);
            }
            Common::sound.play("P005:sfx_07");
        }
        return;
    }
    sendFoodBack(food);
}

void P005::sendFoodBack(XKSprite* food) {
    food->runAction(eng::ScaleTo::create(kPickScaleSeconds, food->getSavedScaleX(), food->getSavedScaleY()));
    XKSprite* held = food;
    InteractiveAnimation::move(food, ZPAniTypeMoveGlide, food->getSavedPosition(), 0, 0, eng::Vec2(), 1, {},
                               [this, held]() {
                                   FoodTipsBegin();
                                   // The slot goes back into the hint bag, as its food is waiting
                                   // on the tray again.
                                   putBack(foodHintBag, static_cast<int>(held->getUserTag()));
                                   held->setLocalZOrder(held->getSavedZOrder());
                                   // Touches stay locked until the food is home, so a second one
                                   // can't be picked up while this one glides.
                                   canTouch = true;
                               });
}

// The placed item's record: right when it was the wish of the plate's guest, who then cheers.
void P005::landFoodOnFreePlate(XKSprite* food, int plate) {
    markUsed(foodHintBag, static_cast<int>(food->getUserTag()));
    canTouch = true;
    FoodTipsBegin();
    // Only free plates count. A swap puts one food on and takes one off, so landFoodOnTakenPlate
    // leaves the number alone.
    ++placedCount;
    recordFoodOnPlate(food, plate);
    if (placedCount != kSeats) return;
    foodPlateMoveOutScene();
    // If the last food was the right one, eating waits for that guest's cheer to play out. With
    // three right foods before and a wrong one last, there is no wait.
    float wait = 0;
    auto* record = dynamic_cast<CrashStatus*>(sprite(XKUtils::stringAddInt("plate0", plate, 1))->getUserObject());
    HNpcModle* guest = getGuest(plate - 1);
    if (record && record->right && guest)
        if (const skel::Animation* happy = guest->getAnimation("aniHappy01")) wait = happy->duration();
    runActionDelay(wait, [this]() { AllNpcEat(); });
}

void P005::landFoodOnTakenPlate(XKSprite* food, int plate) {
    XKSprite* plateSprite = sprite(XKUtils::stringAddInt("plate0", plate, 1));
    if (!plateSprite) return;
    // The old record has to be read before recordFoodOnPlate replaces it, because it alone knows
    // which slot returns to the hints. Touches are not unlocked here; changeFoodFun does that when
    // the pushed-off food is home.
    if (auto* previous = dynamic_cast<CrashStatus*>(plateSprite->getUserObject()))
        putBack(foodHintBag, previous->trayIndex);
    markUsed(foodHintBag, static_cast<int>(food->getUserTag()));
    recordFoodOnPlate(food, plate);
}

void P005::recordFoodOnPlate(XKSprite* food, int plate) {
    XKSprite* plateSprite = sprite(XKUtils::stringAddInt("plate0", plate, 1));
    const auto* wish = dynamic_cast<FoodType*>(food->getUserObject());
    if (!plateSprite || !wish) return;
    eng::RefPtr<CrashStatus> record(CrashStatus::create());
    // With 3 on the plate's user tag, a food 3 is right and its guest cheers; any other food is
    // recorded as wrong, without a reaction.
    record->right = wish->food == static_cast<int>(plateSprite->getUserTag());
    if (record->right)
        if (HNpcModle* guest = getGuest(plate - 1)) guest->playAnimationHappy(0, 1);
    record->placed = true;
    record->food = wish->food;
    record->wisherType = wish->seatType;
    record->trayIndex = static_cast<int>(food->getUserTag());
    plateSprite->setUserObject(record.get());
}

// Sends the food that was on the plate back to its slot while the new one is still landing.
void P005::changeFoodFun(XKSprite* dropped, XKSprite* old, XKSprite* tray, int seat) {
    if (!old || !tray) return;
    old->stopAllActions();
    PemmyUtils::layerChange(old, tray, kBackOnTrayZOrder);
    old->runAction(eng::ScaleTo::create(kPickScaleSeconds, old->getSavedScaleX(), old->getSavedScaleY()));
    // Comes after layerChange and replaces the order given there with the dropped food's saved
    // one.
    old->setLocalZOrder(dropped->getSavedZOrder());
    // Takes the guest out of any cheer for the food that is now leaving.
    if (HNpcModle* guest = getGuest(seat)) guest->playAnimationIdleOne(true, 0);
    XKSprite* held = old;
    old->runAction(
        eng::Sequence::create(eng::Ease::inOut(eng::MoveTo::create(kDropSeconds, old->getSavedPosition()), 1),
                              eng::CallFunction::create([this, held]() {
                                  // Everything that makes a food usable waits for the end of the
                                  // glide: its own touch, the scene's lock and the hints.
                                  held->setEnabled(true, true);
                                  canTouch = true;
                                  FoodTipsBegin();
                              })));
}

// ---- 4. eating -----------------------------------------------------------------------------------------

void P005::thoughtHide() {
    for (auto& guest : guests) {
        if (!guest) continue;
        eng::RefPtr<HNpcModle> held(guest);
        runActionDelay(kBubbleHideDelay, [held]() { held->ThoughtHide(); });
    }
}

void P005::AllNpcEat() {
    if (step == 1) thoughtHide();
    // Cheers still under way for a single right food must not count as the table's cheer;
    // npcHappyAmn ignores them while this is false.
    allHappy = false;
    runActionDelay(kEatStart, [this]() {
        // On top of the half second above, seat 0 starts after 0.4 seconds, seat 1 after 0.6 and
        // seat 2 after 0.8.
        for (int seat = 0; seat < kSeats; ++seat)
            if (HNpcModle* guest = getGuest(seat)) guest->playAnimationEat(kEatFirstDelay + kEatSeatDelay * seat, 0);
    });
}

// Searches by the whole food's tag, which is its plate's number once it has been dropped. Before
// every food is placed, two can carry the same tag: the one from slot 2 on plate 1 and the one
// still in slot 1. Stages outside the list give null.
XKSprite* P005::foodGetByTag(int tag, int stage) {
    for (auto& stages : trayFood)
        if (!stages.empty() && stages[0]->getTag() == tag)
            return stage >= 0 && stage < static_cast<int>(stages.size()) ? stages[stage].get() : nullptr;
    return nullptr;
}

// Turns the marks inside the eating animation into bites: "in" takes one and shows the piece in
// the hand, "out" and "eatOver" hide it.
void P005::setNpcEventListener(int seat, int, const skel::Event* event) {
    HNpcModle* guest = getGuest(seat);
    if (!guest || !event || !event->data || event->data->name != "food" || !handListening[seat]) return;
    XKSprite* piece = seat < static_cast<int>(handFood.size()) ? handFood[seat].get() : nullptr;
    const std::string& what = event->stringValue;
    if (what == "in") {
        if (step == 1) {
            // The bite is counted before the picture changes, so the first "in" passes 1.
            showFoodStage(seat, ++foodTypes[seat]->bites);
        } else if (step == 2) {
            eatSliceBite(seat);
        }
        if (piece && step != 3) piece->setVisible(true);
    } else if (what == "out") {
        if (piece) piece->setVisible(false);
    } else if (what == "eatOver") {
        if (piece) piece->setVisible(false);
        // After the third bite the chewing sound stops and the guest's further marks are ignored,
        // so a looping animation can't take a fourth.
        if ((step == 1 && foodTypes[seat]->bites == 3) || (step == 2 && cakeBites[seat] == 3)) {
            stopEatSound(guest->getHNpcConfig().type);
            handListening[seat] = false;
        }
    }
}

// The food on plate seat + 1 after `bites` bites: whole, two bites left, one left, gone.
void P005::showFoodStage(int seat, int bites) {
    // One bite hides index 0 and shows index 1, two hide 1 and show 2, three hide 2 and leave the
    // plate empty.
    XKSprite* first = foodGetByTag(seat + 1, 0);
    if (bites > 2) {
        if (XKSprite* last = foodGetByTag(seat + 1, 2)) last->setVisible(false);
        return;
    }
    XKSprite* now = foodGetByTag(seat + 1, bites - 1);
    XKSprite* next = foodGetByTag(seat + 1, bites);
    if (now) now->setVisible(false);
    if (!now || !next || !first || !first->getParent()) return;
    if (next->getParent() != first->getParent()) {
        // The handle keeps the picture alive between leaving the tray and joining the plate's
        // layer.
        eng::RefPtr<XKSprite> keep(next);
        next->removeFromParent();
        first->getParent()->addChild(next, first->getLocalZOrder());
    }
    // The whole food is only hidden, not moved, so it still tells the later pictures where to lie
    // and how large to be.
    next->setScaleX(first->getScaleX());
    next->setScaleY(first->getScaleY());
    next->setPosition(first->getPosition());
    next->setVisible(true);
}

void P005::stopEatSound(int type) { Common::sound.stop(std::string("P005:") + HNpcModle::skeletonName(type) + "_eat"); }

void P005::npcCompleteNpcAmn(int seat, int track, int) {
    HNpcModle* guest = getGuest(seat);
    if (!guest) return;
    // Decides by the name of the animation that has ended; names not listed below need no
    // follow-up.
    const std::string name = guest->getAnimationName(track);
    if (name == "aniHappy01") {
        npcHappyAmn();
    } else if (name == "aniCheer") {
        guest->playAnimationCheer2();
    } else if (name == "aniEat01") {
        if (step == 1) {
            // With fewer than three bites taken the guest isn't done, and the end of this pass is
            // ignored.
            if (foodTypes[seat]->bites > 2) stepOneNpcEatFoodOver(seat);
        } else if (step == 2) {
            // The draw only looks whether bites are left: a number other than 0 goes straight back
            // into the bag, and 0 means the slice is eaten.
            const int c = biteBags[seat].getFilerRandomData();
            if (c != 0) {
                putBack(biteBags[seat], c);
            } else {
                stepOneNpcEatFoodOver(seat);
                handListening[seat] = false;
            }
        }
    } else if (name == "aniCatching") {
        guest->playAnimationJieBeiziIdle();
    }
}

// ---- 5. the whole table's cheer ------------------------------------------------------------------------

void P005::stepOneNpcEatFoodOver(int seat) {
    if (HNpcModle* guest = getGuest(seat)) guest->playAnimationIdleOne(true, 0);
    // servedCount gathers the guests who have finished, and only the last one starts the table's
    // cheer.
    if (++servedCount != kSeats) return;
    // Put off with a zero delay, so the cheer doesn't start inside the callback of the animation
    // that is just ending. The count is cleared first because npcHappyAmn uses it again for the
    // cheers.
    runActionDelay(0, [this]() {
        servedCount = 0;
        ALLPlayerPlayHappy();
    });
}

void P005::ALLPlayerPlayHappy() {
    // Set before the animations start, so that their ends are counted.
    allHappy = true;
    for (auto& guest : guests)
        if (guest) guest->playAnimationHappy(0, 0);
}

void P005::npcHappyAmn() {
    // A single guest's cheer for a right food ends here too, and allHappy tells the two apart.
    // gameCircleStep is called after each counted cheer, not just the last.
    if ((step == 1 || step == 2) && allHappy) {
        ++servedCount;
        gameCircleStep();
    }
}
