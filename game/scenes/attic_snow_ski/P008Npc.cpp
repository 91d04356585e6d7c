// The snowball yard's characters: making them, the waves and their timing, their throws at the
// screen, the child's snowball against them and the yard's decorations, and the hit feedback.
#include "game/scenes/attic_snow_ski/P008.h"

#include "engine/actions/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/P004Filter.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/attic_snow_ski/PalyerBall.h"
#include "game/shell/Common.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kNpcDir = "game/skeleton/npc/ZM/";
constexpr const char* kNpcBallFile = "game/p008_snowfight/snowball.png";
constexpr const char* kTailFile = "particles/balltail.plist";
constexpr const char* kWordDir = "game/p008_snowfight/interjection/";
constexpr float kNpcScale = 0.5f;
constexpr float kWalkTime = 0.4f;
constexpr float kNpcBallFlight = 0.5f;
constexpr int kNpcBallZ = 100;
constexpr int kAreaZ = 1000;
// These values double as node tags and as entries of the model bag in createNpc, so changing one
// means changing the list of used entries there as well.
constexpr int kModelBoyTag = 1, kModelPrimitiveTag = 4, kModelWolfTag = 6;

// Any tag other than 1 or 4 gives the wolf, the same fallback that hitSound uses, so the picture
// and the voice of a character agree.
const char* skeletonNameOf(int modelTag) {
    switch (modelTag) {
    case kModelBoyTag:
        return "boy";
    case kModelPrimitiveTag:
        return "primitive";
    default:
        return "wolf";
    }
}

// Fills a bag with the values 1 to n, all marked unused. Value v sits at index v - 1, which
// createNpc relies on when it marks entries by number.
PemmyUnits::P004Filter bagOf(int n) {
    PemmyUnits::P004Filter bag;
    for (int v = 1; v <= n; ++v)
        bag.filterList.push_back({v, false});
    return bag;
}

// Builds an invisible rectangle used only for its geometry: a hit box or an anchor for the splash.
// With the anchor point at zero and respected, the position given is the lower left corner.
// Returns null when the layer cannot be created, and the callers then add nothing.
XKLayer* areaLayer(const eng::Size& size, const eng::Vec2& position, int tag) {
    XKLayer* area = XKLayer::create();
    if (!area) return nullptr;
    area->setIgnoreAnchorPointForPosition(false);
    area->setAnchorPoint(eng::Vec2());
    area->setContentSize(size);
    area->setPosition(position);
    area->setVisible(false);
    area->setTag(tag);
    return area;
}

} // namespace

// ---- making the characters ----------------------------------------------------------------------

