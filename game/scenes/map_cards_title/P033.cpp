// Contents: 1. registration, rules and texts  2. building the desk  3. box holders
//           4. drop-in and idle  5. opening a box  6. locked places, medals and messages
//           7. dragging the desk  8. entry
#include "game/scenes/map_cards_title/P033.h"

#include "engine/actions/Actions.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParallaxNode.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/P042.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/AchievementEnum.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellLog.h"
#include "game/shell/tables/MessageTemplate.h"
#include "game/shell/tables/P033AchieveTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Constructing this static object hands the loader both scene functions; nothing else in the file
// has to call it.
PLoader s_loader(kP033Achieve, &P033::createSceneNode, &P033::asyncLoadSceneResource);

constexpr float kStartInset = 100.0f;
constexpr float kGlideSeconds = 3.5f;
constexpr float kGlideShift = 400.0f;
constexpr float kPressScale = 0.95f;
constexpr float kClosedScale = 0.5f;
constexpr float kOpenMedalScale = 0.7f;
constexpr float kHolderDrop = 20.0f;
constexpr int64_t kFlickMaxMs = 299;
constexpr float kFlickMinMove = 30.0f;
constexpr float kFlickBase = 200.0f;
constexpr float kSettleSeconds = 0.5f;

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

// The achievement counts from 1 here, while newUnlockKey(), openedKey() and threshold() count from
// 0. Mixing the two would pair a place with its neighbour's progress.
std::string placeName(int achievement, int level) {
    return XKUtils::stringAddInt("box", achievement, 2) + std::to_string(level);
}

std::string newUnlockKey(int achievementIndex, int level) {
    return std::string("isNewUnlock") + achievementShortName(static_cast<AchievementEnum>(achievementIndex)) +
           std::to_string(level);
}

// createBox() adds a "boxTop" to closed boxes and not to ones already opened, so null usually
// means that the medal stands free.
XKSkeletonAnimation* boxTopOf(eng::Node* holder) {
    return holder ? dynamic_cast<XKSkeletonAnimation*>(holder->getChildByName("boxTop")) : nullptr;
}

eng::ActionInterval* sineOut(eng::ActionInterval* a) { return eng::Ease::create(a, eng::ease::Type::SineOut); }

} // namespace

// ---- 1. registration, rules and texts ------------------------------------------------------------------

eng::Node* P033::createSceneNode(void* arg) { return PBase::createSceneNodeOrNull<P033>(arg); }

// Preloads the same layout file that init() reads.
void P033::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

void P033::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// The achievement counts from 0. A missing row or a level outside 1 to 3 gives 0, and
// initAchieveInfo() then regards any count of 0 or more as sufficient.
int P033::threshold(int achievement, int level) {
    const char* key = achievementShortName(static_cast<AchievementEnum>(achievement));
    const P033AchieveTemplate* row = *key ? ConfigDataTemplate<P033AchieveTemplate>::getRow(key) : nullptr;
    if (!row) return 0;
    switch (level) {
    case 1:
        return row->level1;
    case 2:
        return row->level2;
    case 3:
        return row->level3;
    default:
        return 0;
    }
}

// The tag holds the place as ten times the achievement counted from 1, plus the level. Tag 23
// picks the text of achievement 2 and fills in threshold(1, 3). A missing text is logged and gives
// an empty message.
std::string P033::placeText(const char* prefix, int placeTag) {
    const std::string key = XKUtils::stringAddInt(prefix, placeTag / 10, 2);
    const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::getRow(key);
    if (!row) {
        shellLog("P033::placeText", "no text " + key);
        return std::string();
    }
    // The table's text is never used as a format: only its one "%d" is replaced.
    std::string text = row->text;
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(threshold(placeTag / 10 - 1, placeTag % 10)));
    return text;
}

// How far an opened medal stands below its saved position. createBox() applies it at once and
// finishOpening() at the end of the flight, so both must use this value for a medal to stand the
// same after the screen is entered again.
float P033::medalOffset(int level) {
    switch (level) {
    case 1:
        return 15;
    case 2:
        return 10;
    default:
        return 8;
    }
}

// The string is the saved key, spelling included: changing it would make boxes that were already
// opened appear closed again.
std::string P033::openedKey(int achievement, int level) {
    return std::string(achievementShortName(static_cast<AchievementEnum>(achievement))) + "_achievment" +
           std::to_string(level);
}

