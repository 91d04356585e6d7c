// Contents: 1. registration, names and look-ups  2. set-up  3. a new box and the gifts' drop
//           4. touches and gifts  5. the lid  6. hints  7. Next and the end
#include "game/scenes/dining_dadroom/P0062.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/dining_dadroom/DadRoomMoves.h"
#include "game/scenes/map_cards_title/HallModel.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/ModelNames.h"
#include "game/shell/PLoader.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// ---- 1. registration, names and look-ups ----------------------------------------------------------------
PLoader s_loader(kP006Packaging, &P0062::createSceneNode, &P0062::asyncLoadSceneResource);

// Hand-written because the flap table needs pi as a compile-time constant for its intervals in
// radians.
constexpr float kPi = 3.14159265358979f;
constexpr float kAboveScreen = 50;
constexpr float kOffScreenMargin = 10;
constexpr float kIntoBoxSeconds = 0.3f;
// Degrees of turn added while the gift flies into the box; dropGoods sets the saved rotation again
// before the next drop.
constexpr float kIntoBoxTurn = 320;
constexpr float kSinkSeconds = 0.25f;
constexpr float kSinkBelowMiddle = 20;
constexpr float kPackedPause = 1.0f;
constexpr float kToCentreSeconds = 0.3f;
constexpr float kPackSoundDelay = 0.2f;
constexpr float kPackSoundLength = 0.5f;
constexpr int kWobbles = 3;
constexpr float kHandFadeSeconds = 0.2f;
constexpr float kHandMoveSeconds = 1.0f;
constexpr float kHandPause = 3.0f;
constexpr float kFinishDelay = 0.5f;
constexpr float kBackToRoomDelay = 2.0f;
// Must stay above kCopyZOrder (110): the hand and the dragged copies are both children of the
// scene's layout node, and the hand has to show over them.
constexpr int kHandZOrder = 1000;
constexpr int kNextPulses = 3;
const eng::Vec2 kGiftOffset(-40, 40);
const eng::Vec2 kLidParticleOffset(0, 180);
const eng::Vec2 kGiftHintFromCentre(230, 50); // x from the middle, y above a quarter of the height
const eng::Vec2 kGiftHintAboveBox(0, 80);

// Ties a guest's skeleton name to the number in the file name of the gift picture that suits the
// guest. Both sides of the match in disposeGiftMoved end up as strings such as "gift04".
struct GiftRow {
    const char* skeleton;
    int number;
};
const GiftRow kGiftNumbers[] = {{"pemmy", 1},  {"boy", 2},   {"primitive", 3}, {"wolf", 4},
                                {"zombie", 5}, {"alien", 6}, {"dragon", 7}};
// shuffleGuests copies this list and reorders the copy. One scene uses kPresents (4) of the 7
// entries, so no guest comes twice.
const int kGuests[P0062::kGuestCount] = {kModelBoy,  kModelDragon, kModelAlien, kModelPrimitive,
                                         kModelWolf, kModelZombie, kModelPemmy};

// The flaps in the order they close: the box step, its swipe interval (open at both ends), the
// step after it, the animation and its track.
struct Flap {
    P0062::boxStep step;
    float from, to;
    P0062::boxStep next;
    const char* animation;
    // onCompleteCallBack tells the last flap from the others by this number alone: track 1 means
    // more flaps follow, track 0 means the lid is shut. A new row has to keep to that.
    int track;
    const char* hintFrom;
    const char* hintTo;
};
// Angles are in radians as atan2 gives them, within -pi..pi, so a bound of 4 * pi / 3 never limits
// anything: flap 4 takes every angle above pi / 2. The rows form a chain through "next", starting
// at kFlap1 and ending at kFlapNone.
const Flap kFlaps[] = {
    {P0062::kFlap1, -kPi / 3, 0, P0062::kFlap4, "aniClose1", 1, "point01", "point02"},
    {P0062::kFlap4, kPi / 2, 4 * kPi / 3, P0062::kFlap3, "aniClose2", 1, "point02", "point01"},
    {P0062::kFlap3, -4 * kPi / 3, -kPi / 2, P0062::kFlap2, "aniClose3", 1, "point04", "point03"},
    {P0062::kFlap2, -kPi / 3, kPi / 2, P0062::kFlapNone, "aniClose4", 0, "point03", "point04"},
};

// Gives nullptr for kFlapNone, which is how swipes and lid hints come to nothing while no flap is
// waiting.
const Flap* flapOf(P0062::boxStep step) {
    for (const Flap& flap : kFlaps)
        if (flap.step == step) return &flap;
    return nullptr;
}