void P008::createNpc() {
    // Marking 2, 3, 5 and 7 as used leaves 1, 4 and 6, the boy, primitive and wolf tags.
    PemmyUnits::P004Filter models = bagOf(7);
    for (int used : {2, 3, 5, 7})
        models.filterList[used - 1].used = true;
    PemmyUnits::P004Filter spots = bagOf(3);
    for (int i = 0; i < 3; ++i) {
        const int tag = models.getFilerRandomData();
        // Both draws come before the skeleton is loaded, so a skeleton that fails to load leaves
        // its spot empty instead of passing it on. The code that walks and throws therefore checks
        // for a null character.
        const int spot = spots.getFilerRandomData();
        const std::string file = std::string(kNpcDir) + skeletonNameOf(tag) + "01";
        XKSkeletonAnimation* npc = XKSkeletonAnimation::createWithFile(file, kNpcScale);
        if (!npc) continue;
        npc->setScale(kNpcScale);
        // These are names of position markers in the layout, indexed by spot. Despite the names
        // they do not decide which model stands there: the model comes from its own bag, so the
        // wolf may stand at the "boy" marker.
        static const char* const kSpotLayers[] = {"boy", "primitive", "wolf"};
        eng::Node* spotLayer = m_sceneJson->getSubNode(kSpotLayers[spot - 1]);
        eng::Node* cover = m_sceneJson->getSubNode(spot == 1 ? "block_03Shadow" : spot == 2 ? "block1" : "block");
        const int coverZ = cover ? cover->getLocalZOrder() : 0;
        // The depth is taken relative to the scenery at the spot: one above "block_03Shadow" at
        // spot 1, two below "block1" at spot 2 and one below "block" at spot 3. Without the
        // scenery node the base is 0.
        const int z = spot == 1 ? coverZ + 1 : spot == 2 ? coverZ - 2 : coverZ - 1;
        if (spotLayer) npc->setPosition(spotLayer->getPosition());
        m_sceneJson->addChild(npc, z);
        if (spot == 2) practiceNpc = npc;
        npc->setTag(tag);
        npc->playAnimation("aniIdle", true);
        // The tag holds the model and the user tag holds the spot. getNpcSkelenById finds
        // characters by the user tag, and hitSound picks the voice by the tag.
        npc->setUserTag(static_cast<float>(spot));
        characters.emplace_back(npc);

        eng::Size body = tag == kModelBoyTag ? eng::Size(200, 250) : eng::Size(250, 300);
        if (spot == 2) body.height = 220;
        // The box is centred on the character except at spot 3, where the left edge is fixed at
        // -100. For the 200 wide boy that is still the centre; for a 250 wide model the box runs
        // from -100 to 150.
        const eng::Vec2 bodyAt = spot == 3 ? eng::Vec2(-100, 0) : eng::Vec2(-body.width / 2, 0);
        if (XKLayer* area = areaLayer(body, bodyAt, kBodyTag)) npc->addChild(area, kAreaZ);
        const eng::Vec2 headAt = tag == kModelBoyTag ? eng::Vec2(-5, 175) : eng::Vec2(-5, 200);
        // The head area marks a point for the splash of a hit: xueqiuAnm reads its position, while
        // checkNpcCrash tests the body area.
        if (XKLayer* head = areaLayer(eng::Size(10, 10), headAt, kHeadTag)) npc->addChild(head, kAreaZ);
    }
}

// The spot is stored as a float in the user tag, and small whole numbers survive the cast back
// exactly. Returns null when no character was made for the spot.
XKSkeletonAnimation* P008::getNpcSkelenById(int spot) const {
    for (const auto& npc : characters)
        if (static_cast<int>(npc->getUserTag()) == spot) return npc.get();
    return nullptr;
}

// ---- waves --------------------------------------------------------------------------------------

void P008::randomNpcHit() {
    // The old records and balls must go first, because setNpcHitInitStatus appends to the wave.
    resetNpcTatus();
    if (hits == 0) {
        setNpcHitInitStatus(1, 0);
    } else if (hits <= 4) {
        setNpcHitInitStatus(2, 0.5f);
    } else if (hits <= 9) {
        PemmyUnits::P004Filter count = bagOf(2);
        PemmyUnits::P004Filter d = bagOf(8);
        // A draw of 1 or 2 becomes 2 or 3 characters. The interval below is a draw of 1 to 8 plus
        // 10, in tenths, so a draw of 4 gives 1.4 s.
        const int n = count.getFilerRandomData() + 1;
        setNpcHitInitStatus(n, static_cast<float>(d.getFilerRandomData() + 10) * 0.1f);
    } else {
        setNpcHitInitStatus(3, static_cast<float>(XKUtils::randomInt(8) + 8) * 0.1f);
    }
}

