// Contents: 1. registration  2. building  3. entry per visit  4. the walking heroine
//           5. leaving for the sub-games  6. the reveal and the end  7. stars, candles, cat, camera
#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/RoomText.h"

#include "engine/actions/Actions.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Ties the scene number to its factory and its preload function while static objects are set up,
// before any scene is requested.
PLoader s_loader(kP004Pemmyroom, &P004::createSceneNode, &P004::asyncLoadSceneResource);

// Indexed by the kPos values through placeNode, so the order here must follow kPosOutDoor to
// kPosInSock.
const char* const kPlaceNodes[] = {"pemmyOutDoor", "pemmyInCabin", "pemmyInSock"};
// Head, cloth, item, hat: the order the room remembers the outfit in.
const char* const kOutfitKeys[] = {"pemmy_select_head", "pemmy_select_cloth", "pemmy_select_item", "pemmy_select_hat"};
const char* const kCandles[] = {"candle01", "candle02", "candle03"};
// Uneven starts keep the three flames from moving in step.
const float kCandleDelays[] = {0.1f, 0.3f, 0.6f};
constexpr int kStarCount = 6;
constexpr int kOutfitPieces = 9;
constexpr int kCatHappyPercent = 30;
constexpr float kDressedScale = 0.5f;
constexpr float kIconDrop = 300.0f;
const eng::Vec2 kRevealOffset(0, 50);

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

} // namespace

// ---- 1. registration ------------------------------------------------------------------------------

eng::Node* P004::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P004>(arg); }

void P004::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

P004::~P004() = default;

// Two misses still earn 3 hearts, three to six earn 2, and seven or more earn 1, so a finished
// game never gives zero.
int P004::heartsForMisses(int missed) {
    if (missed <= 2) return 3;
    if (missed <= 6) return 2;
    return 1;
}

// Accepts 0 up to and including kChoiceCount. A negative or too large stored value falls back to
// picture 0 instead of naming a sprite outside the range.
int P004::pictureIndex(int stored) { return stored >= 0 && stored <= kChoiceCount ? stored : 0; }

// ---- 2. building ----------------------------------------------------------------------------------

bool P004::init() {
    if (!PBase::init()) return false;
    // The scene argument is a small number carried in a pointer and must not be dereferenced. A
    // value other than the two return codes counts as a fresh visit.
    const auto arg = reinterpret_cast<intptr_t>(m_sceneArg);
    m_visit = arg == kVisitFromSock || arg == kVisitFromCloth ? static_cast<int>(arg) : kVisitFresh;
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    m_bgLayer = m_sceneJson->getSubLayer("bgLayer");
    const char* furniture[] = {"bed", "desk", "window", "cabin"};
    for (int i = 0; i < 4; ++i)
        m_furniture[i] = m_sceneJson->getSubSprite(furniture[i]);
    initBackground();
    m_icon = m_sceneJson->getSubLayer("icon");
    m_icon->setVisible(false);
    // Moved out of the layout into the bottom UI layer, so hiding the top layer does not hide it;
    // onSnapshotBefore has to do that separately.
    PemmyUtils::layerChange(m_icon.get(), m_bottomUILayer, 0);
    // The popup's content belongs to the decorating visit alone; left shown on the later visits it
    // would be a dead panel over the corners where she sits and where she is revealed.
    m_sceneJson->getSubLayer("iconshow")->setVisible(false);
    if (m_visit == kVisitFromSock) {
        initPemmy();
        // A negative scale makes her face right, the same convention that pemmyWalk uses.
        m_walker->setScaleX(-std::fabs(m_walker->getScaleX()));
        // Equal start and end only place her and make her visible; no walk starts and onWalkEnd is
        // not called.
        pemmyWalk(kPosInSock, kPosInSock);
        m_walker->playAnimation("aniSit0", false, 0);
    } else if (m_visit == kVisitFromCloth) {
        initDressed();
    } else {
        // The board, the next button and the camera exist on the fresh visit only, and later code
        // for them counts on that.
        initIconBoard();
        initNextButton();
        initCamera();
        initPemmy();
    }
    Common::sound.play("P004:sfx_10");
    return true;
}

