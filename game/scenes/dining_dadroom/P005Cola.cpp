// Pouring the cola (the last step) and the closing toast.
// Contents: 1. plates out, glasses in  2. the bottle on the tray  3. dragging the bottle
//           4. pouring  5. a full glass  6. the toast
#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/P005.h"
#include "game/shell/Common.h"

#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"

#include <algorithm>

namespace {

constexpr float kPlateOutDelay = 0.2f;
constexpr float kPlateOutSeconds = 0.2f;
constexpr float kGlassScale = 0.5f;
constexpr float kGlassBoneScale = 1.5f;
constexpr float kGlassTimeScale = 0.4f;
constexpr int kGlassAreaZOrder = 100;
constexpr float kGlassAreaWidth = 200, kGlassAreaHeight = 400;
constexpr float kGlassAreaX = -100, kGlassAreaY = 200;
// Tag put on a glass once it is full; endTouch leaves the tracks of such a glass alone.
constexpr int kFullGlassTag = 999;
constexpr int kParticleZOrder = 1002;
// Calls of checkBeiCrash in a row for which the bottle's mouth must stay over a glass before the
// pouring starts.
constexpr int kPourFrames = 20;
// How far the bottle may stray from its pouring position before the pouring breaks off: 40 to
// either side, 30 down, but only 5 up.
constexpr float kDriftX = 40, kDriftDown = -30, kDriftUp = 5;
constexpr float kPourRotation = -60;
constexpr float kPourOffsetX = -45;
constexpr float kLowestBottleScale = 0.8f;
constexpr int kTitleZOrder = 10000;
constexpr float kTitleScale = 0.8f;
constexpr float kTableDrop = 220;
constexpr const char* kGlassSkeleton = "game/skeleton/p005/qipao";
constexpr const char* kBottleImage = "game/p005_dining/bottle.png";
constexpr const char* kPouringImage = "game/p005_dining/bottle02.png";

} // namespace

// ---- 1. plates out, glasses in -------------------------------------------------------------------------

void P005::npcPlateMoveOutScene(int a) {
    XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", a + 1, 1));
    XKLayer* end = layer("platepos_end");
    XKLayer* plateSpace = layer("plate");
    // The plates leave one after another, each started by the end of the one before, so a missing
    // node ends the chain here. After the last plate the glasses are built first and then flown
    // in, because the flight's end shows the built glass.
    if (!plate || !end || !plateSpace) return;
    InteractiveAnimation::move(plate, ZPAniTypeMoveSlowGlide, end->getPositionInNode(plateSpace), kPlateOutDelay,
                               kPlateOutSeconds, eng::Vec2(), 1, {}, [this, a]() {
                                   if (a < kSeats - 1) {
                                       Common::sound.play("P005:sfx_01");
                                       npcPlateMoveOutScene(a + 1);
                                       return;
                                   }
                                   buildGlasses();
                                   npcGlassMoveInScene(0);
                               });
}