// Appends one waiting record per character and moves nobody yet; npcCoolTime starts each one when
// its delay has passed. Count must not exceed 3, the number of spots in the bag.
void P008::setNpcHitInitStatus(int count, float interval) {
    for (auto& npc : characters)
        npc->stopAllAnimation();
    newWave = true;
    PemmyUnits::P004Filter spots = bagOf(3);
    PemmyUnits::P004Filter stays = bagOf(2);
    // One draw serves the whole wave, so its characters all wait the same 1 or 2 seconds between
    // arriving and throwing.
    const float stay = static_cast<float>(stays.getFilerRandomData());
    for (int i = 0; i < count; ++i) {
        npcHitStatus record;
        record.state = kNpcWaiting;
        record.spot = spots.getFilerRandomData();
        record.restartTimer = true;
        // The delay grows with the index: three characters at an interval of 0.5 get 0, 0.5 and 1
        // second.
        record.delay = static_cast<float>(i) * interval;
        record.stay = stay;
        record.character = getNpcSkelenById(record.spot);
        wave.push_back(record);
    }
}

// Polls the wave and sends out each record whose delay has passed. The timer starts on the first
// poll after the record was made, and comeOutStarted ensures that a record is started only once.
void P008::npcCoolTime() {
    for (size_t i = 0; i < wave.size(); ++i) {
        npcHitStatus& r = wave[i];
        if (r.restartTimer) {
            r.restartTimer = false;
            r.timerStart = XKUtils::millisecond();
        }
        if (newWave) {
            newWave = false;
            // Settled on the first record of a new wave, before any comparison. With -1 the very
            // first character passes at zero elapsed seconds, because 0 > -1. In later waves the
            // offset is 0 and the strict comparison makes even a delay of 0 wait until the elapsed
            // value rises above zero.
            waveOffset = firstWave ? -1 : 0;
            firstWave = false;
        }
        const float seconds = static_cast<float>((XKUtils::millisecond() - r.timerStart) / 1000);
        if (!(seconds > static_cast<float>(waveOffset) + r.delay) || r.comeOutStarted) continue;
        r.comeOutStarted = true;
        if (r.state != kNpcWaiting) continue;
        r.state = kNpcComingOut;
        if (gunMode && !gunCounting) beginCountGunCoolTime();
        updateNpcAndGitfMutex(0);
        updateGitfShow();
        // Scans the whole wave rather than taking this record, so the state must already be
        // kNpcComingOut here.
        npcMoveComeOut();
    }
}

// Walks out each record in the coming-out state, then chains the pause and the throw as one action
// sequence. movingOut keeps a character already on its way from starting a second walk when a
// later one is released.
void P008::npcMoveComeOut() {
    for (size_t i = 0; i < wave.size(); ++i) {
        updateNpcAndGitfMutex(0);
        npcHitStatus& r = wave[i];
        if (r.state != kNpcComingOut || r.movingOut || !r.character) continue;
        r.movingOut = true;
        const int a = XKUtils::randomInt(6) + 1;
        XKUtils::randomInt(10);
        const int b = XKUtils::randomInt(15);
        const int c = XKUtils::randomInt(2);
        // Both steps stay in the record because npcMoveComeBack needs them to undo exactly this
        // move. With a = 3, stepX is 30 and spot 1 moves by (100, 80), then later by (-100, -80).
        // Spot 1 does not use stepY.
        r.stepY = 10 * c + b + 10;
        r.stepX = 10 * a;
        eng::Vec2 by;
        if (r.spot == 1)
            by = eng::Vec2(130.0f - r.stepX, 80);
        else if (r.spot == 2)
            by = eng::Vec2(180.0f - r.stepX, r.stepY);
        else
            by = eng::Vec2(r.stepX - 220.0f, r.stepY);
        XKSkeletonAnimation* npc = r.character.get();
        npc->playAnimation("aniWalk", false);
        // The callbacks keep the index, not a reference, since the wave can be cleared or rebuilt
        // while the action runs. They check the index again before touching a record.
        const int record = static_cast<int>(i);
        npc->runAction(eng::Sequence::create({
            eng::MoveBy::create(kWalkTime, by),
            eng::CallFunction::create([this, record, npc] {
                if (record >= static_cast<int>(wave.size()) || wave[record].character != npc) return;
                // From here on checkNpcCrash accepts a hit. During the walk out the character
                // cannot be hit.
                wave[record].state = kNpcReady;
                npc->playAnimation("aniPrepare", true);
            }),
            eng::Delay::create(r.stay),
            eng::CallFunction::create([this, record] { npcThrow(record); }),
        }));
    }
}

