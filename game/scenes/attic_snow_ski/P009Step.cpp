// The ski run's step, once per frame from go until 3 s after the finish (and once with dt 0 during
// set-up). In this order: forward speed; the finger reached; jump, landing or steering; time scale
// and air factor; the board's velocity and the world step; board, camera and skier; the progress
// cursor and the shadow; terrain strips in and out of view; contacts (edges, finish, flags, ramps,
// pads); the scrolling backgrounds; trail, flags and scenery. A step that ends at an item skips the
// last two. Speeds are points per second; Box2D gets points / 32.
#include "game/scenes/attic_snow_ski/P009.h"

#include "engine/actions/Actions.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/Box2DAdapter.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/SkiTrack.h"
#include "game/scenes/attic_snow_ski/TerrainSprite.h"
#include "game/shell/Common.h"

#include <algorithm>

namespace {

constexpr float kPadDecay = 0.3f; // share of accelY that brings a pad's extra speed back
// Gain per second: the finish sets the time scale to 0.3, so it is back at about 0.6 three seconds
// later.
constexpr float kTimeScaleRecovery = 0.1f;
constexpr float kAirFactor = 0.5f;
constexpr float kMinPeakScale = 2.0f;
// Scale change per step, not per second: the length of a jump is counted in frames, whatever dt
// is.
constexpr float kScaleStep = 0.025f;
// Multiples of accelX used when no steering is held.
constexpr float kFadeWhileCrashing = 0.3f, kFadeOnGround = 2.0f;
constexpr float kBoardTilt = 5.0f;
constexpr float kCameraRange = 150.0f; // points the board rises above its rest at a standstill
constexpr float kCameraStartAboveMiddle = 152.0f;
constexpr float kSkierBelowBoard = 50.0f;
constexpr float kShadowPerScale = 100.0f;
constexpr float kLegBoneRest117 = 99.0f, kLegBoneRest116 = 80.0f, kLegBoneTilt = 4.0f;
constexpr float kCrashSideShare = 0.5f, kCrashForwardShare = 0.5f;
constexpr float kPadBoost = 1.5f;
constexpr float kFinishTimeScale = 0.3f;
const eng::Vec2 kFlagSparkle(50, 80);
// Strips and edge bodies retire together: three strips go with one body from each edge list.
constexpr int kStripsPerSegment = 3;

// Null once destroyItemBody has run for the sprite, so a spent item matches no contact.
b2Body* bodyOf(XKSprite* sprite) { return static_cast<b2Body*>(sprite->getUserData()); }

// The item's body goes, and the sprite no longer names it.
void destroyItemBody(b2World* world, XKSprite* item, std::vector<b2Body*>& bodies) {
    b2Body* body = bodyOf(item);
    if (!body) return;
    // Off the list before the world frees it, so the list holds no dangling pointer. Clearing the
    // user data afterwards makes a second call return early.
    bodies.erase(std::remove(bodies.begin(), bodies.end(), body), bodies.end());
    world->DestroyBody(body);
    item->setUserData(nullptr);
}

} // namespace