// A null result of the conversion is passed over, so callers can hand in the result of node()
// directly.
void setNodeEnabled(eng::Node* n, bool enabled) {
    if (XKBase* base = XKBase::convertToXKBase(n)) base->setEnabled(enabled, true);
}

} // namespace

eng::Node* P0062::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0062>(arg); }

void P0062::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

P0062::~P0062() = default;

// "a/b/gift04.png" gives "gift04". The extension is assumed to be a dot and three letters; a base
// name of four characters or fewer gives an empty string.
std::string P0062::getGiftNameBySpriteName(const std::string& imagePath) {
    const size_t slash = imagePath.rfind('/');
    const std::string base = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    return base.size() > 4 ? base.substr(0, base.size() - 4) : "";
}

// "wolf" has number 4, padded to two digits: "gift04". The "null" answer is an ordinary string,
// not a null pointer, so it can be compared like any other name.
std::string P0062::giftNameOf(const std::string& skeletonName) {
    for (const GiftRow& row : kGiftNumbers)
        if (skeletonName == row.skeleton) return XKUtils::stringAddInt("gift", row.number, 2);
    return "null";
}

// Both ends are excluded, so a swipe at exactly 0 does not close flap 1, whose interval is -pi / 3
// to 0.
bool P0062::swipeFits(boxStep step, float angle) {
    const Flap* flap = flapOf(step);
    return flap && angle > flap->from && angle < flap->to;
}

// "x/paper3.png" gives '3'. The test for a dot at index 0 keeps dot - 1 from running below the
// start of the string.
char P0062::iconDigit(const std::string& imagePath) {
    const size_t dot = imagePath.rfind('.');
    return dot == std::string::npos || dot == 0 ? '0' : imagePath[dot - 1];
}

// packedCount is both the number of presents done and the index of the guest now waiting, so the
// gift asked for changes as soon as Next raises it.
std::string P0062::getGiftNameByConfig() const {
    if (packedCount < 0 || packedCount >= static_cast<int>(guestOrder.size())) return "null";
    const char* name = HallModel::skeletonName(guestOrder[packedCount]);
    return giftNameOf(name ? name : "");
}

// Gives nullptr when the layout did not load as well as when the name is unknown; callers test the
// one result.
eng::Node* P0062::node(const std::string& name) const { return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr; }

eng::Vec2 P0062::getNodePointInWorld(eng::Node* n) const { return dadroom::pointInWorld(n); }

// Turns a world point into the space of n's parent, which is the space setPosition and MoveTo work
// in.
eng::Vec2 P0062::getNodePointInNode(eng::Node* n, const eng::Vec2& world) const {
    return dadroom::pointInParent(n, world);
}

void P0062::setGoodsEnable(const std::vector<eng::RefPtr<XKSprite>>& items, bool enabled) {
    dadroom::setAllEnabled(items, enabled);
}

void P0062::restoreAction(eng::Node* n, const eng::Vec2& position, float rotation, float scale,
                          const std::function<void()>& fn, const std::function<void()>& end) {
    dadroom::restoreAction(n, position, rotation, scale, fn, end);
}

// ---- 2. set-up --------------------------------------------------------------------------------------------

bool P0062::init() {
    if (!PBase::init()) return false;
    initNextButton();
    initSceneJson(kLayoutFile);
    initGameData();
    if (!m_sceneJson) return true;
    initData();
    initEvent();
    initOther();
    setGameStep(kStepGift);
    return true;
}

// The record that came in as the scene argument is kept here, marked in onFinishedGame and handed
// back in gotoNextScene.
void P0062::initGameData() { roomData = DadRoomData::fromSceneArg(m_sceneArg); }