// Fills glasses, colaTrack1 and colaTrack3 side by side, so that index i means the same seat in
// all three.
void P005::buildGlasses() {
    XKLayer* front = layer("npc1");
    glasses.clear();
    colaTrack1.clear();
    colaTrack3.clear();
    for (int i = 0; i < kSeats && front; ++i) {
        HNpcModle* guest = getGuest(i);
        XKSkeletonAnimation* glass = XKSkeletonAnimation::createWithFile(kGlassSkeleton, 1);
        XKLayer* area = XKLayer::create();
        if (!glass || !area || !guest || !guest->getCloneSkeletonAnm()) {
            // A seat without a usable glass still gets an empty entry in each list; skipping it
            // would shift the later seats onto their neighbours' glasses.
            glasses.emplace_back();
            colaTrack1.push_back(nullptr);
            colaTrack3.push_back(nullptr);
            continue;
        }
        front->addChild(glass, kHandPieceZOrder);
        glass->setScale(kGlassScale);
        const std::string name = XKUtils::stringAddInt("touch_", i + 1, 1);
        // An area of the same name is taken out before the new one is registered, so lookups of
        // touch_1 and so on find the area of the glass built now.
        m_sceneJson->removeSubNode(name, true);
        m_sceneJson->addSubNode(name, area);
        area->setContentSize(eng::Size(kGlassAreaWidth, kGlassAreaHeight));
        area->setPosition(kGlassAreaX, kGlassAreaY);
        // As a child of the glass, the area follows it wherever the guest's bone carries it, and
        // the overlap test stays right while the guest moves.
        glass->addChild(area, kGlassAreaZOrder);
        guest->getCloneSkeletonAnm()->bindNodeToBone(glass, "beizi", eng::Vec2(), false, 0, true, kGlassBoneScale);
        glass->eventListener = [this, i](int track, const skel::Event* event) { beiziEventListener(i, track, event); };
        // Lets the glass report being full once; beiziEventListener clears it after counting the
        // glass.
        glassListening[i] = true;
        glasses.emplace_back(glass);
        // Hidden until the flying sprite reaches the guest's hand and is swapped for it.
        glass->setVisible(false);
        skel::TrackEntry* first = glass->playAnimation("aniCola1", true, 1);
        glass->playAnimation("aniCola2", true, 2);
        skel::TrackEntry* third = glass->playAnimation("aniCola3", true, 3);
        glass->setTimeScale(kGlassTimeScale);
        colaTrack1.push_back(first);
        colaTrack3.push_back(third);
        // The first and third tracks stand still until startPouring resumes them. Their entries
        // are kept because pausing and resuming work on the entry, not on the animation's name.
        glass->pauseAnimation(first);
        glass->pauseAnimation(third);
    }
}

void P005::npcGlassMoveInScene(int i) {
    HNpcModle* guest = getGuest(i);
    XKSprite* flying = sprite(XKUtils::stringAddInt("glass0", i + 1, 1));
    if (repeatIndex != 0 || !guest || !flying) return;
    // The flight ends at the same bone the skeleton glass is bound to, so the swap at the end
    // happens in place. The sprite passes 50 to the right of it, closes to 5, then settles 5
    // above. A glass takes 0.2 + 0.1 + 0.3 + 0.1 = 0.7 seconds, and the next one starts after
    // that.
    const eng::Vec2 p = m_sceneJson->convertToNodeSpace(guest->getBoneWorldPosition("beizi"));
    Common::sound.play("P005:sfx_02");
    flying->runAction(eng::Sequence::create(eng::Delay::create(0.2f), eng::MoveTo::create(0.1f, p + eng::Vec2(50, -5)),
                                            eng::MoveTo::create(0.3f, p + eng::Vec2(5, -5)),
                                            eng::MoveTo::create(0.1f, p + eng::Vec2(0, 5)),
                                            eng::CallFunction::create([this, i, flying]() {
                                                if (XKSkeletonAnimation* glass = getGlass(i)) glass->setVisible(true);
                                                if (HNpcModle* catcher = getGuest(i)) catcher->playAnimationJieBeizi();
                                                flying->setVisible(false);
                                                // The hidden sprite goes back to its own place
                                                // setting, off the guest's hand.
                                                if (XKLayer* place = layer(XKUtils::stringAddInt("platepos", i + 1, 1)))
                                                    flying->setPosition(place->getPosition());
                                                if (i < kSeats - 1) {
                                                    npcGlassMoveInScene(i + 1);
                                                } else {
                                                    Common::sound.play("P005:pemmy_intro04");
                                                    step3Start();
                                                }
                                            })));
}

// ---- 2. the bottle on the tray -------------------------------------------------------------------------

void P005::step3Start() {
    bottle = sprite("bottle");
    // Each area gets a fresh record of overlap frames and of being filled. checkBeiCrash skips
    // areas without one, so no glass can be poured into before this has run.
    for (int i = 1; i <= kSeats; ++i)
        if (eng::Node* area = node(XKUtils::stringAddInt("touch_", i, 1)))
            area->setUserObject(BottolCrashStatus::create());
    colaParticles = ParticleSystemQuadEx::create("particles/cola.plist");
    if (colaParticles) {
        if (XKLayer* capPlace = layer("cap_pos")) {
            colaParticles->setPosition(-9, 4);
            capPlace->addChild(colaParticles.get(), kParticleZOrder);
        }
        // The particles are attached but kept still; resetSystem in startPouring sets them going.
        colaParticles->stopSystem();
    }
    foodPlateShowFood();
    foodPlateMoveInScene();
}