// Puts her back in default clothes until the reveal. The stored outfit is first copied to
// m_outfit, from which writeOutfitBack restores it before loadClothes runs.
void P004::initDressed() {
    m_dressed = Pemmy::create(kP004Pemmyroom);
    for (int i = 0; i < 4; ++i) {
        const int stored = store()->getInt(kOutfitKeys[i], 0);
        m_outfit[i] = stored >= 0 && stored <= kOutfitPieces ? stored : 0; // out of range: nothing worn
    }
    // Tested after the copy, so that m_outfit is filled even without a figure and writeOutfitBack
    // does not store unset values.
    if (!m_dressed) return;
    m_dressed->loadDefaultClothes();
    eng::Node* spot = m_sceneJson->getSubNode("pemmyInCabin2");
    m_dressed->setPosition(spot->getPosition());
    m_dressed->setScale(kDressedScale);
    spot->getParent()->addChild(m_dressed.get(), spot->getLocalZOrder());
    if (XKSkeletonAnimation* skeleton = m_dressed->getSkeleton())
        skeleton->completeListener = [this](int, int) { onDressedComplete(); };
}

// ---- 3. entry per visit ---------------------------------------------------------------------------

void P004::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (m_visit == kVisitFresh) {
        showIconBoard();
        Common::sound.play("P004:pemmy_intro01");
        return;
    }
    m_icon->setVisible(false);
    if (m_visit == kVisitFromCloth) {
        // The pause lets her be seen in the default clothes first. If the scene is left during it,
        // onExit writes the outfit back instead.
        runActionDelay(kRevealDelay, [this] { revealOutfit(); });
        return;
    }
    // A stored 3 selects the node "desk03s", and the particles play on the picture chosen earlier.
    const int desk = pictureIndex(store()->getInt("P004Desk", 0));
    PemmyUtils::playParticle(m_sceneJson->getSubNode(pemmyroom::numbered("desk%02ds", desk)),
                             "particles/correct02.plist", eng::Vec2());
    m_walker->playAnimation("aniSitidle", true, 0);
    // On the scene, not the process-wide timer: a child who leaves within the second takes it along.
    runActionDelay(kStandUpDelay, [this] { m_walker->playAnimation("aniSit2", false, 0); });
}

void P004::onExit() {
    // Leaving before the reveal (back button or key) would leave the wardrobe's outfit undone.
    if (m_visit == kVisitFromCloth && !m_revealDone) writeOutfitBack();
    PBase::onExit();
}

// ---- 4. the walking heroine -----------------------------------------------------------------------

void P004::initPemmy() {
    m_walker = XKSkeletonAnimation::createWithFile(kWalkerSkeleton, 1);
    if (!m_walker) return;
    // Only track 0 drives her story, since onWalkerComplete asks for the name on that track.
    m_walker->completeListener = [this](int track, int) {
        if (track == 0) onWalkerComplete();
    };
    eng::Node* door = placeNode(kPosOutDoor);
    m_walker->setPosition(door->getPosition());
    door->getParent()->addChild(m_walker.get(), door->getLocalZOrder());
    // Hidden until pemmyWalk places her, so she is not seen standing at the door beforehand.
    m_walker->setVisible(false);
}

eng::Node* P004::placeNode(int pos) const {
    if (pos < kPosOutDoor || pos > kPosInSock) return nullptr;
    return m_sceneJson->getSubNode(kPlaceNodes[pos]);
}

// Places her at the start and sends her along waypoints to the end, where onWalkEnd takes over. If
// she or either place is missing it returns quietly, and nothing that depends on the walk follows.
void P004::pemmyWalk(int from, int to) {
    eng::Node* start = placeNode(from);
    eng::Node* end = placeNode(to);
    if (!m_walker || !start || !end) return;
    m_walker->setPosition(start->getPosition());
    m_walker->setLocalZOrder(start->getLocalZOrder());
    m_walker->setVisible(true);
    if (from == to) return;
    // The absolute value drops the direction left by an earlier walk. Going from x 500 to x 200
    // gives a positive scale, which faces left.
    const float sx = std::fabs(m_walker->getScaleX());
    m_walker->setScaleX(start->getPositionX() > end->getPositionX() ? sx : -sx);
    // The list begins with the start so that the first leg can be measured like the others.
    std::vector<eng::Vec2> points{start->getPosition()};
    if (to == kPosInSock) {
        for (const char* name : {"pemmyWalkPoint1", "pemmyWalkPoint2", "pemmyWalkPoint3"})
            points.push_back(m_sceneJson->getSubNode(name)->getPosition());
    } else if (to == kPosInCabin) {
        for (const char* name : {"pemmyWalkPoint3", "pemmyWalkPoint4"})
            points.push_back(m_sceneJson->getSubNode(name)->getPosition());
    }
    if (to == kPosOutDoor) {
        onWalkEnd(to);
        return;
    }
    points.push_back(end->getPosition());
    std::vector<eng::FiniteTimeAction*> legs;
    // Time is distance divided by speed, so a leg twice as long takes twice the time and her pace
    // stays even across the waypoints.
    for (size_t i = 1; i < points.size(); ++i)
        legs.push_back(eng::MoveTo::create(points[i].distance(points[i - 1]) / kWalkSpeed, points[i]));
    legs.push_back(eng::CallFunction::create([this, to] { onWalkEnd(to); }));
    m_walker->runAction(eng::Sequence::create(legs));
    m_walker->playAnimation("aniWalk", true, 0);
    // The footsteps are stopped by onWalkEnd when the last leg is done.
    Common::sound.play("Common:footsteps");
}