void P0062::initData() {
    if (eng::Node* layer = node("gift"))
        for (eng::Node* child : layer->getChildren()) {
            auto* gift = dynamic_cast<XKSprite*>(child);
            if (!gift) continue;
            // Must come before placeAboveScreen: the saved position is the gift's place on the
            // floor, used for every later drop and return. Saved afterwards, it would be a point
            // above the screen.
            gift->saveCurrentProperties();
            placeAboveScreen(gift);
            gifts.emplace_back(gift);
        }
    eng::Node* box = node("boxLayer");
    if (XKBase* base = XKBase::convertToXKBase(box)) {
        // The layout position is the box's place for receiving gifts. It is saved before the box
        // is put off the left edge, because moveInBoxAndGift slides it back to this saved point.
        base->saveCurrentProperties();
        box->setPosition(getNodePointInNode(box, eng::Vec2(offLeftX(box), getNodePointInWorld(box).y)));
    }
    eng::Node* down = node("boxDown");
    boxSkeleton = down ? dynamic_cast<XKSkeletonAnimation*>(down->getChildByName("box")) : nullptr;
    lidSkeleton = m_sceneJson->getSubSkeleton("boxUp");
    // Both skeletons play each flap animation, but only the lid reports its end, so
    // onCompleteCallBack is not run twice for one flap.
    if (lidSkeleton)
        lidSkeleton->completeListener = [this](int track, int loops) {
            onCompleteCallBack(track, loops, lidSkeleton.get());
        };
    prepareOrnamentBar();
    hand = XKSprite::create("game/p000_general/hand03.png", true);
    if (hand) {
        // The hand is placed by a corner of its picture instead of its middle, so hint positions
        // refer to that corner.
        hand->setAnchorPoint(eng::Vec2(0, 1));
        hand->setVisible(false);
        m_sceneJson->addChild(hand.get(), kHandZOrder);
    }
    shuffleGuests();
}

// Each element i is swapped with a random one from 0 to i, itself included, which makes all orders
// equally likely. Leaving i out of the range would mean no guest could keep its place.
void P0062::shuffleGuests() {
    guestOrder.assign(std::begin(kGuests), std::end(kGuests));
    std::random_device device("default");
    std::mt19937 generator(device());
    for (int i = 1; i < kGuestCount; ++i) {
        std::uniform_int_distribution<int> pick(0, i);
        std::swap(guestOrder[i], guestOrder[pick(generator)]);
    }
}

// The kind is captured when binding, so the handlers act on what was touched rather than on the
// current m_gameStep.
void P0062::bindTouches(eng::Node* n, gameStep kind) {
    XKBase* base = XKBase::convertToXKBase(n);
    if (!base) return;
    base->noClickMoveEffect();
    // Everything starts disabled, and each step enables its own items: gifts when the drop wait
    // ends, the box when it reaches the middle. Enabling here would let a child drag things out of
    // turn.
    base->setEnabled(false, true);
    base->setTouchSwallowsTouches(true);
    base->setOnTouchAble([this, kind](eng::Node* t, XKTouchEvent* e) { return onTouchBegan(t, e, kind); });
    base->setOnWillMoveTo([this, kind](eng::Node* t, XKTouchEvent* e) { return onTouchMoved(t, e, kind); });
    base->setOnTouchEnded([this, kind](eng::Node* t, XKTouchEvent* e) { onTouchEnded(t, e, kind); });
}

void P0062::initEvent() {
    for (const auto& gift : gifts)
        bindTouches(gift.get(), kStepGift);
    bindTouches(node("boxLayer"), kStepLid);
    for (eng::Node* item : clampItems(node("clamp")))
        bindTouches(item->getChildByName("icon"), kStepWrapping);
}

// The first round waits for the transition to finish, so the slide and the drop are not played
// behind it. Later rounds start from onNextButtonClick.
void P0062::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (m_gameStep == kStepGift) {
        moveInBoxAndGift();
        Common::sound.play("P006:pemmy_gift");
    }
    scheduleUpdate();
}

void P0062::update(float dt) { gameTips(dt); }

// ---- 3. a new box and the gifts' drop ---------------------------------------------------------------------

float P0062::offLeftX(eng::Node* box) const {
    return m_visibleOrigin.x - kOffScreenMargin - box->getContentSize().width / 2;
}

// x comes from the saved position, not the current one, so a gift that was scattered, dragged or
// slid away still falls towards its own place. For a screen 768 high and a gift 100 high, y is 768
// + 50 + 50 = 868.
void P0062::placeAboveScreen(XKSprite* gift) {
    const eng::Vec2 home = gift->getParent()->convertToWorldSpace(gift->getSavedPosition());
    const float y = m_winSize.height + gift->getContentSize().height / 2 + kAboveScreen;
    gift->setPosition(getNodePointInNode(gift, eng::Vec2(home.x, y)));
}

