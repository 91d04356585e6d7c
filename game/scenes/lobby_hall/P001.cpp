// Contents: 1. registration and creation  2. start and frames  3. the step machine  4. touch
//           dispatch  5. drop-in and return  6. matching  7. the end
#include "game/scenes/lobby_hall/P001.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"

#include <algorithm>

namespace {

// Constructed during static initialisation, so the scene's create and preload functions are known
// to the loader before any scene is opened.
PLoader s_loader(kP001Lobby, &P001::createSceneNode, &P001::asyncLoadSceneResource);

constexpr float kDropFall = 0.3f;
constexpr float kDropBounce = 0.1f;
constexpr float kDropBounceHeight = 20.0f;
constexpr float kDropRandomMin = 0.1f;
constexpr float kDropRandomMax = 0.4f;
// Without a delay a piece takes 0.6 to 0.9 s: a random wait of 0.1 to 0.4, the fall of 0.3 and two
// bounces of 0.1. This margin is added to the longest of them before the end callback runs.
constexpr float kDropEndMargin = 0.2f;
constexpr float kRestoreSeconds = 0.3f;
constexpr float kFinishAfterSlide = 0.5f;
constexpr float kSocksDropDelay = 0.5f;
constexpr float kRubbishDropDelay = 2.0f;

} // namespace

// ---- 1. registration and creation --------------------------------------------------------------------

eng::Node* P001::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P001>(arg); }

// Preloads the same layout file that init builds the scene from; the two must stay the same for
// the preload to help.
void P001::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

void P001::initSceneJson(const char* file) { PBase::initSceneJson(file); }

P001::~P001() {
    // An icon and the mat it laid point at each other; the links go so that both can be freed.
    if (XKScrollLayer* list = matList())
        for (XKScrollItem* item : list->getItems())
            if (eng::Node* icon = item->getContentNode()) {
                // The mat's link is cut first: the mat was reached through the icon, and clearing
                // the icon's link may drop the last reference to it.
                if (auto* mat = dynamic_cast<eng::Node*>(icon->getUserObject())) mat->setUserObject(nullptr);
                icon->setUserObject(nullptr);
            }
    if (world) {
        // The body data is deleted while the bodies still exist, because the list can't be walked
        // once the world is gone. GetNext is read after deleteBodyData, so that call must not
        // destroy the body itself.
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
            deleteBodyData(body);
        delete world; // joints and bodies go with it
        world = nullptr;
    }
}

// Answers null as long as there is no layout, which is why callers check the node before using it.
eng::Node* P001::sub(const char* name) const { return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr; }

// ---- 2. start and frames -------------------------------------------------------------------------------

bool P001::init() {
    if (!PBase::init()) return false;
    initNextButton();
    initSceneJson(kLayoutFile);
    // The first step looks its nodes up in the layout, so without one init fails here, before any
    // physics or step data is set up.
    if (!m_sceneJson) return false;
    initPhysicalData();
    initStepOther();
    setGameStep(kStepShoes);
    return true;
}

void P001::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The shoe step was entered in init, but its drop waits until now so that it isn't played
    // behind the transition. The shoes stay disabled until the callback has run.
    if (curStep == kStepShoes) {
        dropGoods(
            shoes,
            [this] {
                for (const auto& shoe : shoes) {
                    // Saves the landing spot, random offset included, as the shoe's new saved
                    // position. This comes before the physics data is set up and before tips can
                    // point at a shoe.
                    shoe->saveCurrentProperties();
                    shoe->setEnabled(true, true);
                }
                initShoesPhysicalData();
                setIsTips(true);
                setTipStep(kTipShoePair);
                Common::sound.play("P001:pemmy_intro01");
            },
            0);
        setIsTips(false);
    }
    scheduleUpdate();
}

void P001::update(float dt) {
    if (world) {
        // The world is stepped before sprites and bodies are matched up, so the matching works
        // with this frame's body positions.
        b2compat::step(world, dt, 8, 1, 1);
        synchronizationSpriteAndBody();
    }
    gameTips(dt);
}

// ---- 3. the step machine -----------------------------------------------------------------------------------