// The desk moves between these two ends. With a window 1000 wide, a desk of 2500 and the visible
// origin at 0, the range is -1500 to 0. m_deskWidth must be set before the lower end is asked for.
float P033::minParallaxX() const { return m_winSize.width - m_deskWidth - m_visibleOrigin.x; }
float P033::maxParallaxX() const { return m_visibleOrigin.x; }

float P033::clampX(float x) const {
    if (x >= maxParallaxX()) return maxParallaxX();
    return x > minParallaxX() ? x : minParallaxX();
}

// ---- 2. building the desk ----------------------------------------------------------------------------------

bool P033::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) {
        shellLog("P033::init", std::string("the desk layout cannot be read: ") + kLayoutFile);
        return false;
    }
    // This order matters. initParallaxNode() reads the new-unlock flags to decide on the opening
    // glide, and initAchieveInfo() clears them. The places must also hang in the moving desk
    // before boxes are put beside them.
    initParallaxNode();
    initAchieveInfo();
    if (!m_newBoxes.empty() && m_parallax) {
        // The first new box toward the middle of the window; an empty range keeps the upper end.
        const float x = m_winSize.width / 2 - m_newBoxes.front()->getPositionX() - m_visibleOrigin.x;
        // With a range of -1500 to 0 and a window of 1000, a box at 1300 gives -800 and stands in
        // the middle; one at 200 gives 300, which is cut to 0.
        m_parallax->setPositionX(std::min(std::max(x, minParallaxX()), maxParallaxX()));
    }
    initMaskLayer();
    return true;
}

void P033::initParallaxNode() {
    eng::Node* bg = m_sceneJson->getSubNode("bg");
    eng::Node* desk = m_sceneJson->getSubNode("desk");
    if (!bg || !desk) {
        shellLog("P033::initParallaxNode", "no \"bg\" or \"desk\" in the layout");
        // Without these two nodes m_parallax stays null; the later methods test for that and leave
        // out the movement.
        return;
    }
    m_parallax = eng::ParallaxNode::create();
    m_sceneJson->addChild(m_parallax.get(), bg->getLocalZOrder());
    // The whole layout takes the drag, but its handlers move m_parallax alone.
    m_sceneJson->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onScreenTouchAble(n, e); });
    m_sceneJson->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onScreenWillMoveTo(n, e); });
    m_sceneJson->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onScreenTouchEnd(n, e); });
    m_sceneJson->noClickMoveEffect();
    // The background travels 0.6 points for each point of the desk, which makes it look further
    // away.
    changeToParallaxLayer(bg, eng::Vec2(0.6f, 1));
    changeToParallaxLayer(desk, eng::Vec2(1, 1));

    m_deskWidth = desk->getContentSize().width * desk->getScaleX();
    m_parallax->setPositionX(minParallaxX() + kStartInset);

    // A new box for the latest level-up suppresses the glide, because a running glide would pull
    // the desk away from the box that init() turns to.
    const int last = GameManager::getInstance()->getLastLevelUpKey();
    bool anyNew = false;
    for (int level = 1; level <= kLevels; ++level)
        anyNew = anyNew || store()->getBool(newUnlockKey(last, level), false);
    if (!anyNew) {
        // The middle of the range plus the shift. With a range of -1500 to 0 the desk starts at
        // -1400 and glides to -750 + 400 = -350.
        const float to = minParallaxX() / 2 + m_visibleOrigin.x / 2 + kGlideShift;
        m_parallax->runAction(eng::Ease::create(
            eng::MoveTo::create(kGlideSeconds, eng::Vec2(to, m_parallax->getPositionY())), eng::ease::Type::SineInOut));
    }
}

void P033::changeToParallaxLayer(eng::Node* node, const eng::Vec2& ratio) {
    if (!node || !node->getParent() || !m_parallax) return;
    // The position has to be converted while the node still has its old parent; after the removal
    // there would be nothing to convert from.
    const eng::Vec2 offset =
        m_parallax->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    // Holds the node between the two parents, since the removal may drop the last other reference.
    // Removing without cleanup keeps its actions and handlers.
    eng::RefPtr<eng::Node> keep(node);
    const int z = node->getLocalZOrder();
    node->removeFromParentAndCleanup(false);
    m_parallax->addChild(node, z, ratio, offset);
}