// At the sock she sits down first, and the move to the next game waits for that animation to
// finish; at the cabin the voice line starts at once and the scene is left after it.
void P004::onWalkEnd(int to) {
    Common::sound.stop("Common:footsteps");
    if (to == kPosInSock) {
        Common::sound.play("P004:sfx_07");
        m_walker->playAnimation("aniSit1", false, 0);
    } else if (to == kPosInCabin) {
        m_walker->playAnimation("aniIdle", true, 0);
        Common::sound.play("P004:pemmy_intro03");
        leaveAfterVoice(kClothVoiceSeconds, kP004Cloth);
    }
}

// Continues the story according to which animation has just ended. Looping ones such as "aniWalk"
// and "aniSitidle" also report completion and are ignored here.
void P004::onWalkerComplete() {
    const std::string name = m_walker->getAnimationName(0);
    if (name == "aniSit1") {
        // The idle that follows the sit-down starts here rather than queued, so the name asked
        // above is still the sit-down's.
        m_walker->playAnimation("aniSitidle", true, 0);
        Common::sound.play("P004:pemmy_intro02");
        leaveAfterVoice(kSockVoiceSeconds, kP004Sock);
    } else if (name == "aniSit2") {
        pemmyWalk(kPosInSock, kPosInCabin);
    }
}

// ---- 5. leaving for the sub-games -----------------------------------------------------------------

void P004::leaveAfterVoice(float voiceSeconds, GameNumber next) {
    // The second wait starts only after the first, so the change comes after kLeaveGap plus the
    // length of the voice. Both run on the scene and do not outlive it.
    runActionDelay(kLeaveGap, [this, voiceSeconds, next] {
        runActionDelay(voiceSeconds, [next] {
            Common::sound.stopAll();
            Loading::gotoScene(next, nullptr);
        });
    });
}

void P004::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    if (m_visit != kVisitFresh || !XKUtils::canClick("next", 500)) return;
    Common::sound.play("Common:button");
    // Input is switched off for the whole scene, so the room cannot be changed while she walks and
    // a second press cannot start another walk.
    setEnabled(false, true);
    pemmyWalk(kPosOutDoor, kPosInSock);
    hideNextButton();
    const eng::Vec2 at = m_icon->getPosition();
    InteractiveAnimation::move(m_icon.get(), ZPAniTypeMoveSlowGlide, eng::Vec2(at.x, at.y - kIconDrop), 0, 0,
                               eng::Vec2(), 1.0f);
}

// ---- 6. the reveal and the end --------------------------------------------------------------------

void P004::writeOutfitBack() {
    // Relies on initDressed having filled m_outfit, which happens only on the visit from the
    // wardrobe; both callers belong to that visit.
    for (int i = 0; i < 4; ++i)
        store()->setInt(kOutfitKeys[i], m_outfit[i]);
    store()->flush();
}

void P004::revealOutfit() {
    // Set first, because it tells onExit that the outfit is already stored and allows
    // onDressedComplete to react.
    m_revealDone = true;
    // Has to come before loadClothes, so that the figure is dressed from the restored choice and
    // not from the defaults.
    writeOutfitBack();
    if (!m_dressed) return;
    m_dressed->stopAllActions();
    m_dressed->unscheduleAllCallbacks();
    PemmyUtils::playParticle(m_dressed.get(), "particles/vary02.plist", kRevealOffset);
    PemmyUtils::playParticle(m_dressed.get(), "particles/vary03.plist", kRevealOffset);
    m_dressed->loadClothes();
    Common::sound.play("Pemmy:happy");
    if (XKSkeletonAnimation* skeleton = m_dressed->getSkeleton()) {
        // The happy animation plays once and its end leads to the finish through
        // onDressedComplete; the looping idle keeps her moving during the delay that follows.
        skeleton->addAnimation("aniHappy01", false, 0, 0);
        skeleton->addAnimation("aniIdle01", true, 0, 0);
    }
}