// Queues the three parts of the throw and times the release to them. The state stays kNpcReady
// until the last part completes, so the child can still hit a character in mid-throw.
void P008::npcThrow(int record) {
    if (record >= static_cast<int>(wave.size()) || !wave[record].character) return;
    XKSkeletonAnimation* npc = wave[record].character.get();
    npc->playAnimation("aniThrow1", false);
    npc->addAnimation("aniThrow2", true, 0, 0);
    const skel::Animation* swing = npc->getAnimation("aniThrow2");
    const float d = swing ? swing->duration() : 0;
    npc->runAction(eng::Sequence::create({
        eng::Delay::create(2 * d + 0.2f),
        eng::CallFunction::create([this, record] { npcReleaseSnowball(record); }),
    }));
    npc->addAnimation("aniThrow3", false, 0, 2 * d);
    // There is one listener per character, and checkNpcCrash replaces this one when a hit lands.
    // Reaching kNpcThrown is what lets npcMoveComeBack send the character home.
    npc->completeListener = [this, record, npc](int track, int) {
        if (track != 0 || npc->getAnimationName(0) != "aniThrow3") return;
        if (record < static_cast<int>(wave.size()) && wave[record].character == npc) wave[record].state = kNpcThrown;
    };
}

// Makes the ball at the hand, picks its landing point and curve, and announces it by notification.
// The flight itself is started by snowBallMove.
void P008::npcReleaseSnowball(int record) {
    if (record >= static_cast<int>(wave.size()) || !wave[record].character) return;
    npcHitStatus& r = wave[record];
    XKSkeletonAnimation* npc = r.character.get();
    // The bone position goes from character space through world space to layout space, because the
    // ball is a child of the layout and not of the character.
    const eng::Vec2 start = m_sceneJson->convertToNodeSpace(npc->convertToWorldSpace(npc->getBonePosition("qiu")));
    eng::Vec2 target = start;
    if (eng::Node* screen = m_sceneJson->getSubNode("sceen")) {
        const eng::Size s = screen->getContentSize();
        // A random point inside the "sceen" node, with the lowest 100 points left out. Without
        // that node the target stays at the start.
        target = eng::Vec2(screen->getPositionX() + XKUtils::randomInt(static_cast<int>(s.width)),
                           screen->getPositionY() + XKUtils::randomInt(static_cast<int>(s.height) - 100) + 100);
    }
    // The control point lies halfway across and at 1.8 times the target's height, which bends the
    // path into a lob. From (200, 300) to (600, 400) it is (400, 720).
    const eng::Vec2 control(start.x + (target.x - start.x) * 0.5f, target.y * 1.8f);
    r.throwStart = start;
    r.throwTarget = target;
    r.throwControl = control;
    XKSprite* sprite = XKSprite::create(kNpcBallFile);
    if (!sprite) return;
    // Starts small and grows to 0.5 in flight, so the ball seems to come towards the viewer.
    sprite->setScale(0.1f);
    sprite->saveCurrentProperties();
    sprite->setPosition(start);
    m_sceneJson->addChild(sprite, kNpcBallZ);
    npcSnowball flying;
    flying.ball = sprite;
    if (ParticleSystemQuadEx* tail = ParticleSystemQuadEx::create(kTailFile)) {
        // Hidden and tiny until ballTailFollowBall first copies the ball's place, scale and
        // visibility; otherwise the tail would show at its default position.
        tail->setVisible(false);
        tail->setScale(0.01f);
        m_sceneJson->addChild(tail, kNpcBallZ - 1, kNpcTailTag);
        flying.tail = tail;
    }
    flying.start = start;
    flying.control = control;
    flying.target = target;
    flyingBalls.push_back(flying);
    // Posted after the ball has joined flyingBalls, since snowBallMove works from that list.
    eng::NotificationCenter::getInstance()->postNotification(kNpcSnowMessage, nullptr);
}