void P033::initAchieveInfo() {
    GameManager* manager = GameManager::getInstance();
    for (int i = 0; i < kAchievements; ++i) {
        for (int d = 1; d <= kLevels; ++d) {
            XKSprite* place = m_sceneJson->getSubSprite(placeName(i + 1, d));
            if (!place) continue;
            place->setTag(10 * (i + 1) + d);
            // The order of the tests sets the state: an opened box stays open whatever the count
            // is now, then comes locked, then newly unlocked, and what remains is a closed box
            // waiting to be opened.
            if (store()->getBool(openedKey(i, d), false)) {
                createBox(i + 1, d, false, false);
            } else if (manager->getAchievement(static_cast<AchievementEnum>(i)) < threshold(i, d)) {
                place->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onLockedBoxTouchAble(n, e); });
                place->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onLockedBoxWillMoveTo(n, e); });
                place->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onLockedBoxTouchEnd(n, e); });
                place->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onLockedBoxClick(n, e); });
                place->noClickMoveEffect();
                // Touches pass on to the layout, so a drag that begins on a locked place still
                // moves the desk.
                place->setTouchSwallowsTouches(false);
            } else if (store()->getBool(newUnlockKey(i, d), false)) {
                // Cleared before the box has dropped in, so the drop is shown once; on the next
                // visit an unopened box simply stands closed.
                store()->setBool(newUnlockKey(i, d), false);
                createBox(i + 1, d, true, true);
            } else {
                createBox(i + 1, d, true, false);
            }
        }
    }
}

void P033::initMaskLayer() {
    m_maskLayer = XKLayer::create();
    if (!m_maskLayer) return;
    eng::LayerColor* black = eng::LayerColor::create(eng::Rgba8(0, 0, 0, 255), m_winSize.width, m_winSize.height);
    if (black) m_maskLayer->addChild(black);
    // Lets the black child follow the layer's opacity, so that fading the layer fades the picture.
    m_maskLayer->setCascadeOpacityEnabled(true);
    m_maskLayer->setOpacity(0);
    m_maskLayer->setVisible(false);
    m_maskLayer->setContentSize(m_winSize);
    // While visible the mask takes touches itself, which keeps the desk and the other boxes behind
    // it quiet during an opening.
    m_maskLayer->setClickAble(true);
    m_maskLayer->noClickMoveEffect();
    // The origin is converted because the mask is a child of the layout, whose own space may be
    // shifted against the screen.
    m_maskLayer->setPosition(m_sceneJson->convertToNodeSpace(m_visibleOrigin));
    m_sceneJson->addChild(m_maskLayer.get(), kMaskZOrder);
}

// ---- 3. box holders --------------------------------------------------------------------------------------------