void P004::onDressedComplete() {
    XKSkeletonAnimation* skeleton = m_dressed->getSkeleton();
    // Completions before the reveal, and those of the idle loop after it, must not end the game.
    if (!m_revealDone || skeleton->getAnimationName(0) != "aniHappy01") return;
    // With no stored count the misses are taken as 0, which gives 3 hearts.
    const int hearts = heartsForMisses(store()->getInt("P002MissedCount", 0));
    runActionDelay(kFinishDelay, [this, hearts] {
        // The figure, the sounds and the cat are brought to rest before finishGame, so none of
        // them runs on behind the ending.
        m_dressed->stopAllActions();
        m_dressed->unscheduleAllCallbacks();
        m_dressed->unscheduleUpdate();
        Common::sound.stopAll();
        if (XKSkeletonAnimation* cat = m_sceneJson->getSubSkeleton("cat")) cat->stopAllAnimation();
        finishGame(hearts, 1);
    });
}

// ---- 7. stars, candles, cat, camera ---------------------------------------------------------------

void P004::playStarAni() {
    // The loop below includes n itself, so even a draw of 0 lights one star.
    const int n = XKUtils::randomInt(2);
    std::vector<int> stars;
    for (int i = 1; i <= kStarCount; ++i)
        stars.push_back(i);
    std::mt19937 generator{std::random_device{}()};
    // Shuffling the numbers and taking the first few means that no star is picked twice in one
    // round.
    std::shuffle(stars.begin(), stars.end(), generator);
    for (int k = 0; k <= n; ++k) {
        XKSprite* star = m_sceneJson->getSubSprite(pemmyroom::numbered("star%02d", stars[k]));
        if (!star) continue;
        // Builds a new sequence at each call, so the two twinkles of a star are separate actions
        // with their own random pauses.
        auto twinkle = [] {
            return eng::Sequence::create(XKActionDelayTimeRandom::create(0.1f, 0.4f), eng::FadeTo::create(0.3f, 50),
                                         eng::FadeIn::create(0.3f));
        };
        star->runAction(eng::Sequence::create(twinkle(), twinkle()));
    }
    // Schedules itself again after each round, on the scene, so one call keeps the stars going.
    runActionDelay(kStarPeriod, [this] { playStarAni(); });
}

void P004::startCandlesAndCat() {
    for (int i = 0; i < 3; ++i) {
        XKSkeletonAnimation* candle = m_sceneJson->getSubSkeleton(kCandles[i]);
        if (!candle) continue;
        // The counted reference keeps the candle alive until the delayed callback has run.
        eng::RefPtr<XKSkeletonAnimation> held(candle);
        runActionDelay(kCandleDelays[i], [held] { held->playAnimation("animation", true, 0); });
    }
    XKSkeletonAnimation* cat = m_sceneJson->getSubSkeleton("cat");
    if (!cat) return;
    cat->completeListener = [this, cat](int track, int) {
        if (track == 0) onCatComplete(cat);
    };
    // Played once rather than looped, so that each completion lets onCatComplete choose what comes
    // next.
    cat->playAnimation("aniIdle", false, 0);
}

void P004::onCatComplete(XKSkeletonAnimation* cat) {
    // A happy turn can follow only an idle one, so there are never two in a row; about 30 of 100
    // idles lead to one.
    if (cat->getAnimationName(0) == "aniIdle" && XKUtils::randomInt(100) < kCatHappyPercent) {
        cat->playAnimation("aniHappy02", false, 0);
        Common::sound.play("P004:sfx_11");
        return;
    }
    cat->playAnimation("aniIdle", false, 0);
}

void P004::initCamera() {
    XKButton* camera = XKButton::create("button/camera.png");
    // The camera is placed relative to the back button, so without that button it is left out.
    if (!camera || !m_backButton) return;
    camera->setTag(kTagCamera);
    camera->setClickAniType(XKButton::ClickAniType(2));
    camera->noClickMoveEffect();
    const float backHeight = m_backButton->getContentSize().height;
    const float cameraHeight = camera->getContentSize().height;
    // With a back button 80 high and a camera 60 high, the camera sits 80 + 15 = 95 units lower.
    camera->setPosition(m_backButton->getPositionX() + 2,
                        m_backButton->getPositionY() - (backHeight + cameraHeight * 0.25f));
    camera->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onPopupMenuClick(node, event); });
    m_topUILayer->addChild(camera);
}

void P004::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Hides the board and the buttons so that the picture shows only the room.
    m_icon->setVisible(false);
    m_topUILayer->setVisible(false);
}

void P004::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    // Can show the board without checking the visit, because the camera button is created only on
    // the fresh one, where the board is in use.
    m_icon->setVisible(true);
    m_topUILayer->setVisible(true);
}