void P001::setGameStep(gameStep step) {
    // The order matters: initData prepares the step's pieces, and initEvent then binds only the
    // pieces that are in the lists at that moment. A piece added later would have no touch
    // handlers.
    curStep = step;
    initData(step);
    initEvent(step);
    switch (step) {
    case kStepSocks:
        dropGoods(
            socks,
            [this] {
                for (const auto& sock : socks) {
                    sock->saveCurrentProperties();
                    sock->setEnabled(true, true);
                }
                setIsTips(true);
                setTipStep(kTipSock);
            },
            kSocksDropDelay);
        // dropGoods returns at once, so the drawer is started while the socks still wait out their
        // 0.5 s delay and their random pause.
        openDrawer();
        setIsTips(false);
        break;
    case kStepRubbish:
        dropGoods(
            rubbish,
            [this] {
                // The cleaner was bound disabled and becomes usable only here, when all the
                // rubbish has landed.
                if (auto* cleaner = XKBase::convertToXKBase(sub("cleaner"))) cleaner->setEnabled(true, true);
                setIsTips(true);
                setTipStep(kTipCleaner);
            },
            kRubbishDropDelay);
        // Started right after the drop is queued; the rubbish waits 2 s before its random pause,
        // which leaves time for the cleaner to come in.
        moveInCleaner();
        setIsTips(false);
        break;
    case kStepMat:
        setIsTips(false);
        moveInShoePadIcon();
        break;
    default:
        break; // the shoes drop when the entry transition has finished
    }
}

void P001::initData(gameStep step) {
    switch (step) {
    case kStepShoes:
        initShoes();
        initShoesCheckList();
        break;
    case kStepSocks:
        initSocks();
        initSocksCheckList();
        break;
    case kStepRubbish:
        initRubbish();
        initStep03Other();
        break;
    case kStepMat:
        if (XKScrollLayer* list = matList()) list->setScrollFirstLastSpace(0, 25);
        break;
    default:
        break;
    }
}

XKScrollLayer* P001::matList() const { return m_sceneJson ? m_sceneJson->getSubScrollLayer("maticon") : nullptr; }

// Binds a node to the dispatchers below, with the step stored in each handler, so a node keeps
// reporting its own step even after curStep has moved on. The node starts disabled and has to be
// enabled by the step when it is ready. Nodes that can't be converted to XKBase, null included,
// are skipped.
void P001::bindTouches(eng::Node* node, gameStep step, bool withClick) {
    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) return;
    base->noClickMoveEffect();
    // Dragged pieces keep their touches to themselves; the mat icons sit in a scroll list and
    // don't withhold theirs.
    if (!withClick) base->setTouchSwallowsTouches(true);
    base->setEnabled(false, true);
    // Icons are saved where they stand now. Shoes and socks are saved later, once their drop has
    // ended.
    if (withClick) base->saveCurrentProperties();
    base->setOnTouchAble([this, step](eng::Node* n, XKTouchEvent* e) { return onTouchBegan(n, e, step); });
    base->setOnWillMoveTo([this, step](eng::Node* n, XKTouchEvent* e) { return onTouchMoved(n, e, step); });
    base->setOnTouchEnded([this, step](eng::Node* n, XKTouchEvent* e) { onTouchEnded(n, e, step); });
    if (withClick) base->setOnClick([this, step](eng::Node* n, XKTouchEvent* e) { onCLickEvent(n, e, step); });
}

void P001::initEvent(gameStep step) {
    switch (step) {
    case kStepShoes:
        for (const auto& shoe : shoes)
            bindTouches(shoe.get(), step, false);
        break;
    case kStepSocks:
        for (const auto& sock : socks)
            bindTouches(sock.get(), step, false);
        break;
    case kStepRubbish:
        bindTouches(sub("cleaner"), step, false);
        break;
    case kStepMat:
        if (XKScrollLayer* list = matList())
            for (XKScrollItem* item : list->getItems())
                bindTouches(item->getContentNode(), step, true);
        break;
    default:
        break;
    }
}

// ---- 4. touch dispatch -----------------------------------------------------------------------------------------