// Only the ball just thrown starts its flight: flying the earlier ones again would bring back a
// splash the child has wiped away and sound its splat a second time.
// Every ball of the wave is sent again, the earlier ones too, without stopping what they run: a
// ball still in flight ends at its first arrival (which stops both flights), and one that has
// arrived flies again, hidden, from its target to its target and splashes there once more.
void P008::snowBallMove(eng::RefCounted*) {
    for (const npcSnowball& flying : flyingBalls) {
        XKSprite* sprite = flying.ball.get();
        if (!sprite) continue;
        eng::BezierConfig path;
        path.controlPoint1 = flying.start;
        path.controlPoint2 = flying.control;
        path.endPosition = flying.target;
        // The callback holds a plain pointer to the ball. It stays valid because flyingBalls keeps
        // a reference, and resetNpcTatus stops the ball's actions before dropping it.
        sprite->runAction(eng::Sequence::create({
            eng::Spawn::create(
                {eng::BezierTo::create(kNpcBallFlight, path), eng::ScaleTo::create(kNpcBallFlight, 0.5f)}),
            eng::CallFunction::create([this, sprite] {
                Common::sound.play("P008:sfx_04");
                sprite->stopAllActions();
                // The ball is hidden, not removed; it stays in flyingBalls until resetNpcTatus
                // clears the list.
                sprite->setVisible(false);
                createEserrerSplash(sprite->getPosition());
                if (eng::Node* parent = sprite->getParent())
                    if (eng::Node* tail = parent->getChildByTag(kNpcTailTag)) tail->setVisible(false);
            }),
        }));
    }
}

// Ball and tail share the layout as parent, so the position can be copied without conversion.
// Copying the visibility also hides the tail once its ball has landed.
void P008::ballTailFollowBall(float) {
    for (npcSnowball& flying : flyingBalls) {
        if (!flying.tail) continue;
        flying.tail->setPosition(flying.ball->getPosition());
        flying.tail->setScale(flying.ball->getScale());
        flying.tail->setVisible(flying.ball->isVisible());
    }
}

// Drops the wave and its balls, including those still in flight. Pending callbacks then fail their
// index check against the empty wave and do nothing.
void P008::resetNpcTatus() {
    wave.clear();
    for (npcSnowball& flying : flyingBalls) {
        flying.ball->stopAllActions();
        flying.ball->removeFromParent();
        if (flying.tail) flying.tail->removeFromParent();
    }
    flyingBalls.clear();
}

// Sends home the characters that have finished throwing or finished reacting to a hit. The move is
// the exact negative of the one in npcMoveComeOut, so the two sets of constants must change
// together.
void P008::npcMoveComeBack() {
    for (size_t i = 0; i < wave.size(); ++i) {
        npcHitStatus& r = wave[i];
        if ((r.state != kNpcThrown && r.state != kNpcHitOver) || r.goingBack || !r.character) continue;
        r.goingBack = true;
        eng::Vec2 by;
        if (r.spot == 1)
            by = eng::Vec2(r.stepX - 130.0f, -80);
        else if (r.spot == 2)
            by = eng::Vec2(r.stepX - 180.0f, -static_cast<float>(r.stepY));
        else
            by = eng::Vec2(220.0f - r.stepX, -static_cast<float>(r.stepY));
        // Leaving kNpcThrown also closes the window for hits, as checkNpcCrash accepts only
        // kNpcReady and kNpcThrown.
        r.state = kNpcGoingBack;
        XKSkeletonAnimation* npc = r.character.get();
        npc->setSlotOpacity("qiu", 0);
        npc->playAnimation("aniWalk", false);
        const int record = static_cast<int>(i);
        npc->runAction(eng::Sequence::create({
            eng::MoveBy::create(kWalkTime, by),
            eng::CallFunction::create([this, record, npc] {
                if (record >= static_cast<int>(wave.size()) || wave[record].character != npc) return;
                wave[record].back = true;
                wave[record].state = kNpcBack;
                // Only the last character to arrive gets past this loop, so the next wave starts
                // once. With three records, the first two callbacks return here.
                for (const npcHitStatus& other : wave)
                    if (!other.back) return;
                npc->playAnimation("aniIdle", true);
                // Both branches empty the wave, and randomNpcHit fills it again, so no record may
                // be used after this point.
                if (timeUp)
                    wave.clear();
                else
                    randomNpcHit();
            }),
        }));
    }
}