void P009::logicUpdate(float dt) {
    if (!world || !boardBody || !track) return;
    stepForwardSpeed(dt);
    // Before the steering, so that a side dropped here already stops accelerating in this step.
    stepReachFinger();
    // One branch per step: a jump that peaks now begins its landing in the next step.
    if (jumping)
        stepJump();
    else if (landing)
        stepLanding();
    else
        stepSteering(dt);

    if (timeScale <= 1) timeScale = std::min(1.0f, timeScale + dt * kTimeScaleRecovery);
    // Read after the jump and landing pieces, so the step in which she touches down already moves
    // at full speed.
    airFactor = jumping || landing ? kAirFactor : 1.0f;
    skier->setTimeScale(timeScale);

    if (boardBody->GetType() != b2_staticBody) {
        const float k = timeScale * airFactor / kPtm;
        // Set anew before each world step, so no push from a collision carries over; bounces come
        // from crash() instead. Downhill is negative y. A forward speed of 640 at time scale 1
        // gives -20 m/s on the ground and -10 in the air.
        boardBody->SetLinearVelocity(b2Vec2(sideSpeed * k, -forwardSpeed * k));
    }
    b2compat::step(world.get(), dt, 3, 2, 1);
    // Full speed to the right gives -5 degrees, to the left +5; the lean shrinks along with the
    // time scale.
    board->setRotation(-sideSpeed / tuning.maxVelocityX * kBoardTilt * timeScale * airFactor);

    stepBoardAndCamera(dt);
    stepDressSkier();
    stepProgressCursor();
    placeShadow();
    stepTerrain();
    if (!stepContacts()) return;
    stepBackgrounds();
    updateTrail(dt);
    track->updateItems(dt, forwardSpeed, sideSpeed);
    track->updateTree(dt);
}

void P009::stepForwardSpeed(float dt) {
    const float cruise = tuning.maxVelocityY;
    // She gains speed only on the ground, but extra speed fades in the air too. With a cruise of
    // 600 and accelY 300, a pad's 900 falls by 90 a second and is back at cruise after about 3.3
    // s. The clamps stop either change at cruise exactly.
    if (forwardSpeed < cruise && !jumping && !landing)
        forwardSpeed = std::min(cruise, forwardSpeed + dt * tuning.accelY);
    else if (forwardSpeed > cruise)
        forwardSpeed = std::max(cruise, forwardSpeed - dt * tuning.accelY * kPadDecay);
}

void P009::stepReachFinger() {
    if (!touching || !(steerLeft || steerRight)) return;
    const float x = board->getParent()->convertToWorldSpace(board->getPosition()).x;
    // Only the side that has arrived is dropped. Steering right to a finger at 300, a board at 280
    // keeps going; at 302 steerRight clears and the side speed fades. The comparison is in world
    // space because the board's own position is relative to its parent.
    if (x >= lastFinger.x)
        steerRight = false;
    else if (x <= lastFinger.x)
        steerLeft = false;
}

float P009::peakScale() const {
    // With maxScaleRatio 2.5, cruise speed peaks at 2.5, while half of it would give 1.25 and is
    // raised to 2. The peak is worked out afresh in each step, so it sinks while extra speed
    // fades.
    return std::max(kMinPeakScale, forwardSpeed / tuning.maxVelocityY * tuning.maxScaleRatio);
}

void P009::stepJump() {
    sideSpeed = 0;
    const float peak = peakScale();
    float s = board->getScale();
    if (s < peak) {
        // The share of the gap counts only while the gap is above 1, so the rise starts fast and
        // ends even. From 1 to a peak of 2 it takes about 40 steps of 0.025.
        s += std::max(kScaleStep, (peak - s) * kScaleStep);
        board->setScale(s);
    }
    // Tested after the growth, so an overshoot, or a peak that sank below the scale, is set to the
    // peak and ends the rise at once.
    if (s >= peak) {
        jumping = false;
        landing = true;
        board->setScale(peak);
    }
}

void P009::stepLanding() {
    const float rest = board->getSavedScale();
    float s = board->getScale();
    if (s > rest) {
        // The gap is measured from the peak, so the fall speeds up on the way down: 0.025 a step
        // near the top, 0.05 once she is 2 below it.
        s -= std::max(kScaleStep, (peakScale() - s) * kScaleStep);
        board->setScale(s);
    }
    if (s <= rest) {
        landing = false;
        board->setScale(rest);
        playThenGo({"aniJumpend"});
        Common::sound.play("P009:sfx_06");
    }
}

