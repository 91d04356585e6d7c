// The vacuum-cleaner step: rubbish falls onto the floor and is sucked up by the cleaner head, which
// hangs from an arm that swings within a cone below its pivot.
#include "game/scenes/lobby_hall/P001.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/Common.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerRadian = 57.29578f;
// The cone runs from -120 to -60 degrees as atan2 measures them, which is 30 degrees to either
// side of straight down (-90). Both limits are exclusive in cleanerAngle.
constexpr float kConeLow = -2.0f * kPi / 3.0f;
constexpr float kConeHigh = -kPi / 3.0f;
constexpr float kLetGoDistance = 100.0f;
constexpr float kCleanerMoveInDelay = 2.5f;
constexpr float kSuctionGrowth = 1.5f;
constexpr int kRubbishCount = 12;
constexpr int kRubbishKinds = 9;
constexpr int kRubbishRepeats = 2;
// The engine tag of a piece holds its state, free or being sucked. The value 1 is also written to
// the user tag, where it is the base speed that suction starts from.
constexpr int kFreeTag = 1;
constexpr int kSuckedTag = 2;
constexpr const char* kSuctionKey = "absorbRubbishSchedule";
constexpr const char* kVacuumSound = "P001:sfx_02";

eng::Rect worldRectOf(eng::Node* node) {
    XKBase* base = XKBase::convertToXKBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}

} // namespace

// Draws twelve picture numbers and drops one piece per child of the "rubbish" group, so a layout
// with fewer areas gives fewer pieces. The picture number becomes both the node name and the image
// file name.
void P001::initRubbish() {
    std::vector<int> numbers;
    for (int i = 0; i < kRubbishCount; ++i)
        numbers.push_back(randomRubbishNo(numbers));
    std::shuffle(numbers.begin(), numbers.end(), p001Shuffler());
    eng::Node* areas = sub("rubbish");
    for (int n = 0; n < kRubbishCount && areas && n < static_cast<int>(areas->getChildrenCount()); ++n) {
        const std::string name = "rubbish" + std::to_string(numbers[n]);
        XKSprite* piece =
            makeGoods("game/p001_lobby/rubbish/" + name + ".png", name, kFreeTag, areas->getChildren().at(n));
        if (piece) rubbish.emplace_back(piece);
    }
}

// Returns a number from 1 to 9 that occurs fewer than two times in `drawn`. The list is only read
// here; the caller must append the result, or the limit of two would not hold. After 20 unlucky
// draws the choice falls among the numbers still open, so the search always ends.
int P001::randomRubbishNo(std::vector<int>& drawn) {
    auto full = [&drawn](int r) { return std::count(drawn.begin(), drawn.end(), r) >= kRubbishRepeats; };
    for (int i = 0; i < kMaxRandomDraws; ++i) {
        const int r = XKUtils::randomInt(kRubbishKinds) + 1;
        if (!full(r)) return r;
    }
    std::vector<int> left;
    for (int r = 1; r <= kRubbishKinds; ++r)
        if (!full(r)) left.push_back(r);
    // Nothing is left only after 9 * 2 = 18 draws. The twelve draws of initRubbish stay below
    // that, so the unrestricted pick is just a fallback.
    return left.empty() ? XKUtils::randomInt(kRubbishKinds) + 1
                        : left[XKUtils::randomInt(static_cast<int>(left.size()))];
}

// Swaps the layout's "particle" placeholder for a real emitter. It keeps that name because
// playCleanerParticle and stopCleanerParticle look it up by name, and it stays stopped until the
// cleaner is grabbed.
void P001::initStep03Other() {
    eng::Node* cleaner = sub("cleaner");
    eng::Node* placeholder = cleaner ? cleaner->getChildByName("particle") : nullptr;
    if (!placeholder) return;
    // Read before the removal, since removing the placeholder may free it.
    const eng::Vec2 position = placeholder->getPosition();
    placeholder->removeFromParent();
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create("particles/cleaner.plist");
    if (!particle) return;
    particle->setPosition(position);
    particle->setName("particle");
    particle->setScale(0.5f);
    particle->stopSystem();
    particle->setPositionType(eng::ParticleSystem::PositionType::RELATIVE);
    cleaner->addChild(particle, -1, kCleanerParticleTag);
}

