// Contents: 1. registration  2. set-up  3. board and torch  4. the light's touch  5. per frame
//           6. finds and the box  7. animals  8. arrow hint
#include "game/scenes/attic_snow_ski/P007.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/AtticRandom.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kRatFile = "game/skeleton/p007/rat/rat";
constexpr const char* kArrowFile = "game/p007_attic/01/arrow.png";
constexpr const char* kDustFile = "particles/atticdust.plist";
constexpr const char* kCorrectFile = "particles/correct2.plist";
constexpr const char* kTailFile = "particles/itemtail.plist";
constexpr const char* kVisitKey = "P007::visitNode";
constexpr const char* kTorchKey = "P007::updateTorchPos";
constexpr const char* kArrowKey = "P007::updateArrowTip";
constexpr const char* kFindKey = "P007::updateFindAction";
constexpr const char* kAnimalKey = "P007::updateAnimalFindAction";
constexpr float kTorchBelow = 300, kBoardAbove = 400;
constexpr float kLightAboveFinger = 50;
constexpr float kRatSpeed = 300;
constexpr float kArrowDelay = 8.0f, kTorchDelay = 3.0f, kBetweenItems = 2.0f, kToFireworks = 3.0f;
constexpr float kRayTurnSeconds = 10;
constexpr int kFlyZ = 999, kArrowZ = 999;
constexpr float kDegrees = 57.29578f;
// Stands for "no target" in targetWorld. It lies so far off the screen that the light never counts
// as near it.
const eng::Vec2 kNoTarget(-9999, -9999);

PLoader s_loader(kP007Attic, &P007::createSceneNode, &P007::asyncLoadSceneResource);

// Squared to save the root, so compare it only with squared radii such as kFindRadiusSq.
float distanceSq(const eng::Vec2& a, const eng::Vec2& b) { return (a - b).lengthSquared(); }

// A node's position is given in its parent's space, so the parent does the conversion and the node
// must have one.
eng::Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

// The flicker of the light and the glow as the torch comes on.
eng::FiniteTimeAction* flicker() {
    // Takes 0.7 s: dark for 0.2 s, then five fades of 0.1 s ending at full opacity. Show is needed
    // because visibility is separate from opacity, and the glow was hidden in initNpcAndTorch.
    return eng::Sequence::create(eng::FadeOut::create(0), eng::Delay::create(0.2f), eng::Show::create(),
                                 eng::FadeTo::create(0.1f, 200), eng::FadeTo::create(0.1f, 10),
                                 eng::FadeTo::create(0.1f, 225), eng::FadeTo::create(0.1f, 15),
                                 eng::FadeTo::create(0.1f, 255));
}

} // namespace

// ---- 1. registration --------------------------------------------------------------------------------

eng::Node* P007::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P007>(arg); }

void P007::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

std::string P007::itemFile(int id) {
    char file[64];
    // Ids are padded to two digits: 3 gives "item03.png".
    std::snprintf(file, sizeof file, "game/p007_attic/01/firework/item%02d.png", id);
    return file;
}

eng::Node* P007::layoutNode(const std::string& name) const {
    return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr;
}

// ---- 2. set-up -----------------------------------------------------------------------------------------

bool P007::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    initFireworks();
    initNpcAndTorch();
    // visitNode uses these three without testing them, so the scene is refused if one is missing.
    // The board, the torch and the animals may be absent.
    if (!light || !blackLayer || !darkness) return false;
    // At opacity 0 the light rubs nothing out of the darkness; the flicker in showTorch raises it.
    light->setOpacity(0);
    // Fills the darkness texture once, so the attic is dark from the start although the redraw per
    // frame begins only in showTorch.
    visitNode(0);
    return true;
}