void P009::stepSteering(float dt) {
    const float most = tuning.maxVelocityX, change = dt * tuning.accelX;
    if (steerLeft) {
        // A speed already beyond the limit is left as it is rather than cut back. Left wins if
        // both sides are set.
        if (!(sideSpeed < -most)) sideSpeed = std::max(-most, sideSpeed - change);
    } else if (steerRight) {
        if (!(sideSpeed > most)) sideSpeed = std::min(most, sideSpeed + change);
    } else {
        // Back to straight; the bounce off an edge fades slowly.
        const float fade = change * (isCrashing() ? kFadeWhileCrashing : kFadeOnGround);
        // Clamped at zero so the fade cannot flip her direction. With accelX 400, a bounce of 200
        // lasts about 1.7 s at the crash rate, against 0.25 s at the normal one.
        sideSpeed = sideSpeed > 0 ? std::max(0.0f, sideSpeed - fade) : std::min(0.0f, sideSpeed + fade);
    }
}

void P009::stepBoardAndCamera(float dt) {
    const b2Vec2 body = boardBody->GetPosition();
    const eng::Vec2 p = board->getPosition();
    // After the finish the background stands still and the board itself slides down the screen;
    // only x still comes from the body.
    if (finished) {
        board->setPosition(body.x * kPtm, p.y - timeScale * dt * forwardSpeed);
    } else if (cameraFollowing || p.y - m_winSize.height / 2 < kCameraStartAboveMiddle) {
        cameraFollowing = true;
        const float cruise = tuning.maxVelocityY, v = forwardSpeed * airFactor;
        // Comes to 150 * (1 - 2v / cruise) points a second: +150 at a standstill, 0 at half of
        // cruise, -150 at cruise. The air factor halves v, so a jump at cruise speed holds the
        // offset where it is.
        cameraOffset += dt * kCameraRange * (cruise - v) / cruise - dt * kCameraRange * v / cruise;
        cameraOffset = std::min(kCameraRange, std::max(0.0f, cameraOffset));
        const float restY = board->getSavedPosition().y;
        // The board stays near its rest height and the road moves up by what the body has
        // descended: rest at 500 and body at 400 raise the background by 100. The offset goes into
        // both positions, so board and road stay aligned.
        background->setPositionY(backgroundSavedY + (restY - body.y * kPtm) + cameraOffset);
        board->setPosition(body.x * kPtm, restY + cameraOffset);
    } else {
        board->setPosition(body.x * kPtm, body.y * kPtm);
        // The last position saved before the camera latches becomes the rest height used above.
        board->saveCurrentPosition();
    }
}

void P009::stepDressSkier() {
    const eng::Vec2 p = board->getPosition();
    const float rotation = board->getRotation();
    skier->setPosition(p.x, p.y - kSkierBelowBoard);
    skier->setRotation(-rotation);
    if (snowTail) placeSnowTail(skier->getParent()->convertToWorldSpace(skier->getPosition()));
    // Set before updateWorldTransform so the pose includes them. At full speed right the rotation
    // is -5, which turns the two bones to 119 and 100. A skeleton without these bones is left
    // alone.
    if (skel::Bone* bone = skier->findBone("bone117")) bone->rotation = kLegBoneRest117 - kLegBoneTilt * rotation;
    if (skel::Bone* bone = skier->findBone("bone116")) bone->rotation = kLegBoneRest116 - kLegBoneTilt * rotation;
    skier->skeleton().updateWorldTransform();
    skier->setScale(board->getScale());
}

void P009::stepProgressCursor() {
    const float length = track->roadLength;
    if (!cursor || !(length > 0)) return; // a road of no length has no progress to show
    // The background's height stands for the distance covered: 2500 of a 10000-point road with a
    // range of 400 puts the cursor 100 below its start.
    cursor->setPositionY(cursor->getSavedPosition().y - progressRange * (background->getPositionY() / length));
}

void P009::placeShadow() {
    const eng::Vec2 p = board->getPosition();
    // The shadow drops away as the board grows: at scale 2 with a rest of 1 it lies 100 points
    // lower, and at rest it is right under the board.
    shadow->setPosition(p.x, p.y - (board->getScale() - board->getSavedScale()) * kShadowPerScale);
    shadow->setRotation(board->getRotation());
}