void P005::foodPlateShowFood() {
    if (step != 3) return;
    for (const char* name : {"bottle", "bottleShadow"})
        if (XKSprite* s = sprite(name)) s->setVisible(true);
}

void P005::KeleBegin() {
    if (!bottle) return;
    // Earlier actions are stopped first, so that hints started twice don't scale the bottle
    // together.
    bottle->stopAllActions();
    tipsScale(bottle);
}

void P005::KeleTipsStop() {
    if (bottle) bottle->stopAllActions();
}

// ---- 3. dragging the bottle ----------------------------------------------------------------------------

bool P005::onBottleTouchAbe(eng::Node*, XKTouchEvent* event) {
    if (!bottle) return false;
    // Kept so that endTouch can put the bottle back under the finger when a pouring ends while the
    // finger is still down.
    bottleTouch = event->touch;
    // The hint must stop before the glide begins, since it stops every action on the bottle and
    // would take the glide with it.
    KeleTipsStop();
    Common::sound.play("Common:sfx_02");
    InteractiveAnimation::move(bottle, ZPAniTypeMoveGlide, eng::Vec2(event->x, event->y), 0, 0, eng::Vec2(), 1);
    schedule([this](float dt) { bottleScaleUpdate(dt); }, 0, "bottleScaleUpdate");
    return true;
}

bool P005::onBottleWillMoveTo(eng::Node*, XKTouchEvent* event) {
    bottleTouch = event->touch;
    // Only a move wakes checkBeiCrash; a bottle that is touched but held still pours nothing.
    bottleIdle = false;
    if (XKSprite* shadow = sprite("bottleShadow")) shadow->setVisible(false);
    return true;
}

void P005::onBottleTouchEnded(eng::Node*, XKTouchEvent*) { endTouch(true); }

void P005::bottleScaleUpdate(float) {
    if (!bottle) return;
    const float h = m_winSize.height;
    const float y0 = bottle->getSavedPosition().y, y = bottle->getPositionY();
    // The bottle shrinks as it rises above its saved height. With a window height of 1000 and a
    // saved y of 200, y = 300 gives 700 / 800 = 0.875, y = 600 gives 0.5 and is held at 0.8, and
    // below 200 the scale stays at 1. The saved y must differ from the window height. startPouring
    // saves a new position, so the scale is measured from there afterwards.
    const float s = std::min(h - y, h - y0) / (h - y0);
    bottle->setScale(std::max(s, kLowestBottleScale));
}

// ---- 4. pouring ----------------------------------------------------------------------------------------

void P005::checkBeiCrash(float) {
    // Counts how long the mouth stays over an unfilled glass, starts the pouring at the twentieth
    // call in a row and ends it when the bottle strays.
    if (bottleIdle || !bottle) return;
    XKLayer* mouth = layer("top");
    for (int i = 0; i < kSeats && mouth; ++i) {
        eng::Node* area = node(XKUtils::stringAddInt("touch_", i + 1, 1));
        auto* record = area ? dynamic_cast<BottolCrashStatus*>(area->getUserObject()) : nullptr;
        if (!record) continue;
        if (checkNodeCrashNode(mouth, area) && !record->filled) {
            pourGlass = i;
            const int n = ++record->overFrames;
            // Returning here skips the drift test below. While the bottle is being lined up it may
            // be far from its saved position, and the test would end the attempt before the count
            // is reached.
            if (n < kPourFrames) return;
            // Equality makes the pouring start once; from call 21 on, the loop just leaves for the
            // drift test. At call 20 that test sees no drift, since startPouring has just saved
            // the bottle's position.
            if (n == kPourFrames) startPouring(i, area);
            break;
        }
        // One call without overlap throws the count away: 19 calls over the glass and one beside
        // it mean starting from 1 again.
        record->overFrames = 0;
    }
    const eng::Vec2 d = bottle->getPosition() - bottle->getSavedPosition();
    // A shift of (10, -20) keeps pouring, while (10, 8) ends it because 8 is above kDriftUp. With
    // pourGlass at -1 there is nothing to end, and the bottle may go anywhere.
    if ((d.x > kDriftX || d.x < -kDriftX || d.y < kDriftDown || d.y > kDriftUp) && pourGlass != -1) {
        if (eng::Node* area = node(XKUtils::stringAddInt("touch_", pourGlass + 1, 1)))
            if (auto* record = dynamic_cast<BottolCrashStatus*>(area->getUserObject())) record->overFrames = 0;
        endTouch(false);
    }
}