void P007::initFireworks() {
    ids = {1, 2, 3, 4, 5, 6};
    std::mt19937 generator(attic::deviceSeed());
    std::shuffle(ids.begin(), ids.end(), generator);
    // Dropping the last id after the shuffle leaves out one item at random: {4, 1, 6, 3, 2, 5}
    // becomes a search for 4, 1, 6, 3 and 2.
    ids.pop_back();
    std::vector<int> places;
    for (int p = 1; p <= kPlaceCount; ++p)
        places.push_back(p);
    std::shuffle(places.begin(), places.end(), generator);
    // The ids asked for are those of the items placed, in the same order: an item without its
    // place or its picture is left out of both lists.
    std::vector<int> placed;
    // k indexes both shuffled lists, so kFindCount must not exceed the five ids left or
    // kPlaceCount.
    for (int k = 0; k < kFindCount; ++k) {
        const std::string placeName = "pos_" + std::to_string(places[k]);
        eng::Node* place = layoutNode(placeName);
        XKSprite* item = place && place->getParent() ? XKSprite::create(itemFile(ids[k]).c_str(), true) : nullptr;
        if (!item) {
            shellLog("P007::initFireworks", (place ? "no picture " + itemFile(ids[k]) : "no place " + placeName) +
                                                "; the search goes on without that item");
            continue;
        }
        item->setPosition(place->getPosition());
        item->setScaleX(place->getScaleX());
        item->setScaleY(place->getScaleY());
        item->setTag(ids[k]);
        // The item takes over the parent, depth, position and scale of its place, so the layout
        // decides what covers it.
        place->getParent()->addChild(item, place->getLocalZOrder());
        items.emplace_back(item);
        placed.push_back(ids[k]);
    }
    ids = std::move(placed);
    currentId = ids.empty() ? 0 : ids[0];
    currentTarget = items.empty() ? nullptr : items[0].get();
}

void P007::initNpcAndTorch() {
    const eng::Vec2 centre(m_winSize.width / 2, m_winSize.height / 2);
    torchLayer = layoutNode("torchLayer");
    torch = m_sceneJson->getSubSprite("torch");
    torchGlow = m_sceneJson->getSubSprite("torchlight");
    if (torchGlow) torchGlow->setVisible(false);
    if (torchLayer) torchLayer->setPositionY(torchLayer->getPositionY() - kTorchBelow);

    light = m_sceneJson->getSubSprite("mask");
    blackLayer = layoutNode("blackLayer");
    if (!light || !blackLayer) return;
    light->setVisible(false);
    blackLayer->setVisible(true);
    // With these factors the light adds no colour and multiplies what is already drawn by 1 -
    // alpha: alpha 1 clears the darkness fully, alpha 0.25 leaves three quarters of it.
    light->setBlendFunc(eng::BlendFunc{eng::blend::kZero, eng::blend::kOneMinusSrcAlpha});
    // The light and the black layer are drawn into the same texture, so they share a parent and
    // with it one coordinate space.
    PemmyUtils::layerChange(light.get(), blackLayer->getParent(), 0);
    light->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onMaskTouchAble(n, e); });
    light->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onMaskWillMoveTo(n, e); });
    light->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onMaskTouchEnd(n, e); });
    light->noClickMoveEffect();
    // visitNode leaves the light hidden after each redraw, so it has to take touches while
    // invisible.
    light->setInvisibleTouchAble(true);
    light->setPosition(centre);

    const eng::Size size = blackLayer->getContentSize();
    darkness = eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (darkness) {
        darkness->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        darkness->setPosition(centre);
        // The texture takes the black layer's depth and is what the player sees in its stead; the
        // layer itself is shown only while it is drawn into the texture.
        blackLayer->getParent()->addChild(darkness.get(), blackLayer->getLocalZOrder());
    }

    board = m_sceneJson->getSubSprite("board");
    if (board) board->setVisible(false);
    boardItem = m_sceneJson->getSubSprite("item");

    if (auto* dust = PemmyUtils::playParticleInNode(blackLayer->getParent(), kDustFile, centre)) {
        // One step below the darkness, so the dust shows only where the light has opened it.
        dust->setLocalZOrder(blackLayer->getLocalZOrder() - 1);
        // A spread of half the window to either side of its centre covers all of it: for a width
        // of 1000, 500 plus or minus 500 runs from 0 to 1000.
        dust->setPosVar(centre);
    }
    cat = m_sceneJson->getSubSkeleton("cat");
    spider = m_sceneJson->getSubSkeleton("spider");
    toby = m_sceneJson->getSubSkeleton("toby");
    initAnimal(cat.get(), kCat);
    initAnimal(spider.get(), kSpider);
    createRat(XKUtils::randomInt(2) + 1);
    initAnimal(toby.get(), kToby);
    tick = m_sceneJson->getSubSprite("correct");
}