void P009::stepTerrain() {
    std::vector<TerrainSprite*>& strips = track->terrainStrips;
    const float y = background->getPositionY();
    for (TerrainSprite* strip : strips) {
        // Relies on the strips being in downhill order: the first one starting below the screen's
        // bottom ends the walk.
        if (strip->getStartPoint().y + y < 0) break;
        strip->setVisible(true);
    }
    // Waits until the front strip has left the top of the screen. At most one segment is retired
    // per step.
    if (strips.empty() || strips.front()->getEndPoint().y + y < m_winSize.height) return;
    const size_t n = std::min<size_t>(kStripsPerSegment, strips.size());
    for (size_t i = 0; i < n; ++i)
        strips[i]->removeFromParent();
    strips.erase(strips.begin(), strips.begin() + static_cast<long>(n));
    for (std::vector<b2Body*>* edges : {&track->leftEdgeBodies, &track->rightEdgeBodies}) {
        if (edges->empty()) continue;
        // Allowed here because the world step is over. Box2D drops the body's contacts with it, so
        // stepContacts no longer meets them.
        world->DestroyBody(edges->front());
        edges->erase(edges->begin());
    }
}

bool P009::isBodyOf(b2Body* body, const std::vector<b2Body*>& list) const {
    return std::find(list.begin(), list.end(), body) != list.end();
}

// Item contacts destroy a body, which ends the walk over the contact list at once.
bool P009::stepContacts() {
    // The list also holds pairs whose bounding boxes merely overlap, hence IsTouching. The board
    // may be either fixture of a contact, so both bodies are compared.
    for (b2ContactEdge* edge = boardBody->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        const bool touchingNow = contact->IsTouching();
        if (touchingNow && (isBodyOf(a, track->leftEdgeBodies) || isBodyOf(b, track->leftEdgeBodies))) crash(true);
        if (touchingNow && (isBodyOf(a, track->rightEdgeBodies) || isBodyOf(b, track->rightEdgeBodies))) crash(false);
        if (a == track->finishBody || b == track->finishBody) {
            // The contact lasts for several steps; the flag makes the finish count once.
            if (touchingNow && !finished) hitFinish();
            continue;
        }
        if (!touchingNow) continue;
        for (XKSprite* flag : track->flagSprites) {
            // Tag 1 marks an item not yet used, and its hit method sets 2. Another item touched in
            // the same step has to wait for a later one.
            if (flag->getTag() != 1 || (bodyOf(flag) != a && bodyOf(flag) != b)) continue;
            hitFlag(flag);
            return false;
        }
        for (XKSprite* ramp : track->rampSprites) {
            // Unlike flags and pads, a ramp must also be visible to count.
            if (!ramp->isVisible() || ramp->getTag() != 1 || (bodyOf(ramp) != a && bodyOf(ramp) != b)) continue;
            hitRamp(ramp);
            return false;
        }
        for (XKSprite* pad : track->padSprites) {
            if (pad->getTag() != 1 || (bodyOf(pad) != a && bodyOf(pad) != b)) continue;
            hitPad(pad);
            return false;
        }
    }
    return true;
}

void P009::crash(bool leftEdge) {
    clearSteering();
    // Away from the edge: with maxVelocityX 400 the left edge sends her right at 200, the right
    // edge left at 200.
    sideSpeed = (leftEdge ? 1 : -1) * tuning.maxVelocityX * kCrashSideShare;
    forwardSpeed = std::max(forwardSpeed * kCrashForwardShare, 0.0f);
    m_sceneJson->cancelThisTouch(nullptr);
    touching = false;
    playThenGo({leftEdge ? "aniCrashleft" : "aniCrashright"});
    Common::sound.play("P009:sfx_04");
    Common::sound.play("P009:pemmy_cry");
}