void P001::moveInCleaner() {
    auto* hand01 = dynamic_cast<XKSprite*>(sub("hand01"));
    auto* hand02 = dynamic_cast<XKSprite*>(sub("hand02"));
    eng::Node* cleaner = sub("cleaner");
    if (!hand01 || !hand02 || !cleaner || !cleaner->getParent()) return;
    eng::Node* arm = cleaner->getParent();
    // The saved position is where the hand retreats on the first grab, and the cleaner's saved
    // scale is restored on every grab and release. Both must be saved before the moves below
    // start.
    hand01->saveCurrentProperties();
    if (XKBase* head = XKBase::convertToXKBase(cleaner)) head->saveCurrentProperties();
    hand02->followNode(hand01, eng::Vec2(), true, true);
    const float h = hand01->getContentSize().height;
    const eng::Vec2 w = getNodePointInWorld(hand01);
    // The hand's target is a world height of half its own height, and the cleaner gets the same
    // vertical shift so that both travel together. With h = 300 and w.y = -200 the shift is 150 +
    // 200 = 350.
    const float dy = h * 0.5f - w.y;
    InteractiveAnimation::move(hand01, ZPAniTypeMoveSlowGlide, arm->convertToNodeSpace(eng::Vec2(w.x, h * 0.5f)),
                               kCleanerMoveInDelay, 0, eng::Vec2(), 1.0f);
    InteractiveAnimation::move(cleaner, ZPAniTypeMoveSlowGlide,
                               arm->convertToNodeSpace(getNodePointInWorld(cleaner) + eng::Vec2(0, dy)),
                               kCleanerMoveInDelay, 0, eng::Vec2(), 1.0f);
    // Every later angle and distance test measures from this point, so it has to be set before the
    // cleaner can be grabbed.
    cleanerPivot = getNodePointInWorld(arm);
}

void P001::playCleanerParticle() {
    eng::Node* cleaner = sub("cleaner");
    if (auto* particle = dynamic_cast<eng::ParticleSystem*>(cleaner ? cleaner->getChildByName("particle") : nullptr))
        particle->resetSystem();
}

void P001::stopCleanerParticle() {
    eng::Node* cleaner = sub("cleaner");
    if (auto* particle = dynamic_cast<eng::ParticleSystem*>(cleaner ? cleaner->getChildByName("particle") : nullptr))
        particle->stopSystem();
}

void P001::playCleanerHeadAni() {
    XKSkeletonAnimation* head = m_sceneJson->getSubSkeleton("cleanerAni");
    if (head && head->getPlayingAnimationName(0) != "aniShake") head->playAnimation("aniShake", true, 0);
}

// Acts only while the shake is playing, then returns to the setup pose so the head does not freeze
// in the middle of a shake.
void P001::stopCleanerHeadAni() {
    XKSkeletonAnimation* head = m_sceneJson->getSubSkeleton("cleanerAni");
    if (head && head->getPlayingAnimationName(0) == "aniShake") {
        head->stopAnimation(0);
        head->setToSetupPose();
    }
}

// Pieces swallowed in quick succession do not restart a pipe animation that is still current, but
// each one plays the sound.
void P001::playCleanerAbosrAni() {
    XKSkeletonAnimation* pipe = m_sceneJson->getSubSkeleton("pipeAni");
    if (pipe && pipe->getPlayingAnimationName(0) != "aniSuck") pipe->playAnimation("aniSuck", false, 0);
    Common::sound.play("P001:sfx_03");
}

// The distance from the pivot to this point is a threshold: the head goes to the finger only when
// the finger is farther from the pivot than that. In a 1000 x 500 window the point is (500, 300).
eng::Vec2 P001::cleanerReference() const { return eng::Vec2(m_winSize.width * 0.5f, m_winSize.height / 5 * 3); }

// Gives the direction from the pivot to the finger in radians and tells whether it lies in the
// cone. A finger straight below gives -90 degrees and passes; one equally far right and down gives
// -45 and fails. Without a touch, or with the finger exactly on the pivot, `angle` is left
// unwritten.
bool P001::cleanerAngle(eng::Touch* touch, float* angle) const {
    if (!touch) return false;
    eng::Vec2 v = touch->getLocation() - cleanerPivot;
    const float length = v.length();
    if (length <= 0) return false;
    v = v * (1.0f / length);
    *angle = std::atan2(v.y, v.x);
    return *angle > kConeLow && *angle < kConeHigh;
}

void P001::turnArm(float angle) {
    eng::Node* cleaner = sub("cleaner");
    // Converts the counter-clockwise angle to a clockwise node rotation that is 0 when the arm
    // hangs straight down. A finger at -60 degrees gives -90 + 60 = -30, so within the cone the
    // arm turns between -30 and 30.
    if (cleaner && cleaner->getParent()) cleaner->getParent()->setRotation(-90.0f - angle * kDegreesPerRadian);
}