bool P001::onTouchBegan(eng::Node* node, XKTouchEvent* event, gameStep step) {
    // Tips are switched off while a finger is down; onTouchEnded switches them on again.
    setIsTips(false);
    resetUnHandleTime();
    eng::Touch* touch = event ? event->touch : nullptr;
    switch (step) {
    case kStepShoes:
        InteractiveAnimation::stopTip(node);
        disposeShoesTouchAble(static_cast<XKSprite*>(node), touch);
        return true;
    case kStepSocks:
        InteractiveAnimation::stopTip(node);
        disposeSocksTouchAble(static_cast<XKSprite*>(node), touch);
        return true;
    case kStepRubbish: {
        auto* area = dynamic_cast<XKLayer*>(sub("touchLayer"));
        // The cleaner can be picked up only while the finger is inside touchLayer, compared in
        // world space. Answering false refuses the touch, and a missing area or touch does the
        // same.
        if (!area || !touch || !area->getContentRectInWorld().containsPoint(touch->getLocation())) return false;
        InteractiveAnimation::stopTip(node);
        disposeCleanerTouchAble(node, touch);
        return true;
    }
    case kStepMat:
        stopHandleTips();
        if (m_nextButton) InteractiveAnimation::stopTip(m_nextButton);
        // Here the icon's own handler decides whether the touch is taken, unlike shoes and socks,
        // which always accept it.
        return disposeShoePadIconTouchAble(node, touch);
    default:
        return true;
    }
}

bool P001::onTouchMoved(eng::Node* node, XKTouchEvent* event, gameStep step) {
    eng::Touch* touch = event ? event->touch : nullptr;
    switch (step) {
    case kStepShoes:
        // A shoe isn't positioned directly: only the mouse joint's target moves, and the body is
        // pulled after it by the next world step in update. Socks are simply set under the finger.
        setMouseJointTarget(touch);
        return false;
    case kStepSocks:
        updateSpritePosition(node, touch);
        return false;
    case kStepRubbish:
        return disposeCleanerTouchMove(node, touch);
    case kStepMat:
        return disposeShoePadIconTouchMove(node, event);
    default:
        return false;
    }
}

void P001::onTouchEnded(eng::Node* node, XKTouchEvent*, gameStep step) {
    setIsTips(true);
    switch (step) {
    case kStepShoes:
        disposeShoesTouchEnd(static_cast<XKSprite*>(node));
        break;
    case kStepSocks:
        disposeSocksTouchEnd(static_cast<XKSprite*>(node));
        break;
    case kStepRubbish:
        disposeCleanerTouchEnd(node);
        break;
    case kStepMat:
        disposeShoePadIconTouchEnd(node);
        break;
    default:
        break;
    }
}

// ---- 5. drop-in and return ---------------------------------------------------------------------------------------