// ---- the child's snowball against the characters ---------------------------------------------------

bool P008::ballCanHit() const {
    XKSprite* sprite = ball ? ball->getBall() : nullptr;
    return sprite && ball->getBallPassHigest() && sprite->isVisible();
}

// The type must be set first, because createGift reads it to decide how the ball comes back.
void P008::ballComeBackPlain() {
    ball->setGitfType(kGitfPlain);
    ball->createGift();
}

// Handles at most one hit per call: the first record in wave order that the ball touches wins, and
// the ball is then brought back.
bool P008::checkNpcCrash() {
    for (size_t i = 0; i < wave.size(); ++i) {
        if (!ballCanHit()) return false;
        npcHitStatus& r = wave[i];
        if ((r.state != kNpcReady && r.state != kNpcThrown) || !r.character) continue;
        XKSprite* sprite = ball->getBall();
        eng::Node* body = r.character->getChildByTag(kBodyTag);
        // Spot 1 tests the ball against the body at full factors; the other spots swap the two
        // nodes and use 0.5, so the arguments cannot be merged into one call.
        const bool hit = r.spot == 1 ? PemmyUtils::isNodeInOtherNode(m_sceneJson, sprite, body, 1.0f, 1.0f, 1)
                                     : PemmyUtils::isNodeInOtherNode(m_sceneJson, body, sprite, 0.5f, 0.5f, 1);
        if (!hit) continue;
        if (r.counted) return true;
        XKSkeletonAnimation* npc = r.character.get();
        Common::sound.play("P008:sfx_03");
        // Cleared so that npcMoveComeBack will take this record once the hit animations have
        // ended.
        r.goingBack = false;
        r.counted = true;
        results[kResNpc] = true;
        npc->stopAllAnimation();
        // Cancels the pending pause, throw or release. A ball already released runs its own
        // actions and flies on.
        npc->stopAllActions();
        // The scale depends on giftKind, which xueqiuAnm sets back to 0, so this must come first.
        if (hitSplash) hitSplash->setScale(giftKind == 1 ? 0.4f : 0.2f);
        // Must run before the ball is brought back, because the burst takes its x from the ball's
        // current position.
        xueqiuAnm(npc->getChildByTag(kHeadTag), 0);
        ballComeBackPlain();
        hitSound(npc);
        npc->playAnimation("aniHit1", false);
        npc->addAnimation("aniHit2", true);
        npc->addAnimation("aniHit3", false);
        r.state = kNpcHit;
        r.restartTimer = false;
        addWord(npc);
        const int record = static_cast<int>(i);
        // Replaces the listener left by npcThrow. The end of "aniHit3" gives kNpcHitOver, from
        // which the character walks home.
        npc->completeListener = [this, record, npc](int track, int) {
            if (track != 0 || npc->getAnimationName(0) != "aniHit3") return;
            if (record < static_cast<int>(wave.size()) && wave[record].character == npc)
                wave[record].state = kNpcHitOver;
        };
        if (giftPending) hitMark = ++giftPendingCount;
        // Raised before setPeopleNum, which shows the new value and compares it with the
        // milestones. The same count sets the size of the next wave in randomNpcHit.
        ++hits;
        setPeopleNum();
        return true;
    }
    return false;
}