void P033::createBox(int n, int d, bool closed, bool isNew) {
    XKSprite* place = m_sceneJson->getSubSprite(placeName(n, d));
    if (!place || !place->getParent()) return;
    const int tag = 10 * n + d;
    XKLayer* holder = XKLayer::create();
    XKLayer* metal = XKLayer::create();
    const std::string bottomFile = XKUtils::stringAddInt("game/p033_achieve/bottom", d, 1) + ".png";
    const std::string topFile =
        XKUtils::stringAddInt(XKUtils::stringAddInt("game/p033_achieve/medal/box", n, 2).c_str(), d, 1) + ".png";
    XKSprite* bottom = XKSprite::create(bottomFile.c_str(), true);
    XKSprite* top = XKSprite::create(topFile.c_str(), true);
    if (!holder || !metal || !bottom || !top) {
        shellLog("P033::createBox", "the box of " + placeName(n, d) + " cannot be made");
        return;
    }
    // Both layers scale about their origin, where the medal stands.
    for (XKLayer* layer : {holder, metal}) {
        layer->setContentSize(eng::Size());
        layer->setAnchorPoint(eng::Vec2(0, 0));
    }
    holder->setPosition(place->getPosition() - eng::Vec2(0, kHolderDrop));
    holder->setTag(d);
    // Under the place's own parent, the holder travels with the desk.
    place->getParent()->addChild(holder, place->getLocalZOrder() + 1);

    metal->setName("metalLayer");
    metal->setTag(d);
    // Inside the holder the order is box bottom 1, medal 2, box top 4, so the medal sits between
    // the two halves of the box.
    holder->addChild(metal, 2);
    bottom->setName("metalBottom");
    bottom->setAnchorPoint(eng::Vec2(0.5f, 0));
    metal->addChild(bottom, 2);
    top->setName("metalTop");
    top->setAnchorPoint(eng::Vec2(0.5f, 0));
    top->setPosition(eng::Vec2(0, bottom->getContentSize().height / 2));
    metal->addChild(top, 3);
    for (XKSprite* medal : {bottom, top}) {
        medal->setOnTouchAble([this](eng::Node* nd, XKTouchEvent* e) { return onMetalSpriteTouchAble(nd, e); });
        medal->setOnWillMoveTo([this](eng::Node* nd, XKTouchEvent* e) { return onMetalSpriteWillMoveTo(nd, e); });
        medal->setOnTouchEnded([this](eng::Node* nd, XKTouchEvent* e) { onMetalSpriteTouchEnd(nd, e); });
        medal->setOnClick([this](eng::Node* nd, XKTouchEvent* e) { onMetalSpriteClick(nd, e); });
        medal->noClickMoveEffect();
        medal->setTouchSwallowsTouches(false);
        // The medal pictures and the box top carry the full place tag for messages and store keys;
        // the holder and medal layer carry the level alone.
        medal->setTag(tag);
        medal->saveCurrentPosition();
    }
    // Saved before the branches below change anything: the saved values are the unshifted medal
    // and the full-size holder. finishOpening() and pressHolder() calculate from them, so saving
    // later would apply the offset twice or keep the half size.
    metal->saveCurrentProperties();
    holder->saveCurrentProperties();

    if (!closed) {
        metal->setPosition(metal->getPosition() - eng::Vec2(0, medalOffset(d)));
        metal->setScale(kOpenMedalScale);
        holder->setScale(1);
    } else {
        holder->setScale(kClosedScale);
        XKSkeletonAnimation* boxBottom = XKSkeletonAnimation::createWithFile(kBoxSkeleton, 1.0f);
        XKSkeletonAnimation* boxTop = XKSkeletonAnimation::createWithFile(kBoxSkeleton, 1.0f);
        if (boxBottom && boxTop) {
            boxBottom->setName("boxBottom");
            boxTop->setName("boxTop");
            holder->addChild(boxBottom, 1);
            holder->addChild(boxTop, 4);
            boxBottom->playAnimation("aniIdle", false, 0);
            boxTop->playAnimation("aniIdle", false, 0);
            boxTop->setTag(tag);
            // The top half leads. It alone takes touches and reports finished animations, and it
            // reaches the bottom half through this reference.
            boxTop->setUserRef(boxBottom);
            boxTop->setOnTouchAble([this](eng::Node* nd, XKTouchEvent* e) { return onBoxTouchable(nd, e); });
            boxTop->setOnClick([this](eng::Node* nd, XKTouchEvent* e) { onBoxClick(nd, e); });
            boxTop->setTouchSwallowsTouches(false);
            boxTop->noClickMoveEffect();
            boxTop->completeListener = [this, boxTop](int, int) { onBoxComplete(boxTop); };
        } else {
            shellLog("P033::createBox", std::string("the box skeleton cannot be read: ") + kBoxSkeleton);
        }
    }
    if (isNew) {
        // Hidden until playNewBoxInAni() drops it in after the scene transition.
        holder->setVisible(false);
        m_newBoxes.emplace_back(holder);
    }
}

// ---- 4. drop-in and idle ------------------------------------------------------------------------------------------

void P033::playNewBoxInAni() {
    const std::vector<SoundTemplate*> rows = *ConfigDataTemplate<SoundTemplate>::Lis("P033:sfx_01");
    for (SoundTemplate* row : rows)
        Common::sound.preloadOne(row->key);
    // Each box starts above its saved position and falls back to it, kBoxDropStep later than the
    // one before. It takes no touches until it has landed, so it cannot be opened in mid-air.
    for (size_t k = 0; k < m_newBoxes.size(); ++k) {
        XKLayer* box = m_newBoxes[k].get();
        const float delay = kBoxDropDelay + kBoxDropStep * static_cast<float>(k);
        box->setPosition(box->getSavedPosition() + eng::Vec2(0, kRiseAboveDrop));
        box->setVisible(true);
        box->setEnabled(false, true);
        runActionDelay(delay, [] { Common::sound.play("P033:sfx_01"); });
        InteractiveAnimation::move(box, ZPAniTypeMoveDropIn, box->getSavedPosition(), delay, 0, eng::Vec2(), 1, {},
                                   [box] { box->setEnabled(true, true); });
    }
}