void P001::disposeCleanerTouchAble(eng::Node* cleaner, eng::Touch* touch) {
    float angle = 0;
    if (!cleanerAngle(touch, &angle)) return; // held, but the cleaner does not start
    // The arm turns first because the finger is converted into the arm's space below, and that
    // result depends on its rotation.
    turnArm(angle);
    eng::Node* grab = sub("touchLayer");
    const eng::Vec2 finger = touch->getLocation();
    // The visibility of "touchLayer" doubles as a flag: visible means the head has not yet snapped
    // to the finger during this touch. Releasing the cleaner shows it again.
    if (finger.distance(cleanerPivot) > cleanerPivot.distance(cleanerReference()) && grab && grab->isVisible()) {
        grab->setVisible(false);
        InteractiveAnimation::move(cleaner, ZPAniTypeMoveSnap, getNodePointInNode(cleaner, finger), 0, 0, eng::Vec2(),
                                   1.0f);
    }
    // Kept so that floorClean can cancel the touch when the last piece disappears while the child
    // is still holding the cleaner.
    cleaner->setUserObject(touch);
    if (XKBase* head = XKBase::convertToXKBase(cleaner))
        cleaner->setScale(head->getSavedScaleX(), head->getSavedScaleY());
    cleaner->setLocalZOrder(kHeldZ);
    playCleanerParticle();
    playCleanerHeadAni();
    // Suction runs from here until disposeCleanerTouchEnd unschedules the same key.
    schedule([this](float dt) { absorbRubbish(dt); }, 0, kSuctionKey);
    auto* hand01 = dynamic_cast<XKSprite*>(sub("hand01"));
    // The enabled state of hand01 marks the first successful grab, so the hands that brought the
    // cleaner in withdraw only once.
    if (hand01 && hand01->isEnabled()) {
        hand01->setEnabled(false, true);
        InteractiveAnimation::move(hand01, ZPAniTypeMoveSlowGlide, hand01->getSavedPosition(), 0, 0, eng::Vec2(), 1.0f);
        if (eng::Node* hand02 = sub("hand02")) hand02->setVisible(false);
    }
    Common::sound.play(kVacuumSound);
}

// Places the cleaner itself and answers false on every path. A finger nearer to the pivot than the
// reference distance only swings the arm; the head then keeps its place along it.
bool P001::disposeCleanerTouchMove(eng::Node* cleaner, eng::Touch* touch) {
    float angle = 0;
    if (!touch) return false;
    const eng::Vec2 finger = touch->getLocation();
    if (!cleanerAngle(touch, &angle)) {
        // Outside the cone the arm stays as it is. A finger 60 units from the head keeps its hold,
        // while one more than 100 units away ends the touch.
        if (getNodePointInWorld(cleaner).distance(finger) > kLetGoDistance)
            if (XKBase* head = XKBase::convertToXKBase(cleaner)) head->endThisTouch(touch);
        return false;
    }
    turnArm(angle);
    if (finger.distance(cleanerPivot) > cleanerPivot.distance(cleanerReference())) {
        const eng::Vec2 target = getNodePointInNode(cleaner, finger);
        eng::Node* grab = sub("touchLayer");
        if (grab && grab->isVisible()) {
            grab->setVisible(false);
            InteractiveAnimation::move(cleaner, ZPAniTypeMoveSnap, target, 0, 0, eng::Vec2(), 1.0f);
        } else {
            // Once the head has snapped to the finger it follows directly, without starting an
            // animation for every move.
            cleaner->setPosition(target);
        }
    }
    return false;
}

// Undoes what the grab started. floorClean calls it too, so it must also work when no piece is
// visible any more.
void P001::disposeCleanerTouchEnd(eng::Node* cleaner) {
    if (eng::Node* grab = sub("touchLayer")) grab->setVisible(true);
    if (XKBase* head = XKBase::convertToXKBase(cleaner))
        cleaner->setScale(head->getSavedScaleX(), head->getSavedScaleY());
    stopCleanerParticle();
    stopCleanerHeadAni();
    for (const auto& piece : rubbish)
        if (piece->isVisible()) {
            // Stopping the wiggle keeps its final callback from marking the piece as sucked after
            // the release. With both tags reset, the piece must wiggle again at the next grab and
            // starts from the base speed, from wherever suction had brought it.
            piece->stopAllActions();
            piece->setTag(kFreeTag);
            piece->setUserTag(kFreeTag);
        }
    unschedule(kSuctionKey);
    Common::sound.stop(kVacuumSound);
}