// Starts the first present and each later one. The clean-up below the timer runs at once, while
// the box is still outside the view, so wrapping and closed flaps are gone before it slides in.
void P0062::moveInBoxAndGift() {
    eng::Node* box = node("boxLayer");
    XKBase* base = XKBase::convertToXKBase(box);
    if (!base) return;
    // Only the height is taken from the saved position. After a finished present the box stands
    // beyond the right edge, so it has to be set to the left again before it can slide in.
    const float homeY = box->getParent()->convertToWorldSpace(base->getSavedPosition()).y;
    box->setPosition(getNodePointInNode(box, eng::Vec2(offLeftX(box), homeY)));
    const float wait = dropGift();
    const float moved =
        InteractiveAnimation::move(box, ZPAniTypeMove(1), base->getSavedPosition(), 0, 0, eng::Vec2(), 1);
    // Gifts open to touch and the idle clock starts once the longer of the two moves is over, so
    // no gift can be dropped into a box that is still arriving.
    scheduleOnce(
        [this](float) {
            setGoodsEnable(gifts, true);
            setIsTips(true);
            setTipStep(kTipGift);
        },
        std::max(moved, wait), "moveInBoxAndGift");
    for (const char* name : {"ornamentPaper", "ornamentBlet"})
        while (eng::Node* old = box->getChildByName(name))
            old->removeFromParent();
    // Clearing the tracks alone would leave the flaps in their last closed pose; the setup pose
    // opens them again.
    for (XKSkeletonAnimation* skeleton : {boxSkeleton.get(), lidSkeleton.get()}) {
        if (!skeleton) continue;
        skeleton->clearTracks();
        skeleton->setToSetupPose();
    }
    if (lidSkeleton) lidSkeleton->setSlotOpacity("paper", 255);
    // Uses packedCount, which Next has already raised by this time, so the picture shows the new
    // guest.
    replaceNpcIcon(false);
}

float P0062::dropGift() {
    setGoodsEnable(gifts, false);
    return dropGoods(gifts, nullptr, 0);
}

// The planned length counts the random wait as nothing: the gifts may be taken while the last ones
// still fall.
float P0062::dropGoods(const std::vector<eng::RefPtr<XKSprite>>& items, const std::function<void()>& done,
                       float delay) {
    // Every item gets its own scatter and its own random wait, so the gifts do not land in step or
    // in a fixed pattern.
    for (const auto& item : items) {
        const int dy = XKUtils::randomInt(dadroom::kDropScatterY);
        const int dx = XKUtils::randomInt(dadroom::kDropScatterX);
        const eng::Vec2 target = item->getSavedPosition() + eng::Vec2(dx, dy);
        // Needed for a gift that was packed last time: its flight turned it by kIntoBoxTurn, and
        // it would otherwise fall tilted.
        item->setRotation(item->getSavedRotation());
        item->runAction(eng::Sequence::create(
            eng::Show::create(), eng::Delay::create(delay),
            XKActionDelayTimeRandom::create(dadroom::kDropWaitMin, dadroom::kDropWaitMax),
            eng::MoveTo::create(dadroom::kDropSeconds, target),
            eng::CallFunction::create([]() { Common::sound.play("P006:sfx_08"); }),
            eng::MoveTo::create(dadroom::kBounceSeconds, target + eng::Vec2(0, dadroom::kBounceHeight)),
            eng::MoveTo::create(dadroom::kBounceSeconds, target)));
    }
    const float wait = delay + dadroom::kDropSeconds + 2 * dadroom::kBounceSeconds + dadroom::kDropEndMargin;
    // The callback is optional; dropGift passes none and lets moveInBoxAndGift combine the
    // returned wait with the box's slide.
    if (done) scheduleOnce([done](float) { done(); }, wait, "dropGoodsEnd");
    return wait;
}

// Builds the new path from the folder of the present picture, the guest's skeleton name and "_a"
// for waiting or "_b" for happy, for example "wolf_b.png". The same picture goes into the lid's
// "paper" slot, while the separate sprite stays hidden.
void P0062::replaceNpcIcon(bool gotGift) {
    auto* paper = m_sceneJson->getSubSprite("paper1");
    if (!paper || packedCount < 0 || packedCount >= static_cast<int>(guestOrder.size())) return;
    const char* name = HallModel::skeletonName(guestOrder[packedCount]);
    const std::string& file = paper->getSpriteFileName();
    const std::string picture =
        file.substr(0, file.rfind('/') + 1) + (name ? name : "") + (gotGift ? "_b" : "_a") + ".png";
    paper->loadSpriteTexture(picture.c_str(), false, true);
    paper->setVisible(false);
    paper->setOpacity(255);
    if (lidSkeleton) lidSkeleton->setSlotTexture("paper", picture, "RGBA8888", false);
}