eng::Vec2 P001::getNodePointInWorld(eng::Node* node) {
    if (!node) return eng::Vec2();
    // A position is measured in the parent's space, so the parent has to convert it; going through
    // the node itself would apply its own transform as well.
    eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

eng::Vec2 P001::getNodePointInNode(eng::Node* node, const eng::Vec2& world) {
    eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

eng::Vec2 P001::getCenterPoint(const eng::Vec2& a, const eng::Vec2& b) { return (a + b) * 0.5f; }

void P001::updateSpritePosition(eng::Node* node, eng::Touch* touch) {
    // The node's anchor point goes right under the finger; the distance between the grab point and
    // the anchor isn't kept.
    if (node && touch) node->setPosition(getNodePointInNode(node, touch->getLocation()));
}

// Lets each piece fall to its saved position plus a small random offset, then calls onEnd once for
// the whole group. Saved positions must be set beforehand. One drop runs at a time, since
// dropTargets and the timer name are shared. With no goods at all, onEnd still comes after 0.2 s.
void P001::dropGoods(const std::vector<eng::RefPtr<XKSprite>>& goods, const std::function<void()>& onEnd, float delay) {
    float longest = 0;
    dropTargets.clear();
    for (const auto& piece : goods) {
        const float dy = static_cast<float>(XKUtils::randomInt(20));
        const float dx = static_cast<float>(XKUtils::randomInt(10));
        const eng::Vec2 target = piece->getSavedPosition() + eng::Vec2(dx, dy);
        eng::Action* drop =
            eng::Sequence::create(eng::Show::create(), eng::Delay::create(delay),
                                  XKActionDelayTimeRandom::create(kDropRandomMin, kDropRandomMax),
                                  eng::CallFunction::create([] { Common::sound.play("P001:sfx_05"); }),
                                  eng::MoveTo::create(kDropFall, target),
                                  eng::CallFunction::create([] { Common::sound.play("P001:sfx_06"); }),
                                  eng::MoveTo::create(kDropBounce, target + eng::Vec2(0, kDropBounceHeight)),
                                  eng::MoveTo::create(kDropBounce, target));
        // The tag lets the end timer find and stop this sequence without touching other actions on
        // the piece.
        drop->setTag(kDropActionTag);
        // This is the length drawn at creation. A single piece that drew 0.1 s is timed at 0.6 s,
        // so the end comes at 0.8 s; if its wait is redrawn as 0.4 s, it needs 0.9 s and is still
        // bouncing then.
        longest = std::max(longest, static_cast<eng::FiniteTimeAction*>(drop)->getDuration());
        piece->runAction(drop);
        dropTargets.emplace_back(piece, target);
    }
    // The random wait is drawn again when a sequence starts, so a piece may still be bouncing
    // when the end comes: it is put on its landing spot first, so what the end saves is that spot.
    scheduleOnce(
        [this, onEnd](float) {
            for (auto& [piece, target] : dropTargets)
                if (piece->getActionByTag(kDropActionTag)) {
                    piece->stopActionByTag(kDropActionTag);
                    // Showing the piece is part of the sequence just stopped, so it is repeated
                    // here in case that had not happened yet.
                    piece->setVisible(true);
                    piece->setPosition(target);
                }
            // Emptied before onEnd, so a callback that starts another drop doesn't have its new
            // targets wiped.
            dropTargets.clear();
            if (onEnd) onEnd();
        },
        longest + kDropEndMargin, "dropGoodsEnd");
}

// Slides and turns a node back within 0.3 s. The position is in the parent's space. The first
// callback runs at once, before the motion starts, and the second after it; with a null node
// neither runs, and stopping the action early loses the second.
void P001::restoreAction(eng::Node* node, const eng::Vec2& position, float rotation, const std::function<void()>& now,
                         const std::function<void()>& atEnd) {
    if (!node) return;
    if (now) now();
    node->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::Ease::inOut(eng::MoveTo::create(kRestoreSeconds, position), 1.0f),
                                                 eng::RotateTo::create(kRestoreSeconds, rotation)),
                              eng::CallFunction::create([atEnd] {
                                  if (atEnd) atEnd();
                              })));
}

// ---- 6. matching -----------------------------------------------------------------------------------------------

int32_t P001::getGoodsType(int n) { return n >= 1 && n <= 9 ? n + 1 : kGoodsNone; }

std::string P001::otherSideName(const std::string& name) {
    if (name.empty()) return name;
    std::string other = name;
    // Only the last character is swapped: a name ending in 1 gets 2, and any other ending gets 1,
    // so "a_1" and "a_2" name each other.
    other.back() = name.back() == '1' ? '2' : '1';
    return other;
}

// The pointer leads into the list itself, so writing through it changes the stored record. It is
// valid only until the list is resized.
P001::goodsMacthing* P001::recordOfPlace(std::vector<goodsMacthing>& list, eng::Node* place) {
    if (!place) return nullptr;
    for (goodsMacthing& record : list)
        if (record.place.get() == place) return &record;
    return nullptr;
}

namespace {
eng::Rect worldRect(eng::Node* node) {
    XKBase* base = XKBase::convertToXKBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}
} // namespace