// ---- the yard's decorations ---------------------------------------------------------------------------

bool P008::chechLingDangCrash() { return false; }

// The flag in results limits the lamp to one reaction for as long as it stays set.
bool P008::checkDengCrash() {
    XKSkeletonAnimation* lamp = m_sceneJson->getSubSkeleton("trigger_04");
    if (results[kResTrigger04] || !ballCanHit() || !lamp) return false;
    if (!PemmyUtils::isNodeInOtherNode(m_sceneJson, ball->getBall(), lamp, 1.5f, 1.0f, 1)) return false;
    results[kResTrigger04] = true;
    decorationReacts(lamp);
    return true;
}

// The burst at the ball, the decoration's own hit and the splat; the ball flies on.
void P008::decorationReacts(XKSkeletonAnimation* decoration) {
    if (hitSplash) hitSplash->setScale(0.2f);
    xueqiuAnm(nullptr, 0);
    decoration->playAnimation("aniHit", false);
    Common::sound.play("P008:sfx_04");
}

// Unlike the lamp, the car ends the ball's flight.
bool P008::chechCarCrash() {
    XKSprite* car = m_sceneJson->getSubSprite("block3");
    if (results[kResCar] || !ballCanHit() || !car) return false;
    if (!PemmyUtils::isNodeInOtherNode(m_sceneJson, ball->getBall(), car, 0.6f, 0.6f, 1)) return false;
    results[kResCar] = true;
    Common::sound.play("P008:sfx_06");
    car->stopAllActions();
    if (XKSprite* lights = m_sceneJson->getSubSprite("block_03B")) {
        lights->setVisible(false);
        eng::Node* l = lights;
        // The blinking runs on the car, so stopping the car's actions also ends an earlier blink.
        // Each round is 0.2 s dark and 0.2 s lit; three rounds take 1.2 s and leave the lights
        // hidden.
        car->runAction(eng::Repeat::create(eng::Sequence::create({
                                               eng::Delay::create(0.2f),
                                               eng::CallFunction::create([l] { l->setVisible(true); }),
                                               eng::Delay::create(0.2f),
                                               eng::CallFunction::create([l] { l->setVisible(false); }),
                                           }),
                                           3));
    }
    if (hitSplash) hitSplash->setScale(0.2f);
    // With no node given, the burst appears at the ball, so the ball may be brought back only
    // afterwards.
    xueqiuAnm(nullptr, 0);
    ballComeBackPlain();
    return true;
}

// Keeps no flag in results, so the ornament can react again to a later throw.
bool P008::checkQiuCrash() {
    XKSkeletonAnimation* ornament = m_sceneJson->getSubSkeleton("trigger_03");
    if (!ballCanHit() || !ornament) return false;
    if (!PemmyUtils::isNodeInOtherNode(m_sceneJson, ball->getBall(), ornament, 1.0f, 1.0f, 1)) return false;
    decorationReacts(ornament);
    return true;
}

bool P008::chechXueRenCrash() {
    XKSkeletonAnimation* snowman = m_sceneJson->getSubSkeleton("trigger_02");
    if (results[kResTrigger02] || !ballCanHit() || !snowman) return false;
    if (!PemmyUtils::isNodeInOtherNode(m_sceneJson, snowman, ball->getBall(), 0.5f, 0.5f, 1)) return false;
    if (hitSplash) hitSplash->setScale(0.2f);
    // The ball may return before the burst here, since xueqiuAnm in mode 1 places it by the
    // snowman and not by the ball.
    ballComeBackPlain();
    xueqiuAnm(snowman, 1);
    results[kResTrigger02] = true;
    snowman->playAnimation("aniHit", false);
    Common::sound.play("P008:sfx_04");
    return true;
}