// Slides all gifts off to the right, then lines them up above the screen for the next drop. The
// packed gift goes along unseen, since its copy is what lies in the box.
void P0062::recoverGift() {
    float longest = 0;
    for (const auto& gift : gifts) {
        const eng::Vec2 world = getNodePointInWorld(gift.get());
        const float x = m_winSize.width - m_visibleOrigin.x + gift->getContentSize().width / 2;
        longest = std::max(longest, InteractiveAnimation::move(gift.get(), ZPAniTypeMove(1),
                                                               getNodePointInNode(gift.get(), eng::Vec2(x, world.y)), 0,
                                                               0, eng::Vec2(), 1));
    }
    scheduleOnce(
        [this](float) {
            for (const auto& gift : gifts) {
                // The wait may end in the frame before a move's last step.
                gift->stopActionByTag(InteractiveAnimation::kTagMove);
                placeAboveScreen(gift.get());
                // The packed gift was hidden when it was picked up, so it has to be shown again
                // here.
                gift->setVisible(true);
            }
        },
        longest, "recoverGiftSchedule");
}

void P0062::moveBoxToCenter() {
    eng::Node* box = node("boxLayer");
    if (!box) return;
    const eng::Vec2 middle(m_winSize.width / 2, getNodePointInWorld(box).y);
    box->runAction(eng::Sequence::create(eng::Ease::inOut(eng::MoveTo::create(kToCentreSeconds, middle), 1),
                                         eng::CallFunction::create([this, box]() {
                                             // The box takes swipes only after it has arrived, and
                                             // flap 1 is set at the same moment.
                                             setNodeEnabled(box, true);
                                             setBoxStep(kFlap1);
                                             setGameStep(kStepLid);
                                             setTipStep(kTipLid);
                                             setIsTips(true);
                                             // Filling the idle time makes gameTips show the first
                                             // swipe hint at the next update instead of after
                                             // three seconds.
                                             unHandleTime = kHintIdleSeconds;
                                         })));
}

// The mirror of offLeftX for the right edge. "end" runs through the move's own callback, so
// without a box node it is not called.
void P0062::moveOutBox(const std::function<void()>& end) {
    eng::Node* box = node("boxLayer");
    if (!box) return;
    const float x = m_winSize.width + box->getContentSize().width / 2 - m_visibleOrigin.x + kOffScreenMargin;
    InteractiveAnimation::move(box, ZPAniTypeMove(1), getNodePointInNode(box, eng::Vec2(x, getNodePointInWorld(box).y)),
                               0, 0, eng::Vec2(), 1, nullptr, end);
}

// ---- 4. touches and gifts ----------------------------------------------------------------------------------

bool P0062::onTouchBegan(eng::Node* n, XKTouchEvent* event, gameStep kind) {
    // The idle clock stands still and at zero while a finger is down; onTouchEnded lets it run
    // again.
    setIsTips(false);
    resetUnHandleTime();
    if (kind == kStepGift)
        disposeGiftBegan(dynamic_cast<XKSprite*>(n), event);
    else if (kind == kStepLid)
        stopHandleTips();
    else if (kind == kStepWrapping)
        disposeOrnamentBegan(n, event);
    return true;
}

bool P0062::onTouchMoved(eng::Node* n, XKTouchEvent* event, gameStep kind) {
    if (kind == kStepGift)
        disposeGiftMoved(dynamic_cast<XKSprite*>(n), event);
    else if (kind == kStepLid)
        disposeCloseBox(n, event);
    else if (kind == kStepWrapping)
        disposeOrnamentMoved(n, event);
    return false;
}

// The lid needs no handling here because flaps close during the move, not on release.
void P0062::onTouchEnded(eng::Node* n, XKTouchEvent* event, gameStep kind) {
    setIsTips(true);
    if (kind == kStepGift)
        disposeGiftEnded(dynamic_cast<XKSprite*>(n), event);
    else if (kind == kStepWrapping)
        disposeOrnamentEnded(n);
}

void P0062::disposeGiftBegan(XKSprite* gift, XKTouchEvent* event) {
    if (!gift || !event->touch) return;
    // A gift still falling is taken as it is: its drop would pull it from under the finger.
    gift->stopAllActions();
    // The gift stays in its layer, hidden, and goes on taking the touch, while a visible copy on
    // the scene's layout node follows it. That lets the picture pass over nodes which would cover
    // the gift in its own layer.
    auto* copy = dynamic_cast<XKSprite*>(gift->cloneToNode(m_sceneJson, kCopyZOrder, false, true));
    if (copy) {
        copy->setVisible(true);
        copy->followNode(gift, eng::Vec2(), true, true);
    }
    // The user reference is how the move, pack and return code finds this copy again.
    gift->setUserRef(copy);
    gift->setVisible(false);
    // With equal scales, a finger at (300, 200) in the parent's space puts the gift at (260, 240),
    // beside the finger rather than under it.
    const eng::Vec2 target = getNodePointInNode(gift, event->touch->getLocation()) + kGiftOffset;
    InteractiveAnimation::move(gift, ZPAniTypeMove(2), target, 0, 0, eng::Vec2(), 1);
    stopHandleTips();
}