void P005::startPouring(int i, eng::Node* area) {
    if (colaParticles) colaParticles->resetSystem();
    // The area lives inside the glass and the bottle elsewhere, so the point goes through world
    // space into the space of the bottle's parent.
    const eng::Vec2 p = area->getParent()->convertToWorldSpace(area->getPosition());
    const float w = area->getBoundingBox().size.width;
    Common::sound.play("P005:sfx_04");
    const eng::Vec2 q = bottle->getParent()->convertToNodeSpace(p);
    bottle->loadSpriteTexture(kPouringImage, false, true);
    bottle->setRotation(kPourRotation);
    // With the area 200 wide, the bottle stands at q.x + 200 - 45 = q.x + 155, to the right of the
    // area's position, tilted towards it.
    bottle->setPosition(q.x + w + kPourOffsetX, q.y);
    // From here on checkBeiCrash measures the drift from this spot; without the save it would
    // compare with the old place and break off at once.
    bottle->saveCurrentPosition();
    if (colaParticles) colaParticles->setRotation(-kPourRotation);
    if (XKSkeletonAnimation* glass = getGlass(i)) {
        // The tracks are resumed, not played anew, so a glass left half full goes on from where it
        // stopped.
        glass->resumeAnimation(colaTrack1[i], 1);
        glass->resumeAnimation(colaTrack3[i], 1);
    }
}

// Ends a drag or a pouring. touchEnded tells whether the finger has lifted, or is still down
// because the bottle strayed or the glass is full.
void P005::endTouch(bool touchEnded) {
    // Once the last glass is full the bottle belongs to gameWillOver, and a late finger lift must
    // not stop its way back.
    if (pourLocked || !bottle) return;
    unschedule("bottleScaleUpdate");
    Common::sound.stop("P005:sfx_04");
    // pourGlass is -1 when the bottle was over no glass, so the lookup can come back empty.
    XKSkeletonAnimation* glass = getGlass(pourGlass);
    if (glass && glass->getTag() != kFullGlassTag) {
        glass->pauseAnimation(colaTrack1[pourGlass]);
        glass->pauseAnimation(colaTrack3[pourGlass]);
    }
    if (colaParticles) {
        // The order matters: resetSystem starts the particles, so stopSystem has to come last to
        // leave them still.
        colaParticles->resetSystem();
        colaParticles->stopSystem();
    }
    bottle->stopAllActions();
    bottle->setEnabled(true, true);
    bottle->setRotation(0);
    if (colaParticles) colaParticles->setRotation(0);
    bottle->loadSpriteTexture(kBottleImage, false, true);
    pourGlass = -1;
    // checkBeiCrash rests until the next move sets this back, so the bottle put under the finger
    // isn't tested before it moves.
    bottleIdle = true;
    // After a lift the hint comes back and the touch is forgotten. Otherwise the bottle jumps from
    // its pouring spot to the finger, which may have moved on.
    if (touchEnded) {
        KeleBegin();
        bottleTouch = nullptr;
    } else if (bottleTouch && bottle->getParent()) {
        bottle->setPosition(bottle->getParent()->convertToNodeSpace(bottleTouch->getLocation()));
    }
}

// ---- 5. a full glass -----------------------------------------------------------------------------------