void P007::initAnimal(XKSkeletonAnimation* animal, int tag) {
    if (!animal) return;
    animal->setTag(tag);
    // Only an animal tagged kReady can be picked by the light in onMaskWillMoveTo; kBusy shuts it
    // out while it reacts.
    animal->setUserTag(kReady);
    animal->playAnimation("aniIdle", true);
    // A looping animation can report its completion again and again, so onAnimalComplete goes by
    // the animation's name and ignores "aniIdle".
    animal->completeListener = [this, animal](int, int) { onAnimalComplete(animal); };
    animals.emplace_back(animal);
}

void P007::createRat(int n) {
    eng::Node* start = layoutNode("rat_start" + std::to_string(n));
    eng::Node* stand = layoutNode("rat_stand" + std::to_string(n));
    XKSkeletonAnimation* rat = start && stand ? XKSkeletonAnimation::createWithFile(kRatFile, 1) : nullptr;
    if (!rat) return;
    rat->setPosition(start->getPosition());
    start->getParent()->addChild(rat, start->getLocalZOrder());
    rat->playAnimation("aniIdle", true);
    animals.emplace_back(rat);
    rat->setTag(kRat);
    // Busy until it has reached its standing place, so the light can't startle it on the way in.
    rat->setUserTag(kBusy);
    // Names the way out. onRatScared finds the exit by it and also tells from it which side the
    // next rat comes from.
    rat->setUserString("rat_end" + std::to_string(n));
    rat->setVisible(false);
    const float d = start->getPosition().distance(stand->getPosition());
    rat->playAnimation("aniRun", true);
    // The rat is made transparent before it is shown, so it doesn't flash up at full opacity. The
    // run lasts distance / kRatSpeed, so 600 units take 2 s.
    rat->runAction(eng::Sequence::create(eng::FadeOut::create(0), eng::Show::create(), eng::FadeIn::create(0.5f),
                                         eng::MoveTo::create(d / kRatSpeed, stand->getPosition()),
                                         eng::CallFunction::create([rat] {
                                             rat->setUserTag(kReady);
                                             rat->playAnimation("aniIdle", true);
                                         })));
    if (n == 1) rat->setScaleX(-rat->getScaleX());
    rat->completeListener = [this, rat](int, int) { onAnimalComplete(rat); };
}

void P007::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    showBoard();
    Common::sound.play("P007:pemmy_intro01");
}

// ---- 3. board and torch -------------------------------------------------------------------------

void P007::showBoard() {
    if (!board) return;
    // Starts above its saved place, to which the move below brings it down.
    board->setPosition(board->getSavedPosition() + eng::Vec2(0, kBoardAbove));
    board->setVisible(true);
    if (boardItem) boardItem->loadSpriteTexture(itemFile(currentId).c_str(), false, true);
    InteractiveAnimation::moveWithEndFunc(board.get(), ZPAniTypeMove(3), board->getSavedPosition(), [this] {
        playFindItemScroll();
        // The roll of pictures takes 2.7 s, so the torch comes on just after the wanted item has
        // settled on the board.
        board->runActionDelay(kTorchDelay, [this] { showTorch(); });
    });
}