// Animations are played once, so each end must start the next one or the box would freeze. Both
// halves are restarted together to stay in step.
void P033::onBoxComplete(XKSkeletonAnimation* top) {
    auto* bottom = dynamic_cast<XKSkeletonAnimation*>(top->getUserRef());
    auto both = [top, bottom](const char* animation) {
        top->playAnimation(animation, false, 0);
        if (bottom) bottom->playAnimation(animation, false, 0);
    };
    const std::string ended = top->getAnimationName(0);
    if (ended == "aniIdle") {
        // m_idle2Count is shared by all boxes: it goes up when one starts aniIdle2 and down when
        // that animation completes. While it is above kMaxIdle2, boxes repeat aniIdle.
        if (XKUtils::randomInt(100) <= 24 && m_idle2Count <= kMaxIdle2) {
            both("aniIdle2");
            ++m_idle2Count;
        } else {
            both("aniIdle");
        }
    } else if (ended == "aniIdle2") {
        both("aniIdle");
        // The opening plays aniAction1 on the top half, and its end leads to finishOpening().
        --m_idle2Count;
    } else if (ended == "aniAction1") {
        finishOpening(top);
    }
}

// ---- 5. opening a box -----------------------------------------------------------------------------------------------

bool P033::onBoxTouchable(eng::Node* node, XKTouchEvent* event) {
    auto* top = dynamic_cast<XKSkeletonAnimation*>(node);
    // The click must fall into the skeleton's "clickBox"; the rest of the picture does not open
    // the box.
    if (!top || !PemmyUtils::isClickInSkeleton(top, "clickBox", event)) return false;
    if (!XKUtils::canClick("box", 500) || m_touchBusy) return false;
    // One flag covers boxes, medals and locked places, so two fingers cannot press two of them.
    // The box has no touch-end handler: a click clears the flag in onBoxClick(), and a press that
    // turns into a drag is cleared by onScreenTouchEnd().
    m_touchBusy = true;
    return true;
}

void P033::onBoxClick(eng::Node* node, XKTouchEvent*) {
    auto* top = dynamic_cast<XKSkeletonAnimation*>(node);
    eng::Node* holder = top ? top->getParent() : nullptr;
    if (!holder) return;
    m_touchBusy = false;
    // The box is about to leave the desk and will return to a fixed point. A desk still gliding
    // would have moved its place away by then.
    if (m_parallax) m_parallax->stopAllActions();
    top->setEnabled(false, true);
    Common::sound.play("P033:sfx_02");
    if (m_maskLayer) {
        m_maskLayer->setVisible(true);
        m_maskLayer->runAction(eng::FadeTo::create(0.5f, kMaskOpacity));
    }
    PemmyUtils::layerChange(holder, m_sceneJson, kOpeningZOrder);
    // Must follow the change of parent: the saved position is now in layout coordinates, which is
    // what the flight back in finishOpening() needs.
    if (XKBase* base = XKBase::convertToXKBase(holder)) base->saveCurrentPosition();

    eng::Node* layoutParent = m_sceneJson->getParent();
    // The layout's position is given in its parent's space, while the holder now moves in the
    // layout's own space, hence the detour through world space.
    const eng::Vec2 centre =
        layoutParent ? m_sceneJson->convertToNodeSpace(layoutParent->convertToWorldSpace(m_sceneJson->getPosition()))
                     : m_sceneJson->getPosition();
    auto* metal = holder->getChildByName("metalLayer");
    auto* medalTop = metal ? XKBase::convertToXKBase(metal->getChildByName("metalTop")) : nullptr;
    // Runs 0.9 s after the click, when the 0.4 s flight and the 0.5 s pause are over. The medal
    // rises another 1.3 s later, at 2.2 s.
    auto burst = [top, metal, medalTop] {
        top->playAnimation("aniAction1", false, 0);
        if (auto* bottom = dynamic_cast<XKSkeletonAnimation*>(top->getUserRef()))
            bottom->playAnimation("aniAction2", false, 0);
        Common::sound.play("Effect:smog", 0, 0.7f, false, nullptr, 1);
        if (metal && medalTop)
            metal->runAction(eng::Sequence::create(
                eng::Delay::create(1.3f),
                eng::Ease::create(eng::MoveTo::create(0.2f, medalTop->getSavedPosition() + eng::Vec2(0, 200)),
                                  eng::ease::Type::BackOut)));
    };
    holder->runAction(
        eng::Sequence::create(sineOut(eng::Spawn::create(eng::MoveTo::create(0.4f, centre - eng::Vec2(0, 200)),
                                                         eng::ScaleTo::create(0.4f, 1))),
                              eng::Delay::create(0.5f), eng::CallFunction::create(burst)));
    // Stored at the click and not after the animation, so leaving the screen halfway still counts
    // the box as opened. Tag 32 gives openedKey(2, 2).
    store()->setBool(openedKey(top->getTag() / 10 - 1, top->getTag() % 10), true);
}