void P0062::disposeGiftMoved(XKSprite* gift, XKTouchEvent* event) {
    if (!gift || !event->touch) return;
    // The glide started at pick-up would keep pulling the gift towards its first target while the
    // drag sets the position directly.
    gift->stopActionByTag(InteractiveAnimation::kTagMove);
    const eng::Vec2 finger = event->touch->getLocation();
    gift->setPosition(getNodePointInNode(gift, finger) + kGiftOffset);
    eng::Node* contact = node("contactBox");
    XKBase* contactBase = XKBase::convertToXKBase(contact);
    auto* copy = dynamic_cast<XKSprite*>(gift->getUserRef());
    // The finger decides, not the picture, which is drawn 40 points off to the side and above it.
    if (!copy || !contactBase || !contactBase->getContentRectInWorld().containsPoint(finger)) return;
    // A match changes only the reaction: the happy picture, the tone and later the particles. A
    // gift that does not suit the guest is packed as well.
    const bool matched = getGiftNameBySpriteName(gift->getSpriteFileName()) == getGiftNameByConfig();
    if (matched) {
        replaceNpcIcon(true);
        Common::sound.play("Pemmy:tone");
    }
    // One gift per box: all gifts are closed to touch as soon as one is on its way in.
    setGoodsEnable(gifts, false);
    gift->cancelThisTouch(event->touch);
    const eng::Vec2 target = getNodePointInNode(gift, getNodePointInWorld(contact));
    gift->runAction(eng::Spawn::create(
        eng::Ease::inOut(eng::MoveTo::create(kIntoBoxSeconds, target), 1),
        eng::Ease::create(eng::RotateBy::create(kIntoBoxSeconds, kIntoBoxTurn), eng::ease::Type::QuadraticOut)));
    // The references keep both sprites alive until the timer fires at the end of the flight.
    eng::RefPtr<XKSprite> keepGift(gift);
    eng::RefPtr<XKSprite> keepCopy(copy);
    scheduleOnce([this, keepGift, keepCopy, matched](float) { packGift(keepGift.get(), keepCopy.get(), matched); },
                 kIntoBoxSeconds, "moveToBoxSchedule");
}

void P0062::packGift(XKSprite* gift, XKSprite* copy, bool matched) {
    // The hidden gift leaves with the others in recoverGift; a copy still following it would be
    // drawn out of the box.
    copy->followNode(nullptr);
    eng::RefPtr<XKSprite> keep(copy);
    gift->setUserRef(nullptr);
    eng::Node* down = node("boxDown");
    if (!down) return;
    // As a child of "boxDown" the copy travels with the box when it moves to the middle.
    PemmyUtils::layerChange(copy, down, kCopyZOrder);
    Common::sound.play("P006:sfx_07", kPackSoundLength, kPackSoundDelay, false, nullptr, 1.0f);
    const eng::Size size = down->getContentSize();
    // In the box's own space: a bottom of 300 by 200 gives (150, 80).
    const eng::Vec2 inside(size.width / 2, size.height / 2 - kSinkBelowMiddle);
    // The order is sink, then particles and the gifts' exit, then a pause of one second, then the
    // box moves. The copy is left in the box's user reference so that closeFlap can find and
    // remove it.
    copy->runAction(
        eng::Sequence::create(eng::Ease::create(eng::MoveTo::create(kSinkSeconds, inside), eng::ease::Type::QuinticIn),
                              eng::CallFunction::create([this, matched]() {
                                  if (matched) playLidParticle();
                                  recoverGift();
                              }),
                              eng::Delay::create(kPackedPause), eng::CallFunction::create([this, copy]() {
                                  moveBoxToCenter();
                                  if (XKBase* box = XKBase::convertToXKBase(node("boxLayer"))) box->setUserRef(copy);
                              })));
}