// ---- hit feedback -----------------------------------------------------------------------------------

void P008::xueqiuAnm(eng::Node* node, int mode) {
    if (!hitSplash) return;
    eng::Node* scene = this;
    auto inScene = [scene](eng::Node* n) {
        return scene->convertToNodeSpace(n->getParent()->convertToWorldSpace(n->getPosition()));
    };
    XKSprite* sprite = ball ? ball->getBall() : nullptr;
    eng::Vec2 at;
    if (!node) {
        if (!sprite) return;
        at = inScene(sprite);
    } else if (mode == 0) {
        const eng::Vec2 head = scene->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
        // With the ball at x 500 and the head at (460, 300) the burst lands at (500, 310). Without
        // a ball the head's own x is used.
        at = eng::Vec2(sprite ? inScene(sprite).x : head.x, head.y + 10);
    } else if (mode == 3) {
        at = inScene(node) + eng::Vec2(-40, 60);
    } else {
        at = inScene(node) + eng::Vec2(0, 40);
    }
    // The burst lives in the layout, which sits at the scene's origin scaled 1:1 on the design screen.
    hitSplash->setPosition(m_sceneJson->convertToNodeSpace(scene->convertToWorldSpace(at)));
    hitSplash->setTimeScale(1.0f);
    hitSplash->playAnimation("aniHit", false);
    giftKind = 0;
}

void P008::hitSound(XKSkeletonAnimation* character) {
    switch (character->getTag()) {
    case kModelBoyTag:
        Common::sound.play("P008:boy_hit");
        break;
    case kModelPrimitiveTag:
        Common::sound.play("P008:primitive_hit");
        break;
    default:
        Common::sound.play("P008:wolf_hit");
        break;
    }
}

void P008::addWord(XKSkeletonAnimation* character) {
    static const char* const kWords[] = {"AW.png", "OOF.png", "OUCH.png"};
    PemmyUnits::P004Filter bag = bagOf(3);
    const int word = bag.getFilerRandomData();
    XKSprite* sprite = XKSprite::create((std::string(kWordDir) + kWords[word - 1]).c_str());
    if (!sprite) return;
    // The word is a child of the character and inherits its scale, so dividing by that scale keeps
    // the word the same size on screen. At scale 0.5, s is 0.42; the factor is 2.1, or 1.47 for
    // the third word, and the final scale is 0.6 times that.
    const double s = 0.21 / static_cast<double>(character->getScale());
    const float factor = static_cast<float>(word == 3 ? 3.5 * s : 5.0 * s);
    sprite->setRotation(15);
    sprite->setScale(0.6f);
    sprite->saveCurrentProperties();
    sprite->setPosition(eng::Vec2(-130, 400));
    character->addChild(sprite);
    sprite->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(0.1f, factor * 0.6f), eng::FadeIn::create(0.1f)}),
        eng::FadeOut::create(0.5f),
    }));
    // The word fades in for 0.1 s and out for 0.5 s; the last 0.1 s is a margin so that it is not
    // removed before the fade has ended.
    sprite->runActionDelayRemoveSelf(0.1f + 0.5f + 0.1f);
}

// Called after hits has been raised. Plays the tone when the count equals a milestone, pulses the
// text layer and updates the counter. The pulse uses absolute scales ending at 1.0, so repeated
// pulses do not add up.
void P008::setPeopleNum() {
    for (int milestone : toneMilestones)
        if (milestone == hits) Common::sound.play("Pemmy:tone");
    if (XKLayer* layer = m_sceneJson->getSubLayer("layerText"))
        layer->runAction(eng::Sequence::create({eng::ScaleTo::create(0.15f, 1.15f), eng::ScaleTo::create(0.1f, 0.85f),
                                                eng::ScaleTo::create(0.07f, 1.1f), eng::ScaleTo::create(0.05f, 1.0f)}));
    if (hitCounter) setCountTime(hitCounter.get(), hits);
}