// Tries to lay a piece of the given kind on a place. Answers 0 when it touches no place, 1 when
// the place is refused and 2 when it is accepted; only then is the kind entered in matchList and
// the chosen record copied to out. When several places are touched, the first in list order
// counts.
int P001::checkIsInPrinting(const eng::Vec2&, int32_t kind, XKSprite* goods, goodsMacthing& out) {
    if (!goods) return 0;
    const eng::Rect rect = goods->getContentRectInWorld();
    goodsMacthing* hit = nullptr;
    for (goodsMacthing& record : matchList)
        if (worldRect(record.place.get()).intersectsRect(rect)) {
            hit = &record;
            break;
        }
    if (!hit) return 0;
    // A place already holding another kind refuses the piece. One holding the same kind goes on,
    // since its partner place may be meant.
    if (hit->type != kGoodsNone && hit->type != kind) return 1;

    // A record that already has this kind means the other half of the pair has been laid, so this
    // piece must go next to it.
    auto twin =
        std::find_if(matchList.begin(), matchList.end(), [kind](const goodsMacthing& r) { return r.type == kind; });
    if (twin != matchList.end()) {
        // Touching either place of that pair is enough. If kind 4 lies on the left place, its
        // second piece may be dropped over the left or the right one and is given the right one
        // both times.
        const bool touchesTwin = (twin->partner && worldRect(twin->partner.get()).intersectsRect(rect)) ||
                                 worldRect(twin->place.get()).intersectsRect(rect);
        if (!touchesTwin) return 1;
        if (goodsMacthing* beside = recordOfPlace(matchList, twin->partner.get())) {
            beside->type = kind;
            out = *beside;
        }
        return 2;
    }
    goodsMacthing* partner = recordOfPlace(matchList, hit->partner.get());
    // The first piece of a kind needs a pair of places that is wholly free; otherwise two kinds
    // would end up sharing one pair.
    if (partner && partner->type != kGoodsNone) return 1;
    if (goodsMacthing* chosen = recordOfPlace(matchList, getShoesMacthingNode(*hit, goods))) {
        chosen->type = kind;
        out = *chosen;
    }
    return 2;
}

eng::Node* P001::getShoesMacthingNode(const goodsMacthing& record, eng::Node* goods) {
    const std::string& placeName = record.place ? record.place->getName() : std::string();
    const std::string& goodsName = goods ? goods->getName() : std::string();
    // The last character of a name tells the side: goods ending in 1 stay on a place ending in 1,
    // while goods ending in 2 dropped there are sent to its partner. A missing name also leads to
    // the partner.
    if (!placeName.empty() && !goodsName.empty() && placeName.back() == goodsName.back()) return record.place.get();
    return record.partner.get();
}

void P001::setMacthingSprite(eng::Node* place, eng::Node* goods) {
    // A place that isn't in matchList is ignored.
    if (goodsMacthing* record = recordOfPlace(matchList, place)) record->goods = goods;
}

bool P001::checkIsRelease(std::vector<goodsMacthing>& list, const goodsMacthing& record) {
    if (record.type == kGoodsNone) return false;
    // The partner is looked up afresh in the list, because the record passed in may be a copy
    // taken before the other half was laid. A place without a partner is complete as soon as it is
    // filled itself.
    goodsMacthing* partner = recordOfPlace(list, record.partner.get());
    return !partner || partner->type != kGoodsNone;
}

bool P001::checkIsAllRelease(std::vector<goodsMacthing>& list) {
    // One place without a kind is enough to answer false; an empty list answers true.
    return std::none_of(list.begin(), list.end(), [](const goodsMacthing& r) { return r.type == kGoodsNone; });
}

// ---- 7. the end ------------------------------------------------------------------------------------------------

int P001::heartsForWrongDrops(int wrongDrops) {
    // 0 or 1 wrong drops give 3 hearts, 2 to 5 give 2, and 6 or more give 1.
    if (wrongDrops <= 1) return 3;
    return wrongDrops <= 5 ? 2 : 1;
}

void P001::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    hideNextButton();
    setIsTips(false);
    setTipStep(kTipNone);
    resetUnHandleTime();
    // The slide-out reports how long it takes, and the game ends half a second after that, so the
    // icons are gone before the scene is left.
    const float slide = moveOutShoePadIcon();
    scheduleOnce([this](float) { onFinishedGame(); }, slide + kFinishAfterSlide, "onFinishedGameSchedule");
    Common::sound.play("Common:button");
}

void P001::onFinishedGame() {
    // The next button hides as it is tapped, but a second tap within its 0.2 s slide would end the
    // game twice.
    if (finished) return;
    // Set before finishGame, so a call arriving while the scene is being left already finds it
    // true.
    finished = true;
    finishGame(heartsForWrongDrops(wrongCount), kAchievementAmount);
}