void P009::hitFinish() {
    clearSteering();
    finished = true;
    sideSpeed = 0;
    timeScale = kFinishTimeScale;
    // She may cross the line in mid-air, so board and skier return to ground size here. The shadow
    // was already placed for the old scale in this step and is placed again below.
    board->setScale(board->getSavedScale());
    skier->setScale(board->getSavedScale());
    playThenGo({"aniSpeedupStart", "aniSpeedupIdle", "aniSpeedupEnd"});
    Common::sound.play("P009:sfx_07");
    placeShadow();
    gameEnd();
}

void P009::hitFlag(XKSprite* flag) {
    flag->setTag(2);
    if (auto* skeleton = dynamic_cast<XKSkeletonAnimation*>(flag->getUserRef())) {
        skeleton->playAnimation("aniFlaghit", false);
        skeleton->setSkin("green");
        if (ParticleSystemQuadEx* sparkle =
                PemmyUtils::playParticleInNode(skeleton, "particles/correct04.plist", kFlagSparkle))
            sparkle->setPositionType(eng::ParticleSystem::PositionType::RELATIVE);
    }
    Common::sound.play("P009:sfx_08");
    destroyItemBody(world.get(), flag, track->flagBodies);
    ++flagsPassed;
    if (scoreLabel) {
        scoreLabel->setString(std::to_string(flagsPassed));
        scoreLabel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.15f, 1.15f),
                                                    eng::ScaleTo::create(0.1f, 0.85f),
                                                    eng::ScaleTo::create(0.07f, 1.1f), eng::ScaleTo::create(0.05f, 1)));
    }
    // The chance of the tone grows with each flag that stays silent, and playing it starts the
    // count over.
    ++toneCounter;
    if (XKUtils::randomInt(3) < toneCounter) {
        toneCounter = 0;
        Common::sound.play("Pemmy:tone");
    }
    stopFlagIntroSound();
}

void P009::hitRamp(XKSprite* ramp) {
    ramp->setTag(2);
    destroyItemBody(world.get(), ramp, track->rampBodies);
    clearSteering();
    jumping = true;
    // Raises a slow approach, say 200 to a minimum of 300. It has to happen now, as
    // stepForwardSpeed adds no speed in the air.
    forwardSpeed = std::max(forwardSpeed, tuning.minJumpVelocityY);
    skier->playAnimation("aniJump", false);
    const int r = XKUtils::randomInt(100);
    // Picks a trick from r: 35 gives "aniJumpleft", while 60 or more goes straight to the idle
    // loop, which runs until stepLanding replaces it.
    if (r < 20)
        skier->addAnimation("aniJumpdown", false);
    else if (r < 40)
        skier->addAnimation("aniJumpleft", false);
    else if (r < 60)
        skier->addAnimation("aniJumpright", false);
    skier->addAnimation("aniJumpidle", true);
    Common::sound.play("P009:sfx_05");
    Common::sound.play("P009:pemmy_jump");
}

void P009::hitPad(XKSprite* pad) {
    pad->setTag(2);
    destroyItemBody(world.get(), pad, track->padBodies);
    jumping = false;
    clearSteering();
    // Capped so that pads in a row do not add up: with a cruise of 600, a speed of 500 becomes
    // 750, but 700 becomes 900 rather than 1050.
    forwardSpeed = std::min(forwardSpeed * kPadBoost, tuning.maxVelocityY * kPadBoost);
    Common::sound.play("P009:sfx_09");
    playThenGo({"aniSpeedupStart", "aniSpeedupIdle", "aniSpeedupEnd"});
}

void P009::stepBackgrounds() {
    for (const eng::RefPtr<XKSprite>& bg : backgrounds) {
        if (!bg || !bg->getParent()) continue;
        if (bg->getParent()->convertToWorldSpace(bg->getPosition()).y >= m_winSize.height)
            bg->setPositionY(bg->getPositionY() - 2 * m_winSize.height);
    }
}