// All times run from the end of aniAction1: the box halves and the mask fade from 1.0 to 1.5 s,
// then the medal flies home and shrinks until 2.0 s. The durations are tied together across four
// separate sequences, so changing one means checking the others.
void P033::finishOpening(XKSkeletonAnimation* top) {
    eng::Node* holder = top->getParent();
    if (!holder) return;
    auto* bottom = dynamic_cast<XKSkeletonAnimation*>(top->getUserRef());
    // Hiding the top half at the end also makes the medal touchable, because
    // onMetalSpriteTouchAble() refuses while that half is visible.
    for (eng::Node* box : {static_cast<eng::Node*>(top), static_cast<eng::Node*>(bottom)}) {
        if (box)
            box->runAction(
                eng::Sequence::create(eng::Delay::create(1.0f), eng::FadeOut::create(0.5f), eng::Hide::create()));
    }
    XKBase* holderBase = XKBase::convertToXKBase(holder);
    const int level = top->getTag() % 10;
    XKSprite* place = m_sceneJson->getSubSprite(placeName(top->getTag() / 10, level));
    XKLayerJson* layout = m_sceneJson;
    // After landing, the holder goes back under the place's parent at the order createBox() gave
    // it. Left on the layout, it would stand still while the desk is dragged.
    holder->runAction(eng::Sequence::create(
        eng::Delay::create(1.5f), eng::CallFunction::create([] { Common::sound.play("P033:sfx_04"); }),
        eng::JumpTo::create(0.5f, holderBase->getSavedPosition(), 150, 1),
        XKActionSetZOrder::create(holderBase->getSavedZOrder()),
        eng::CallWithNode::create([place, layout](eng::Node* h) {
            if (place && place->getParent())
                PemmyUtils::layerChange(h, place->getParent(), place->getLocalZOrder() + 1);
        })));
    if (eng::Node* metal = holder->getChildByName("metalLayer")) {
        XKBase* metalBase = XKBase::convertToXKBase(metal);
        // Ends with the same offset and scale that createBox() gives an opened box, so the place
        // looks alike on the next visit.
        metal->runAction(
            eng::Sequence::create(eng::Delay::create(1.5f),
                                  eng::Spawn::create(eng::MoveTo::create(0.5f, metalBase->getSavedPosition() -
                                                                                   eng::Vec2(0, medalOffset(level))),
                                                     eng::ScaleTo::create(0.5f, kOpenMedalScale))));
    }
    // The extra 0.51 s keep the mask in place until 2.01 s, just after the holder has landed.
    if (m_maskLayer)
        m_maskLayer->runAction(eng::Sequence::create(eng::Delay::create(1.0f), eng::FadeOut::create(0.5f),
                                                     eng::Delay::create(0.51f), eng::Hide::create()));
}

// ---- 6. locked places, medals and messages
// ------------------------------------------------------------------------------

bool P033::onLockedBoxTouchAble(eng::Node* node, XKTouchEvent*) {
    XKBase* place = XKBase::convertToXKBase(node);
    if (!place || m_touchBusy) return false;
    m_touchBusy = true;
    node->setScale(kPressScale * place->getSavedScale());
    return true;
}

// Once the finger has moved too far for a click, the place returns to its full size. The false
// answer keeps it from being dragged.
bool P033::onLockedBoxWillMoveTo(eng::Node* node, XKTouchEvent*) {
    XKBase* place = XKBase::convertToXKBase(node);
    if (place && !place->isClick()) node->setScale(place->getSavedScale());
    return false;
}

void P033::onLockedBoxTouchEnd(eng::Node* node, XKTouchEvent*) {
    if (XKBase* place = XKBase::convertToXKBase(node)) node->setScale(place->getSavedScale());
    m_touchBusy = false;
}

void P033::onLockedBoxClick(eng::Node* node, XKTouchEvent*) { showMessage("p033:achieve", node->getTag()); }