void P007::playFindItemScroll() {
    if (!boardItem) return;
    auto showRandom = [this] {
        boardItem->loadSpriteTexture(itemFile(XKUtils::randomInt(kItemCount) + 1).c_str(), false, true);
        Common::sound.play("P007:sfx_04");
    };
    auto roll = [&](float wait) {
        return eng::Sequence::create(eng::CallFunction::create(showRandom), eng::Delay::create(wait));
    };
    // 18 pictures at 0.1 s, 4 at 0.2 s and a last wait of 0.1 s make 2.7 s. While this action
    // runs, onMaskWillMoveTo refuses finds, so the item can't be found before the board names it.
    boardItem->runAction(eng::Sequence::create(
        eng::Repeat::create(roll(0.1f), 18), eng::Repeat::create(roll(0.2f), 4), eng::Delay::create(0.1f),
        eng::CallFunction::create([this] {
            boardItem->loadSpriteTexture(itemFile(currentId).c_str(), false, true);
            Common::sound.play("P007:sfx_04");
            // A light already resting on the new target sends no move event, so the find has to be
            // started from here.
            if (currentTarget && !lightOnTarget && distanceSq(worldOf(light.get()), targetWorld()) < kFindRadiusSq)
                startFind();
        })));
}

void P007::showTorch() {
    if (!torchLayer) return;
    XKBase* base = XKBase::convertToXKBase(torchLayer.get());
    const eng::Vec2 home = base ? base->getSavedPosition() : torchLayer->getPosition();
    InteractiveAnimation::moveWithEndFunc(torchLayer.get(), ZPAniTypeMove(3), home, [this] {
        // Interval 0 means every frame: from here on the hole in the darkness follows the light.
        schedule([this](float dt) { visitNode(dt); }, 0, kVisitKey);
        updateTorchPos(0);
        light->runAction(flicker());
        // The glow gets a flicker of its own, since one action object can't run on two nodes. The
        // tip waits for its end, as it animates the same light that is still flickering.
        if (torchGlow)
            torchGlow->runAction(
                eng::Sequence::create(flicker(), eng::CallFunction::create([this] { playTorchTip(); })));
    });
}

void P007::playTorchTip() {
    InteractiveAnimation::tip(light.get(), ZPAniTypeTip(0), 4.0f, 0, true, 5.0f, 1.0f, {}, {});
}

void P007::stopTorchTip() { InteractiveAnimation::stopTip(light.get()); }

// ---- 4. the light's touch -------------------------------------------------------------------------

bool P007::onMaskTouchAble(eng::Node*, XKTouchEvent* event) {
    const eng::Vec2 finger = light->getParent()->convertToNodeSpace(event->touch->getLocation());
    // The light is kept a little above the finger, which would otherwise cover what it shows.
    InteractiveAnimation::moveWithEndFunc(light.get(), ZPAniTypeMove(2), finger + eng::Vec2(0, kLightAboveFinger),
                                          [this] { updateTorchPos(0); });
    stopTorchTip();
    schedule([this](float dt) { updateTorchPos(dt); }, 0, kTorchKey);
    showArrowTipDelay(kArrowDelay);
    return true;
}

bool P007::onMaskWillMoveTo(eng::Node*, XKTouchEvent* event) {
    // Ends a drag still going on when afterFind has disabled the light after the last item.
    if (!light->isEnabled()) {
        light->endThisTouch(event->touch);
        return false;
    }
    const eng::Vec2 p = worldOf(light.get());
    // Without a target this is the distance to kNoTarget, so the first branch is taken and
    // startFind never meets a null target.
    const float toTarget = distanceSq(p, targetWorld());
    if (toTarget >= kFindRadiusSq || (boardItem && boardItem->getNumberOfRunningActions() > 0))
        clearFind();
    else if (!lightOnTarget)
        startFind();

    currentAnimal = nullptr;
    for (const auto& animal : animals) {
        // The first ready animal in list order wins when several are within reach.
        if (animal->getUserTag() == kReady && distanceSq(worldOf(animal.get()), p) < kFindRadiusSq) {
            currentAnimal = animal;
            break;
        }
    }
    if (currentAnimal) {
        // Set anew by each move near an animal, so the light has to rest there for longer than
        // kAnimalMs before the animal reacts.
        animalReachedMs = XKUtils::millisecond();
        schedule([this](float dt) { updateAnimalFindAction(dt); }, 0, kAnimalKey);
    } else {
        unschedule(kAnimalKey);
    }

    if (toTarget < kArrowRadiusSq)
        hideArrowTip();
    else if (!arrow || arrow->getNumberOfRunningActions() == 0)
        showArrowTipDelay(kArrowDelay);
    return true;
}