void P0062::disposeGiftEnded(XKSprite* gift, XKTouchEvent* event) {
    if (!gift) return;
    // The end of a touch may come without its touch record; its place is in the parent's space then.
    const eng::Vec2 end = event->touch ? event->touch->getLocation()
                                       : gift->getParent()->convertToWorldSpace(eng::Vec2(event->x, event->y));
    XKBase* contact = XKBase::convertToXKBase(node("contactBox"));
    eng::RefPtr<XKSprite> keep(gift);
    // The way home disables the gift first and enables it in returnGift, so it cannot be grabbed
    // halfway. The captured reference keeps it alive meanwhile.
    auto home = [this, keep]() {
        restoreAction(
            keep.get(), keep->getSavedPosition(), keep->getSavedRotation(), keep->getSavedScale(),
            [keep]() { keep->setEnabled(false, true); }, [this, keep]() { returnGift(keep.get()); });
    };
    // Released inside the contact area, the gift wobbles before going home; anywhere else it
    // leaves at once.
    if (contact && contact->getContentRectInWorld().containsPoint(end))
        InteractiveAnimation::tip(gift, ZPAniTypeTip(4), 0, kWobbles, false, 0, 1, nullptr, home);
    else
        home();
}

// Undoes disposeGiftBegan: the copy goes, the link to it is cleared, and the real gift is visible
// and open to touch again. The copy is removed before the link because the link is what leads to
// it.
void P0062::returnGift(XKSprite* gift) {
    if (auto* copy = dynamic_cast<eng::Node*>(gift->getUserRef())) copy->removeFromParent();
    gift->setUserRef(nullptr);
    gift->followNode(nullptr);
    gift->setVisible(true);
    gift->setEnabled(true, true);
}

// ---- 5. the lid ----------------------------------------------------------------------------------------------

void P0062::disposeCloseBox(eng::Node* box, XKTouchEvent* event) {
    if (!event->touch) return;
    const eng::Vec2 start = event->touch->getStartLocation();
    const eng::Vec2 now = event->touch->getLocation();
    if (start.distance(now) <= kSwipeLength) return;
    const float angle = std::atan2(now.y - start.y, now.x - start.x);
    if (!swipeFits(m_boxStep, angle)) return;
    // Cannot be null here, since swipeFits has just found a row for the same step.
    const Flap* flap = flapOf(m_boxStep);
    closeFlap(box, event, flap->next, flap->animation, flap->track);
}

void P0062::closeFlap(eng::Node* box, XKTouchEvent* event, boxStep next, const char* animation, int track) {
    // From the second flap on, the sound of the flap before is cut so the two do not overlap.
    if (m_boxStep != kFlap1) Common::sound.stop("P006:sfx_09");
    Common::sound.play("P006:sfx_09");
    XKBase* base = XKBase::convertToXKBase(box);
    if (!base) return;
    // Disabling the box and cancelling the touch limits one swipe to one flap; otherwise the next
    // move of the same finger would be tested against the next flap. onCompleteCallBack opens the
    // box again unless this was the last one.
    base->setEnabled(false, true);
    base->cancelThisTouch(event->touch);
    setBoxStep(next);
    for (XKSkeletonAnimation* skeleton : {boxSkeleton.get(), lidSkeleton.get()})
        if (skeleton) skeleton->playAnimation(animation, false, track);
    if (next != kFlapNone) return;
    // With the last flap, the packed copy is taken out, so nothing from this round is left inside
    // when the box comes back for the next guest.
    if (auto* packed = dynamic_cast<eng::Node*>(base->getUserRef())) packed->removeFromParent();
    base->setUserRef(nullptr);
}

void P0062::onCompleteCallBack(int track, int, XKSkeletonAnimation*) {
    // The last flap: the box stays disabled and the bar of papers comes in.
    if (track == 0) {
        playLidParticle();
        moveInOrOutOrnamentBar(true);
    } else if (track == 1) {
        setNodeEnabled(node("boxLayer"), true);
        // closeFlap has already set the next step, so the hint that is now due shows the flap to
        // come.
        unHandleTime = kHintIdleSeconds;
    }
}

void P0062::playLidParticle() {
    if (lidSkeleton) PemmyUtils::playParticle(lidSkeleton.get(), "particles/correct01.plist", kLidParticleOffset);
}

// ---- 6. hints ------------------------------------------------------------------------------------------------