// Scales the whole holder, so that both medal pictures shrink together about the foot of the
// medal.
void P033::pressHolder(eng::Node* holder, bool pressed) {
    XKBase* base = XKBase::convertToXKBase(holder);
    if (base) holder->setScale((pressed ? kPressScale : 1.0f) * base->getSavedScale());
}

bool P033::onMetalSpriteTouchAble(eng::Node* node, XKTouchEvent* event) {
    auto* medal = dynamic_cast<XKSprite*>(node);
    eng::Node* holder = medal && medal->getParent() ? medal->getParent()->getParent() : nullptr;
    if (!holder || !PemmyUtils::isClickSpriteHaveColor(medal, event)) return false;
    // A closed box is opened through the box, not its medal.
    XKSkeletonAnimation* box = boxTopOf(holder);
    // After an opening the hidden box top is still a child of the holder, so its visibility is
    // tested and not just its presence.
    if ((box && box->isVisible()) || m_touchBusy) return false;
    m_touchBusy = true;
    pressHolder(holder, true);
    return true;
}

bool P033::onMetalSpriteWillMoveTo(eng::Node* node, XKTouchEvent*) {
    XKBase* medal = XKBase::convertToXKBase(node);
    if (medal && !medal->isClick() && node->getParent()) pressHolder(node->getParent()->getParent(), false);
    return false;
}

void P033::onMetalSpriteTouchEnd(eng::Node* node, XKTouchEvent*) {
    if (node->getParent()) pressHolder(node->getParent()->getParent(), false);
    m_touchBusy = false;
}

void P033::onMetalSpriteClick(eng::Node* node, XKTouchEvent*) { showMessage("p033:done", node->getTag()); }

void P033::showMessage(const char* prefix, int placeTag) {
    P042* popup = P042::create();
    if (!popup) return;
    popup->setPopupType(kPopupTypeOk);
    popup->setText(placeText(prefix, placeTag).c_str());
    // Shown at the order of an opening box, above the desk.
    popup->show(m_sceneJson, kOpeningZOrder);
}

// ---- 7. dragging the desk
// -------------------------------------------------------------------------------------------------

bool P033::onScreenTouchAble(eng::Node*, XKTouchEvent*) {
    // Stops the opening glide or an earlier settling move, which would otherwise pull against the
    // finger.
    if (m_parallax) m_parallax->stopAllActions();
    return true;
}

bool P033::onScreenWillMoveTo(eng::Node*, XKTouchEvent* event) {
    if (m_parallax) m_parallax->setPositionX(clampX(m_parallax->getPositionX() + event->stepX));
    // The layout itself must stay in place; the drag has already been passed to the desk.
    return false;
}

void P033::onScreenTouchEnd(eng::Node*, XKTouchEvent* event) {
    m_touchBusy = false;
    if (!m_parallax) return;
    float x = m_parallax->getPositionX();
    const float dx = event->worldMoveX;
    if (event->duration <= kFlickMaxMs && std::fabs(dx) > kFlickMinMove) {
        // Whole-number division, so the throw grows in steps: 80 ms gives 2, 150 ms gives 1, and
        // above 200 ms gives 0. A 60-point flick in 80 ms adds 120 points. A duration of 0 adds
        // nothing and avoids a division by zero.
        const int64_t factor = event->duration > 0 ? static_cast<int64_t>(kFlickBase) / event->duration : 0;
        x += static_cast<float>(factor) * dx;
    }
    // The throw can point past the desk's ends, so the target is limited before the move starts.
    if (x > maxParallaxX()) x = maxParallaxX();
    if (x < minParallaxX()) x = minParallaxX();
    m_parallax->runAction(sineOut(eng::MoveTo::create(kSettleSeconds, eng::Vec2(x, m_parallax->getPositionY()))));
}

// ---- 8. entry
// -----------------------------------------------------------------------------------------------------------------

void P033::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    GameManager* manager = GameManager::getInstance();
    if (manager->isLevelUp()) {
        Common::sound.play("Pemmy:achieve_new");
        // Cleared so that the level-up sound is played once and later visits get the ordinary
        // greeting.
        manager->setNeedLevelUp(false);
    } else {
        Common::sound.play("Pemmy:achieve_intro");
    }
    // Started after the transition, so the drop is not lost behind it. It does not depend on the
    // level-up state: without new boxes the list is empty and nothing falls.
    playNewBoxInAni();
}