void P007::onMaskTouchEnd(eng::Node*, XKTouchEvent*) {
    // The find and animal timers are left running: a light let go on its target still finds it.
    unschedule(kTorchKey);
    hideArrowTip();
    playTorchTip();
}

// ---- 5. per frame ----------------------------------------------------------------------------------

void P007::visitNode(float) {
    blackLayer->setVisible(true);
    light->setVisible(true);
    // Cleared to transparent first, or the holes of earlier frames would stay in the picture.
    darkness->beginWithClear(0, 0, 0, 0);
    darkness->visitNode(blackLayer.get());
    // The light must come after the black layer, because it can only rub out what has already been
    // drawn.
    darkness->visitNode(light.get());
    darkness->end();
    // Carries out the drawing at once, before both nodes are hidden again. Hidden, they are left
    // out of the normal pass, and only the finished texture appears on the screen.
    eng::Renderer::instance().render();
    blackLayer->setVisible(false);
    light->setVisible(false);
}

void P007::updateTorchPos(float) {
    if (!torchLayer) return;
    const float theta = XKUtils::twoPointRadianNormal(worldOf(light.get()), worldOf(torchLayer.get()));
    // Theta is the direction from the torch to the light, counter-clockwise from the right, while
    // rotation runs clockwise. A light straight above (90 degrees) gives 0, one at 45 degrees up
    // to the right gives 45.
    torchLayer->setRotation(90 - theta * kDegrees);
}

// ---- 6. finds and the box ----------------------------------------------------------------------------

eng::Vec2 P007::targetWorld() const { return currentTarget ? worldOf(currentTarget.get()) : kNoTarget; }

void P007::startFind() {
    // Needs a current target. The time noted next is what updateFindAction measures from.
    lightOnTarget = true;
    targetReachedMs = XKUtils::millisecond();
    currentTarget->loadSpriteTextureAddSuffix("_", "light", false);
    schedule([this](float dt) { updateFindAction(dt); }, 0, kFindKey);
}

void P007::clearFind() {
    lightOnTarget = false;
    if (currentTarget) currentTarget->loadSpriteTextureRemoveSuffix("_", false);
    unschedule(kFindKey);
}

void P007::updateFindAction(float) {
    if (XKUtils::millisecond() - targetReachedMs <= kFindMs || !currentTarget) return;
    // Stopped first, so one find is counted once.
    unschedule(kFindKey);
    Common::sound.play("P007:sfx_03");
    XKSprite* target = currentTarget.get();
    target->loadSpriteTextureRemoveSuffix("_", false);
    const eng::Vec2 centre(target->getContentSize().width / 2, target->getContentSize().height / 2);
    XKUtils::playParticle(kCorrectFile, target, kFlyZ, true, true, centre);
    // As a child of the layout the item can fly above everything else, and it stays alive when
    // afterFind drops it from the list.
    PemmyUtils::layerChange(target, m_sceneJson, kFlyZ);
    XKUtils::playParticle(kTailFile, target, kFlyZ, true, true, centre);
    // Worked out in the layout's space, since that is the item's parent from here on.
    const eng::Vec2 onBoard =
        boardItem ? m_sceneJson->convertToNodeSpace(worldOf(boardItem.get())) : target->getPosition();
    // Grows for 0.3 s, waits 0.3 s and flies for 0.5 s, so it arrives after 1.1 s, ahead of the
    // next item, which afterFind brings on after kBetweenItems (2 s).
    target->runAction(eng::Sequence::create(
        eng::Ease::create(eng::ScaleTo::create(0.3f, 1.5f), eng::ease::Type::QuarticOut), eng::Delay::create(0.3f),
        eng::Spawn::create(eng::Ease::create(eng::MoveTo::create(0.5f, onBoard), eng::ease::Type::SineInOut),
                           eng::Ease::create(eng::ScaleTo::create(0.5f, 0.6f), eng::ease::Type::BackIn)),
        eng::CallFunction::create([this] { onItemArrived(); }), eng::RemoveSelf::create()));
    afterFind();
}