void P005::beiziEventListener(int i, int, const skel::Event* event) {
    // Both the event's name and its string must be "Over". The tracks loop, so glassListening
    // keeps a repeated event from counting the same glass twice.
    if (!event || !event->data || event->data->name != "Over" || event->stringValue != "Over" || !glassListening[i])
        return;
    XKSkeletonAnimation* glass = getGlass(i);
    if (!glass) return;
    ++servedCount;
    if (eng::Node* area = node(XKUtils::stringAddInt("touch_", i + 1, 1)))
        if (auto* record = dynamic_cast<BottolCrashStatus*>(area->getUserObject())) record->filled = true;
    if (bottleTouch) endTouch(false);
    // Stopping the tracks from inside their own event waits for the frame to end.
    eng::RefPtr<XKSkeletonAnimation> held(glass);
    // The captured handle keeps the glass alive until the delayed call has run.
    runActionDelay(0, [held]() {
        held->stopAllAnimation();
        held->playAnimation("aniIdle", true, 1);
    });
    glassListening[i] = false;
    Common::sound.play("Effect:correct02");
    PemmyUtils::playParticle(glass, "particles/correct2.plist", eng::Vec2(0, 100));
    glass->setTag(kFullGlassTag);
    if (servedCount == kSeats) {
        // The lock is set only after endTouch has had its turn above, so the last pouring is still
        // wound up properly.
        pourLocked = true;
        gameWillOver();
    }
}

// ---- 6. the toast --------------------------------------------------------------------------------------

void P005::gameWillOver() {
    bottleIdle = true;
    if (bottle) bottle->stopAllActions();
    XKSkeletonAnimation* title =
        XKSkeletonAnimation::createWithFile("game/skeleton/p005/artfont.json", "game/skeleton/p005/artfont.atlas", 1);
    if (title) {
        title->setVisible(false);
        title->setScale(kTitleScale);
        // The title hangs on m_sceneJson, which slides down by 220 below, so it ends up 220 lower
        // on screen than this position says.
        title->setPosition(697, 752);
        m_sceneJson->addChild(title, kTitleZOrder);
    }
    if (colaParticles) colaParticles->setVisible(false);
    if (bottle)
        bottle->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::Ease::inOut(eng::MoveTo::create(0.5f, eng::Vec2(304.36f, 208.02f)), 1),
                               eng::ScaleTo::create(0.5f, bottle->getSavedScaleX(), bottle->getSavedScaleY())),
            eng::CallFunction::create([this]() { foodPlateMoveOutScene(); })));
    // Holds the title through the wait of 0.5 + 2 + 1 = 3.5 seconds before startToast uses it.
    eng::RefPtr<XKSkeletonAnimation> heldTitle(title);
    m_sceneJson->runAction(eng::Sequence::create(
        eng::Delay::create(0.5f),
        eng::Ease::inOut(eng::MoveTo::create(2, m_sceneJson->getPosition() - eng::Vec2(0, kTableDrop)), 1),
        eng::Delay::create(1), eng::CallFunction::create([this, heldTitle]() { startToast(heldTitle.get()); })));
}

void P005::startToast(XKSkeletonAnimation* title) {
    // Without a title there is no animation whose end could start the score, so the score starts
    // straight away.
    if (!title) {
        gameCountScore();
        return;
    }
    const skel::Animation* animation = title->getAnimation("animation");
    const float length = animation ? animation->duration() : 0;
    title->completeListener = [this, title](int track, int) {
        // Only the first end of "animation" on track 0 counts. scoreStarted is set before anything
        // else, so a further report can't start the score again.
        if (track != 0 || title->getAnimationName(0) != "animation" || finishCount > 0 || scoreStarted) return;
        scoreStarted = true;
        for (int i = 1; i <= kSeats; ++i)
            if (XKSprite* flying = sprite(XKUtils::stringAddInt("glass0", i, 1))) flying->setVisible(false);
        for (auto& guest : guests)
            if (guest) guest->playAnimationCheer();
        gameCountScore();
    };
    title->runAction(eng::Sequence::create(eng::Delay::create(0.1f), eng::CallFunction::create([title]() {
                                               title->setVisible(true);
                                               title->playAnimation("animation", false, 0);
                                           })));
    // The cheer sounds half a second before the animation ends: a length of 3 gives 0.1 + 2.5 =
    // 2.6 seconds. Animations shorter than half a second give 0.1, as the wait can't go below the
    // start.
    title->runAction(
        eng::Sequence::create(eng::Delay::create(0.1f + std::max(0.0f, length - 0.5f)),
                              eng::CallFunction::create([]() { Common::sound.play("P005:pemmy_cheers"); })));
}