// One tick of suction. A piece inside the check area first wiggles, is then tagged as sucked,
// moves towards the mouth tick by tick, and is hidden on reaching it. Leaving the area puts it
// back to the free state.
void P001::absorbRubbish(float) {
    eng::Node* check = sub("checkLayer");
    eng::Node* mouth = sub("absortLayer");
    if (!check || !mouth) return;
    const eng::Rect area = worldRectOf(check);
    const eng::Rect mouthRect = worldRectOf(mouth);
    const eng::Vec2 m = getNodePointInWorld(mouth);
    bool anyVisible = false;
    for (const auto& handle : rubbish) {
        XKSprite* piece = handle.get();
        const eng::Vec2 p = getNodePointInWorld(piece);
        if (!area.containsPoint(p)) {
            piece->stopActionByTag(kWiggleActionTag);
            piece->setTag(kFreeTag);
            piece->setUserTag(kFreeTag);
        } else if (piece->isVisible()) {
            // Both conditions are needed: the first prevents a second wiggle on top of a running
            // one, the second a new wiggle once the piece is already being drawn in. The turns add
            // up to 0 degrees over 0.31 s, so a finished wiggle leaves the rotation unchanged.
            if (!piece->getActionByTag(kWiggleActionTag) && piece->getTag() != kSuckedTag) {
                eng::Action* wiggle =
                    eng::Sequence::create(eng::RotateBy::create(0.1f, -15), eng::RotateBy::create(0.1f, 15),
                                          eng::RotateBy::create(0.05f, -5), eng::RotateBy::create(0.05f, 5),
                                          eng::RotateBy::create(0.01f, 0), eng::CallWithNode::create([](eng::Node* n) {
                                              n->setTag(kSuckedTag);
                                              if (XKBase* base = XKBase::convertToXKBase(n)) base->setUserTag(kFreeTag);
                                          }));
                wiggle->setTag(kWiggleActionTag);
                piece->runAction(wiggle);
            }
            if (piece->getTag() == kSuckedTag) {
                // A piece already swallowed stays hidden in the mouth: only visible ones are drawn in.
                // The check area reaches no farther from the mouth than a piece can come before its
                // steps outgrow the mouth, so no step carries a piece over it.
                const float speed = piece->getUserTag() * kSuctionGrowth;
                // The speed just used becomes the base for the next tick; the first step is 1 *
                // 1.5 = 1.5 units.
                piece->setUserTag(speed);
                const eng::Vec2 towards = m - p;
                const float length = towards.length();
                // The step is made in world space along the line to the mouth: at a distance of
                // 50, a speed of 1.5 covers 3 percent of the way. A piece exactly on the mouth has
                // no direction, so the division is skipped.
                const eng::Vec2 next = length > 0 ? p + towards * (speed / length) : m;
                piece->setPosition(getNodePointInNode(piece, next));
                if (mouthRect.containsPoint(next)) {
                    piece->setVisible(false);
                    playCleanerAbosrAni();
                }
            }
        }
        // Checked after the swallowing above, so the last piece ends the step in the same tick. A
        // visible piece outside the check area still keeps the step going.
        if (piece->isVisible()) anyVisible = true;
    }
    if (!anyVisible) floorClean();
}

void P001::floorClean() {
    eng::Node* cleaner = sub("cleaner");
    XKBase* head = XKBase::convertToXKBase(cleaner);
    if (!head) return;
    // Disabled before the touch is cancelled, so the cleaner cannot be grabbed again while the arm
    // fades out.
    head->setEnabled(false, true);
    if (auto* touch = dynamic_cast<eng::Touch*>(cleaner->getUserObject()))
        if (head->isTouchInProgress()) head->cancelThisTouch(touch);
    // Also unschedules the suction; otherwise the next tick would find the floor empty again and
    // start a second ending.
    disposeCleanerTouchEnd(cleaner);
    eng::RefPtr<ParticleSystemQuadEx> cheer(ParticleSystemQuadEx::create("particles/correct02.plist"));
    if (cheer) {
        cheer->setPosition(m_sceneJson->getPosition());
        cheer->setAutoRemoveOnFinish(true);
        m_sceneJson->getParent()->addChild(cheer.get(), kParticleZ);
    }
    // The mat step begins 0.5 + 0.5 + 1.5 = 2.5 s later. The callback holds its own reference to
    // the cheer particles, so they can still be stopped even if they have already removed
    // themselves.
    cleaner->getParent()->runAction(eng::Sequence::create(eng::Delay::create(0.5f), eng::FadeOut::create(0.5f),
                                                          eng::Delay::create(1.5f),
                                                          eng::CallFunction::create([this, cheer] {
                                                              if (cheer) cheer->stopSystem();
                                                              setGameStep(kStepMat);
                                                          })));
    Common::sound.stop(kVacuumSound);
    Common::sound.play("Pemmy:tone");
}