void P007::afterFind() {
    hideArrowTip();
    // Both lists lose their front together, which keeps each id beside its item.
    if (!ids.empty()) ids.erase(ids.begin());
    if (!items.empty()) items.erase(items.begin());
    // With no target until the delayed step below, moves of the light in the meantime can't start
    // another find.
    currentTarget = nullptr;
    lightOnTarget = false;
    if (ids.empty()) {
        // No item is left, so the light is taken out of the child's hands at once, while the box
        // waits until the last item has landed.
        light->setEnabled(false, true);
        light->cancelThisTouch(nullptr);
        unschedule(kTorchKey);
        m_sceneJson->runActionDelay(kBetweenItems, [this] {
            if (torchGlow) torchGlow->runActionFadeOut(0.2f, 0, false);
            light->runActionFadeOut(0.2f, 0, false);
            showBox();
            if (board) InteractiveAnimation::hide(board.get(), ZPAniTypeHide(1), 0, 1.0f, kNoTarget, true, {}, {});
        });
        return;
    }
    m_sceneJson->runActionDelay(kBetweenItems, [this] {
        if (tick) tick->setVisible(false);
        currentId = ids.front();
        currentTarget = items.front();
        playFindItemScroll();
    });
}

void P007::onItemArrived() {
    Common::sound.play("P007:sfx_07");
    if (boardItem) {
        const eng::Vec2 centre(boardItem->getContentSize().width / 2, boardItem->getContentSize().height / 2);
        XKUtils::playParticle(kCorrectFile, boardItem.get(), kFlyZ, true, true, centre);
    }
    if (tick) InteractiveAnimation::show(tick.get(), ZPAniTypeShow(0), 0, 1.0f, 0.3f, {}, {});
    // The voice comes with every second item: with five finds, at the second and the fourth.
    if (++findCounter == 2) {
        findCounter = 0;
        Common::sound.play("Pemmy:tone");
    }
}

void P007::showBox() {
    if (eng::Node* box = layoutNode("boxLayer"))
        InteractiveAnimation::show(box, ZPAniTypeShow(0), 0, 1.0f, 0.3f, {}, {});
    if (eng::Node* ray = layoutNode("light"))
        ray->runAction(eng::RepeatForever::create(eng::RotateBy::create(kRayTurnSeconds, 360)));
    Common::sound.play("Effect:correct01");
    // The box appears 2 s after the last find, so the scene changes about 5 s after it.
    runActionDelay(kToFireworks, [] { Loading::gotoScene(kP007Firework, nullptr); });
}

// ---- 7. animals ------------------------------------------------------------------------------------

void P007::updateAnimalFindAction(float) {
    if (XKUtils::millisecond() - animalReachedMs <= kAnimalMs) return;
    unschedule(kAnimalKey);
    // A reference of its own keeps the animal alive while the rat's case removes it from the list
    // and clears currentAnimal.
    eng::RefPtr<XKSkeletonAnimation> animal = currentAnimal;
    if (!animal) return;
    switch (animal->getTag()) {
    case kCat:
        Common::sound.play("P007:sfx_02");
        animal->playAnimation("aniScare", false);
        // Queued behind the scare; the end of "aniSleep" is what makes the cat ready again in
        // onAnimalComplete.
        animal->addAnimation("aniSleep", false);
        animal->setUserTag(kBusy);
        break;
    case kSpider:
        animal->playAnimation("aniScare", false);
        animal->addAnimation("aniRun", false);
        animal->setUserTag(kBusy);
        break;
    case kRat:
        Common::sound.play("P007:sfx_01");
        animal->playAnimation("aniScare", false);
        // The rat doesn't come back: it leaves the list here, and createRat adds a new one after
        // it has run off.
        animals.erase(
            std::remove_if(animals.begin(), animals.end(),
                           [&](const eng::RefPtr<XKSkeletonAnimation>& a) { return a.get() == animal.get(); }),
            animals.end());
        currentAnimal = nullptr;
        break;
    case kToby:
        Common::sound.play("P007:sfx_10");
        animal->playAnimation("aniTeahappy", false);
        animal->addAnimation("aniIdle", true);
        animal->setUserTag(kBusy);
        break;
    default:
        break;
    }
}