void P0062::gameTips(float dt) {
    if (isTips) unHandleTime += dt;
    // The test stands outside the isTips check, so code that fills unHandleTime gets its hint even
    // while the clock is paused.
    if (unHandleTime < kHintIdleSeconds) return;
    unHandleTime = 0;
    if (tipStep == kTipGift) {
        stopHandleTips();
        // On a screen of 1024 by 768 this is (512 + 230, 192 + 50) = (742, 242).
        const eng::Vec2 from(m_winSize.width / 2 + kGiftHintFromCentre.x, m_winSize.height / 4 + kGiftHintFromCentre.y);
        playHandleTipsAni(from, getNodePointInWorld(node("boxLayer")) + kGiftHintAboveBox, true, 0);
    } else if (tipStep == kTipLid) {
        // With no flap waiting this is null, both points stay null and no hand appears.
        const Flap* flap = flapOf(m_boxStep);
        eng::Node* points = node("tipPoint");
        eng::Node* a = flap && points ? points->getChildByName(flap->hintFrom) : nullptr;
        eng::Node* b = flap && points ? points->getChildByName(flap->hintTo) : nullptr;
        if (a && b && hand)
            playHandleTipsAni(getNodePointInNode(hand.get(), getNodePointInWorld(a)),
                              getNodePointInNode(hand.get(), getNodePointInWorld(b)), false, 0);
    } else if (tipStep == kTipNext && m_nextButton) {
        InteractiveAnimation::tip(m_nextButton, ZPAniTypeTip(0), 0, kNextPulses, false, 0, 1, nullptr, nullptr);
    }
}

void P0062::playHandleTipsAni(const eng::Vec2& from, const eng::Vec2& to, bool repeat, float delay) {
    if (!hand) return;
    // A delayed hint calls this method again with a delay of 0, so the hand is left alone until
    // then.
    if (delay > 0) {
        scheduleOnce([this, from, to, repeat](float) { playHandleTipsAni(from, to, repeat, 0); }, delay,
                     "handTipsDelay");
        return;
    }
    // Without this an earlier pass would go on running and two sequences would move the same hand.
    hand->stopAllActions();
    // The zero-length fade comes before Show so the hand does not flash at the start point. One
    // pass is 0.2 + 1.0 + 0.2 = 1.4 seconds of hand, then a pause of 3.
    auto* pass = eng::Sequence::create(eng::Place::create(from), eng::FadeOut::create(0), eng::Show::create(),
                                       eng::FadeIn::create(kHandFadeSeconds), eng::MoveTo::create(kHandMoveSeconds, to),
                                       eng::FadeOut::create(kHandFadeSeconds), eng::Hide::create(),
                                       eng::Delay::create(kHandPause));
    if (repeat)
        hand->runAction(eng::RepeatForever::create(pass));
    else
        hand->runAction(pass);
}

void P0062::stopHandleTips() {
    // A hint still waiting for its delay has to go too, or it would appear after the stop.
    unschedule("handTipsDelay");
    if (!hand) return;
    hand->stopAllActions();
    hand->setPosition(eng::Vec2());
    hand->setVisible(false);
}

// ---- 7. Next and the end --------------------------------------------------------------------------------------

void P0062::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    hideNextButton();
    Common::sound.play("Common:button");
    appliedIcon = nullptr;
    if (m_ornamentStep == kOrnamentPaper) {
        moveInOutOrnament();
        setIsTips(false);
        setTipStep(kTipNone);
    } else if (m_ornamentStep == kOrnamentRibbon) {
        // Raised before the new round starts, because the guest and the gift asked for are looked
        // up by this number. The fourth ribbon takes it from 3 to 4, which equals kPresents and
        // ends the game.
        ++packedCount;
        setNodeEnabled(node("ornamentBar"), false);
        if (packedCount >= kPresents) {
            setGameStep(kStepFinished);
            moveInOrOutOrnamentBar(false);
        } else {
            moveInOrOutOrnamentBar(false);
            // The new round starts only when the box has left, since moveInBoxAndGift strips the
            // wrapping and jumps the box to the left edge.
            moveOutBox([this]() { moveInBoxAndGift(); });
            setGameStep(kStepGift);
            setOrnamentStep(kOrnamentNone);
        }
    }
    if (m_gameStep == kStepFinished)
        scheduleOnce([this](float) { onFinishedGame(); }, kFinishDelay, "onFinishedGameSchedule");
}

// The record is marked before the two seconds of particles, so it is already complete when
// gotoNextScene passes it on.
void P0062::onFinishedGame() {
    roomData->packDone = true;
    PemmyUtils::playParticle(m_sceneJson, "particles/finish.plist", eng::Vec2());
    scheduleOnce([this](float) { gotoNextScene(); }, kBackToRoomDelay, "gotoNextSceneSchedule");
}

void P0062::gotoNextScene() { Loading::gotoScene(kP006Dadroom, roomData.get()); }