void P007::onAnimalComplete(XKSkeletonAnimation* animal) {
    const std::string name = animal->getAnimationName(0);
    const int tag = animal->getTag();
    if (tag == kCat && name == "aniSleep") {
        animal->playAnimation("aniIdle", true);
        animal->setUserTag(kReady);
    } else if (tag == kSpider && name == "aniRun") {
        // The spider stays away for 1 s after running off, then comes back in, and is ready only
        // when "aniInto" has ended.
        animal->runActionDelay(1.0f, [animal] {
            animal->playAnimation("aniInto", false);
            animal->addAnimation("aniIdle", true);
        });
    } else if (tag == kSpider && name == "aniInto") {
        animal->setUserTag(kReady);
    } else if (tag == kToby && name == "aniTeahappy") {
        animal->setUserTag(kReady);
    } else if (tag == kRat && name == "aniScare") {
        onRatScared(animal);
    }
}

void P007::onRatScared(XKSkeletonAnimation* rat) {
    rat->completeListener = nullptr;
    eng::Node* exit = layoutNode(rat->getUserString());
    // The rats change sides: one leaving by "rat_end1" is followed by rat 2, any other by rat 1.
    const int next = rat->getUserString() == "rat_end1" ? 2 : 1;
    const eng::Vec2 to = exit ? exit->getPosition() : rat->getPosition();
    rat->playAnimation("aniRun", true);
    // Removed without clean-up, because clean-up would stop this very sequence and the call that
    // makes the next rat would not run. Without an exit the distance is 0 and the rat fades where
    // it stands.
    rat->runAction(eng::Sequence::create(eng::MoveTo::create(rat->getPosition().distance(to) / kRatSpeed, to),
                                         eng::FadeOut::create(0.5f), eng::RemoveSelf::create(false),
                                         eng::CallFunction::create([this, next] { createRat(next); })));
}

// ---- 8. arrow hint -----------------------------------------------------------------------------------

void P007::showArrowTipDelay(float delay) {
    // Made at the first request and kept. Without its picture there is no hint, which is why
    // hideArrowTip tests for null.
    if (!arrow) {
        arrow = XKSprite::create(kArrowFile, true);
        if (!arrow) return;
        arrow->setAnchorPoint(eng::Vec2(1, 0.5f));
        arrow->setPosition(eng::Vec2(m_winSize.width / 2, m_winSize.height / 2));
        arrow->setVisible(false);
        m_sceneJson->addChild(arrow.get(), kArrowZ);
    }
    arrow->runAction(
        eng::Sequence::create(eng::Delay::create(delay), eng::CallFunction::create([this] { showArrowTip(); })));
}

void P007::showArrowTip() {
    // Delays can end while the arrow is already up; they change nothing then.
    if (arrow->isVisible()) return;
    // Placed before it is shown, so it doesn't appear for a frame at its old position.
    updateArrowTip(0);
    arrow->setVisible(true);
    schedule([this](float dt) { updateArrowTip(dt); }, 0, kArrowKey);
}

void P007::updateArrowTip(float) {
    // Between two items there is no target, and the arrow stays as it was.
    if (!currentTarget) return;
    const float theta = XKUtils::twoPointRadianNormal(targetWorld(), worldOf(light.get()));
    // A target straight to the right has theta 0 and turns the arrow by 180. Its anchor, the
    // middle of the picture's right edge, then lies on the light's rim and the arrow reaches
    // outwards.
    arrow->setRotation(180 - theta * kDegrees);
    const eng::Vec2 at = m_sceneJson->convertToNodeSpace(worldOf(light.get()));
    const float rim = light->getContentSize().width / 2;
    arrow->setPosition(at + eng::Vec2(rim * std::cos(theta), rim * std::sin(theta)));
}

void P007::hideArrowTip() {
    if (!arrow) return;
    // Also cancels a hint that is still waiting for its delay.
    arrow->stopAllActions();
    arrow->setVisible(false);
    unschedule(kArrowKey);
}
