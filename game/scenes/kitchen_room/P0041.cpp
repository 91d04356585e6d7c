// Contents: 1. registration and tables  2. building  3. choosing the sock  4. the lines run in and
//           the countdown  5. knitting frames  6. catches, misses, score  7. the end
#include "game/scenes/kitchen_room/P0041.h"

#include "engine/actions/Actions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/core/Touch.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/ClippingNode.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/kitchen_room/RoomText.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <cmath>
#include <cstdint>

namespace {

// A static object, so its constructor runs with no call from the scene code. It binds the scene id
// kP004Sock to the function that builds the scene and the one that preloads its layout.
PLoader s_loader(kP004Sock, &P0041::createSceneNode, &P0041::asyncLoadSceneResource);

// The tables below are indexed by side, kLeft before kRight. The animation names double as the
// state of the hands: collideTest and onNeedleSkComplete compare the running name with these
// entries, so a renamed skeleton animation must be changed here too.
const char* const kSegmentNames[2][2] = {{"lineleft0", "lineleft1"}, {"lineright0", "lineright1"}};
const char* const kNeedleSlots[2] = {"l", "r"};
const char* const kKnitAnimations[2] = {"aniKnittingl", "aniKnittingr"};
const char* const kGoodAnimations[2] = {"aniGoodl", "aniGoodr"};
const char* const kMissAnimations[2] = {"aniMissl", "aniMissr"};
const char* const kHandMarks[2] = {"handLeft", "handRight"};
const char* const kBallSound = "P004:sfx_03";
constexpr float kKnitTimeScale = 10;
constexpr float kReactTimeScale = 2;
constexpr float kSegmentTilt = 5;
constexpr float kBasketRaise = 325;
constexpr float kHandsBelow = -200;
constexpr float kMusicAfterGo = 5.1f;
constexpr float kCountdownPause = 0.5f;
constexpr int kZAbove = 9999;
constexpr int kZProgressClip = 999;
// User tag put on a knot once showTip has flashed the hand for it; fresh knots start at 0.
constexpr int kHinted = 1;

// Looked up as number - 1. The same number, 1 to 5, also picks the knot picture, the yarn picture
// and the ball skin in showMakeSock, so the order here must match those files.
const eng::Rgb8 kNeedleColours[] = {{207, 35, 40}, {245, 227, 28}, {15, 230, 255}, {156, 224, 48}, {255, 255, 255}};

// Gives the node's position point in world space, not a corner of its rectangle. A node without a
// parent returns its own position unchanged.
eng::Vec2 worldOf(eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// A pop of a score sprite: from half size, up 5 px, then fading while rising 5 px more.
eng::FiniteTimeAction* scorePop() {
    // The caller sets the half scale first. FadeIn of zero seconds makes the sprite opaque at
    // once, which is needed because these sprites rest at opacity 0. The pop lasts 1.1 s and
    // leaves the sprite transparent and 10 px higher.
    return eng::Sequence::create(
        eng::Show::create(), eng::FadeIn::create(0), eng::ScaleTo::create(0.1f, 1.0f),
        eng::MoveBy::create(0.5f, eng::Vec2(0, 5)),
        eng::Spawn::create(eng::FadeOut::create(0.5f), eng::MoveBy::create(0.5f, eng::Vec2(0, 5))));
}

} // namespace

// ---- 1. registration and tables -------------------------------------------------------------------

const P0041::KnotEntry P0041::kKnotTable[2][kKnotsPerCycle] = {
    {{2.56f, 1}, {8.32f, 2}, {10.8f, 3}, {15.0f, 2}, {18.56f, 2}, {22.12f, 2}, {25.68f, 1}, {28.68f, 2}},
    {{0.0f, 2}, {6.12f, 1}, {9.24f, 2}, {13.24f, 4}, {16.8f, 4}, {20.12f, 3}, {23.88f, 1}, {26.56f, 1}}};
// Timer value after the last knot of a cycle. Left: last knot at 28.68, restart at -0.76, a cycle
// of 29.44 s. Right: 26.56 + 2.88, also 29.44 s. Keep the two sums equal when editing the times,
// or the sides drift apart.
const float P0041::kCycleRestart[2] = {-0.76f, -2.88f};
// One row per sock, as {right colour, left colour}. The first sock, {4, 1}, gets colour 4 on the
// right and colour 1 on the left.
const int P0041::kPatterns[5][2] = {{4, 1}, {5, 4}, {2, 4}, {3, 5}, {5, 1}};

eng::Node* P0041::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0041>(arg); }

void P0041::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

P0041::~P0041() = default;

// Both builders read m_sceneJson, so a layout that fails to load ends init here. The board is only
// placed out of view at this point; it slides in once the enter transition is over.
bool P0041::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    initChooseBoard();
    initMakeSock();
    return true;
}

void P0041::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    showBoard();
}

// ---- 2. building ----------------------------------------------------------------------------------

void P0041::initChooseBoard() {
    m_board = m_sceneJson->getSubSprite("board");
    // Only the current position changes. The saved one still holds the place on screen that
    // showBoard slides to.
    m_board->setPositionY(-m_board->getContentSize().height);
    for (int n = 1; n <= kSockCount; ++n) {
        XKSprite* sock = m_sceneJson->getSubSprite(pemmyroom::numbered("sock%02d", n));
        // The file name is the sock number followed by a random variant number. onSockClick takes
        // texture and file name from this sprite again, so the flying sock, the shadow and the
        // progress bar all show the same variant.
        const std::string file = "game/p004_pemmyroom/sock/socktype/sock" + std::to_string(n) +
                                 std::to_string(XKUtils::randomInt(3) + 1) + ".png";
        sock->loadSpriteTexture(file.c_str(), false, true);
        // The callbacks capture the sock as a plain pointer, since a counted reference held by the
        // sock's own callback would keep it alive for ever.
        sock->setOnTouchAble([sock](eng::Node*, XKTouchEvent*) {
            sock->setScale(0.95f);
            return true;
        });
        // Once the finger has moved too far to count as a click, the pressed look is undone before
        // the touch ends.
        sock->setOnWillMoveTo([sock](eng::Node*, XKTouchEvent*) {
            if (!sock->isClick()) sock->setScale(1);
            return false;
        });
        sock->setOnTouchEnded([sock](eng::Node*, XKTouchEvent*) { sock->setScale(1); });
        sock->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onSockClick(node, event); });
        sock->noClickMoveEffect();
        // The tag is the zero-based row of kPatterns that showMakeSock reads through m_chosenSock.
        sock->setTag(n - 1);
        XKUtils::setNodeAnchorPoint(sock, eng::Vec2(0.5f, 0.5f));
    }
}

void P0041::initMakeSock() {
    m_basket = m_sceneJson->getSubLayer("basket");
    m_time = m_sceneJson->getSubSprite("time");
    m_resultLayer = m_sceneJson->getSubLayer("resultLayer");
    m_scoreLayer = m_sceneJson->getSubLayer("score");
    m_hands = m_sceneJson->getSubSkeleton("hands");
    // Completions on track 0 drive the hands from knitting to reaction and back to idle; other
    // tracks are ignored.
    m_hands->completeListener = [this](int track, int) {
        if (track == 0) onNeedleSkComplete();
    };
    m_hands->playAnimation("aniIdle", true, 0);
    PemmyUtils::layerChange(m_hands.get(), this, 1);
    // Must come after the change of parent and before the hands are lowered: the saved position is
    // then the raised one in the new parent's space, and needleMoveIn returns to it.
    m_hands->saveCurrentProperties();
    m_hands->setPositionY(kHandsBelow);
    for (int side = kLeft; side <= kRight; ++side) {
        m_balls[side] = m_sceneJson->getSubSkeleton(side == kLeft ? "ball01" : "ball02");
        m_balls[side]->setTimeScale(0.4f);
        m_knotTemplates[side] = m_sceneJson->getSubSprite(side == kLeft ? "knot01" : "knot02");
    }
    m_miss = m_sceneJson->getSubSprite("miss");
    m_great = m_sceneJson->getSubSprite("greathint");
    m_comboSprite = m_sceneJson->getSubSprite("combo");
    m_number = m_sceneJson->getSubSprite("number");
    m_number10 = m_sceneJson->getSubSprite("number10");
    for (XKSprite* s : {m_miss.get(), m_great.get(), m_comboSprite.get(), m_number.get(), m_number10.get()})
        s->setOpacity(0);

    for (int side = kLeft; side <= kRight; ++side)
        for (int i = 0; i < 2; ++i) {
            m_segments[side][i] = m_sceneJson->getSubSprite(kSegmentNames[side][i]);
            m_segments[side][i]->setRotation(side == kLeft ? kSegmentTilt : -kSegmentTilt);
        }
    // With the 5 degree tilt, a is 85 degrees, so the left direction is about (-0.087, -0.996) and
    // the right one (0.087, -0.996). Both are unit vectors pointing down and outward along the
    // yarn, so moveLines can multiply them by a distance in pixels. The rotation must already be
    // set.
    const float a = (90 - m_segments[kLeft][0]->getRotation()) * float(M_PI) / 180;
    m_direction[kLeft] = eng::Vec2(-std::cos(a), -std::sin(a));
    m_direction[kRight] = eng::Vec2(std::cos(a), -std::sin(a));
    for (int side = kLeft; side <= kRight; ++side) {
        XKSprite* lower = m_segments[side][0].get();
        // Stepping back against the direction by one segment height puts the second segment end to
        // end above the first.
        m_segments[side][1]->setPosition(lower->getPosition() - m_direction[side] * lower->getContentSize().height);
        m_upper[side] = m_segments[side][1];
    }
    // During the run-in updateLine only moves yarn and balls; knots, hints and hit tests wait
    // until this is cleared.
    m_runningIn = true;
    m_distance = {0, 0};
    m_lineSpeed = kRunInSpeed;

    // The yarn is hidden wherever the mask is opaque.
    XKSprite* mask = m_sceneJson->getSubSprite("mask");
    // Read before the mask leaves its parent, because worldOf needs that parent for the
    // conversion.
    const eng::Vec2 maskAt = worldOf(mask);
    // Holds the mask while it has no parent, until the clipping node has taken it as its stencil.
    eng::RefPtr<XKSprite> keep(mask);
    mask->removeFromParentAndCleanup(false);
    mask->setPosition(maskAt);
    eng::ClippingNode* lines = eng::ClippingNode::create(mask);
    lines->setInverted(true);
    // With a threshold of 0, pixels with any opacity at all count as part of the mask.
    lines->setAlphaThreshold(0);
    // At the scene's origin the world position given to the mask also serves as its local
    // position.
    lines->setPosition(eng::Vec2());
    addChild(lines);
    for (auto& side : m_segments)
        for (auto& segment : side)
            PemmyUtils::layerChange(segment.get(), lines, 0);

    m_caught = m_combo = m_missed = 0;
    m_timer = {0, 0};
    m_index = {0, 0};
    m_boundsLive = true;
    XKLayer* touch = m_sceneJson->getSubLayer("touchLayer");
    touch->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onBgClick(node, event); });
    // Taps stay off until the countdown reaches its last picture; endGame turns them off again.
    touch->setEnabled(false, false);
    m_basket->setPositionY(m_basket->getSavedPosition().y + kBasketRaise);

    XKSprite* bar = m_sceneJson->getSubSprite("sockprogress");
    const int barZ = bar->getLocalZOrder();
    const eng::Vec2 barAt = bar->getPosition();
    // As with the mask, this reference bridges the time between leaving the layout and being held
    // by the progress timer. Z order and position are read beforehand.
    eng::RefPtr<XKSprite> barKeep(bar);
    bar->removeFromParentAndCleanup(false);
    m_progress = eng::ProgressTimer::create(bar);
    m_progress->setType(eng::ProgressTimer::Type::BAR);
    // Midpoint (0, 0) with a change rate of (0, 1) makes the bar fill upwards from its bottom edge
    // at full width.
    m_progress->setMidpoint(eng::Vec2(0, 0));
    m_progress->setBarChangeRate(eng::Vec2(0, 1));
    m_progress->setPercentage(0);
    m_progress->setPosition(barAt);
    m_progressEdge = m_sceneJson->getSubSprite("mask2");
    XKSprite* edge = m_progressEdge.get();
    edge->setAnchorPoint(eng::Vec2(0.5f, 1));
    // The top of this sprite starts half a bar height below the bar's position. It is the stencil
    // of the clip around the bar, so the bar shows only where the sprite has risen over it. The
    // position saved next is the zero level for showProgress.
    edge->setPosition(barAt.x, barAt.y - bar->getContentSize().height * bar->getScaleY() / 2);
    edge->saveCurrentProperties();
    eng::RefPtr<XKSprite> edgeKeep(edge);
    edge->removeFromParentAndCleanup(false);
    eng::ClippingNode* fill = eng::ClippingNode::create(edge);
    fill->setInverted(false);
    fill->setAlphaThreshold(0);
    fill->addChild(m_progress.get(), barZ);
    m_resultLayer->addChild(fill, kZProgressClip);
    m_resultLayer->setPositionX(m_resultLayer->getPositionX() - m_visibleOrigin.x);
    m_resultLayer->saveCurrentProperties();
}

// Gives 4 with no knots, plus every child still attached to a segment. That includes knots already
// scored that are waiting to be removed.
int P0041::lineNodeCount() const {
    int count = 0;
    for (const auto& side : m_segments)
        for (const auto& segment : side)
            count += 1 + static_cast<int>(segment->getChildrenCount());
    return count;
}

// ---- 3. choosing the sock -------------------------------------------------------------------------

void P0041::showBoard() {
    runActionDelay(0.5f, [] { Common::sound.play("Common:sfx_03"); });
    InteractiveAnimation::move(m_board.get(), ZPAniTypeMoveSlowGlide, m_board->getSavedPosition(), 0.5f, 0, eng::Vec2(),
                               1.0f);
}

void P0041::onSockClick(eng::Node* node, XKTouchEvent*) {
    auto* sock = dynamic_cast<XKSprite*>(node);
    if (!sock) return;
    XKSprite* shadow = m_sceneJson->getSubSprite("sockShadow");
    // The swap happens on the sprite inside the timer, so the bar fills up as the chosen sock.
    m_progress->getSprite()->setTexture(sock->getTexture());
    m_progress->setSprite(m_progress->getSprite());
    shadow->loadSpriteTexture(sock->getSpriteFileName().c_str(), false, true);
    // The board leaves while the sock flies, and the end of its slide starts the knitting setup.
    // If the clone below fails, only the flight is lost and the game still goes on.
    InteractiveAnimation::moveWithEndFunc(m_board.get(), ZPAniTypeMoveBackOut,
                                          eng::Vec2(m_board->getSavedPosition().x, -m_board->getContentSize().height),
                                          [this] { showMakeSock(); });
    m_chosenSock = sock->getTag();
    auto* flying = dynamic_cast<XKSprite*>(sock->cloneToNode(m_resultLayer.get(), kZAbove, false, false));
    if (!flying) return;
    XKUtils::setNodeAnchorPoint(flying, eng::Vec2(0.5f, 0.5f));
    PemmyUtils::playParticleInNode(flying, "particles/itemtail.plist",
                                   eng::Vec2(flying->getContentSize().width / 2, flying->getContentSize().height / 2));
    const eng::Vec2 from = flying->getPosition();
    const eng::Vec2 to = shadow->getPosition();
    // The end point comes first, then the two control points. From (400, 300) to (700, 200) the
    // controls are (250, 500) and (400, 350), so the sock swings out to the left and up before it
    // drops on the shadow.
    const eng::BezierConfig path{to, eng::Vec2(from.x - 150, to.y + from.y), eng::Vec2(from.x, to.y + 150)};
    eng::RefPtr<XKSprite> shadowKeep(shadow);
    // The turn is a full 360 degrees, so the sock lands upright. The grey shadow takes its place
    // as the clone hides and removes itself, and the captured reference keeps the shadow alive
    // until then.
    flying->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::BezierTo::create(0.7f, path), eng::RotateBy::create(0.7f, 360)),
                              eng::Hide::create(), eng::CallFunction::create([shadowKeep] {
                                  shadowKeep->setVisible(true);
                                  shadowKeep->setOpacity(255);
                                  shadowKeep->setGrayEnabled(true, true);
                              }),
                              eng::RemoveSelf::create(true)));
}

// Colours the slot for numbers 1 to 5 and turns it black for any other number. Alpha stays as it
// was, and an unknown slot name is ignored. Number 1 gives a red of 207 / 255, about 0.81.
void P0041::setNeedleColor(const char* slot, int number) {
    skel::Slot* found = m_hands->findSlot(slot);
    if (!found) return;
    const eng::Rgb8 c = number >= 1 && number <= 5 ? kNeedleColours[number - 1] : eng::Rgb8(0, 0, 0);
    found->color.r = c.r / 255.0f;
    found->color.g = c.g / 255.0f;
    found->color.b = c.b / 255.0f;
}

void P0041::showMakeSock() {
    m_time->setVisible(false);
    // The user tag carries the next countdown number, read by countDownAction.
    m_time->setUserTag(3);
    for (XKLayer* layer : {m_basket.get(), m_resultLayer.get(), m_scoreLayer.get()})
        layer->setVisible(true);
    const int right = kPatterns[m_chosenSock][0];
    const int left = kPatterns[m_chosenSock][1];
    for (const char* slot : {"xian02", "maoxian-b1", "maoxian-b2"})
        setNeedleColor(slot, right);
    for (const char* slot : {"maoxian-a1", "maoxian-a2"})
        setNeedleColor(slot, left);
    const int colours[2] = {left, right};
    for (int side = kLeft; side <= kRight; ++side) {
        const int c = colours[side];
        // spawnKnots clones these templates, so the colour has to be set before the first knot
        // appears.
        m_knotTemplates[side]->loadSpriteTexture(
            pemmyroom::numbered("game/p004_pemmyroom/sock/knots/knot%02da.png", c).c_str(), false, true);
        for (auto& segment : m_segments[side])
            segment->loadSpriteTexture(pemmyroom::numbered("game/p004_pemmyroom/sock/balls/yarn%02d.png", c).c_str(),
                                       false, true);
        m_balls[side]->setSkin(pemmyroom::numbered("p001_ball%02d", c));
    }
    m_basket->runAction(
        eng::Sequence::create(eng::Delay::create(1.0f), eng::MoveTo::create(1.0f, m_basket->getSavedPosition()),
                              eng::CallFunction::create([this] {
                                  // Interval 0 runs the step every frame, with a repeat count that
                                  // stands for endless. After the board is gone the basket waits 1
                                  // s, drops for 1 s, and the yarn starts 1 s later. kLineKey lets
                                  // stopLines cancel it.
                                  schedule([this](float dt) { updateLine(dt); }, 0, UINT32_MAX - 1, 1.0f, kLineKey);
                              })));
}

// ---- 4. the lines run in and the countdown --------------------------------------------------------

void P0041::moveLines(float h) {
    // Moves both sides by h pixels and adds h to the distances that the run-in, recycleSegments
    // and spawnKnots rely on. Knots are children of the segments and ride along.
    for (int side = kLeft; side <= kRight; ++side) {
        m_distance[side] += h;
        for (auto& segment : m_segments[side])
            segment->setPosition(segment->getPosition() + m_direction[side] * h);
    }
}

void P0041::restartBalls(bool withSound) {
    for (int side = kLeft; side <= kRight; ++side) {
        XKSkeletonAnimation* ball = m_balls[side].get();
        // Called every frame, so a ball still in the middle of its animation is left alone;
        // restarting it would freeze it on its first pose. The sound hangs on the right ball
        // alone, so the pair does not play it twice.
        if (!ball->getAnimationName(0).empty() && !ball->isSkeletonAniCompleted(0)) continue;
        ball->playAnimation("animation", true, 0);
        if (withSound && side == kRight) Common::sound.play(kBallSound);
    }
}

void P0041::stopLines() {
    unschedule(kLineKey);
    for (auto& ball : m_balls)
        ball->stopAllAnimation();
    Common::sound.stop(kBallSound);
}

void P0041::needleMoveIn() {
    InteractiveAnimation::move(m_hands.get(), ZPAniTypeMoveMediumGlide, m_hands->getSavedPosition(), 0, 0, eng::Vec2(),
                               1.0f);
    // The speed changes while the lines stand still; countDownAction schedules them again at the
    // new speed.
    m_lineSpeed = kKnitSpeed;
    m_time->runActionDelay(kCountdownPause, [this] {
        Common::sound.play("Common:sfx_05");
        countDownAction();
    });
}

// Calls itself through a delay, with the number kept in the user tag: 3, 2, 1, then 0 for the go
// picture, which ends the chain. Each number stays for the length of its show effect plus 0.5 s.
void P0041::countDownAction() {
    const int n = static_cast<int>(m_time->getUserTag());
    const std::string file =
        n != 0 ? pemmyroom::numbered("game/p000_general/%d.png", n) : std::string("game/p000_general/combo/gohint.png");
    m_time->loadSpriteTexture(file.c_str(), false, true);
    m_time->setUserTag(static_cast<float>(n - 1));
    const float shown = InteractiveAnimation::show(m_time.get(), ZPAniTypeShowSettle, 0, 1.0f, 0.3f, nullptr, nullptr);
    if (n != 0) {
        m_time->runActionDelay(shown + kCountdownPause, [this] {
            m_time->setVisible(false);
            countDownAction();
        });
        return;
    }
    m_time->runActionDelay(shown + kCountdownPause, [this] { m_time->setVisible(false); });
    // Reached only at 0. Taps are enabled at once, while the yarn starts 0.5 s later and the music
    // 5.1 s later.
    m_knitting = true;
    schedule([this](float dt) { updateLine(dt); }, 0, UINT32_MAX - 1, kCountdownPause, kLineKey);
    runActionDelay(kMusicAfterGo, [] { Common::sound.playBackgroundMusic("BGM:P004", -1); });
    m_sceneJson->getSubLayer("touchLayer")->setEnabled(true, false);
}

// ---- 5. knitting frames ---------------------------------------------------------------------------

void P0041::updateLine(float dt) {
    // Runs each frame in two phases. The run-in lasts until both sides have travelled one segment
    // height, then stops the lines and brings in the hands. After the countdown the same function
    // does the knitting.
    moveLines(dt * m_lineSpeed);
    if (m_runningIn) {
        restartBalls(true);
        const bool leftIn = m_distance[kLeft] >= m_segments[kLeft][0]->getContentScaleSize().height;
        const bool rightIn = m_distance[kRight] >= m_segments[kRight][0]->getContentScaleSize().height;
        if (!leftIn || !rightIn) return;
        m_runningIn = false;
        // Recycling and knot placement count from here, so the run-in distance must not carry
        // over.
        m_distance = {0, 0};
        stopLines();
        needleMoveIn();
        return;
    }
    restartBalls(false);
    // Recycling goes before spawning, so a new knot lands on the segment that is now the upper one
    // and at a distance already reduced by one height.
    recycleSegments();
    spawnKnots(dt);
    if (m_caught == 0) showTip();
    // Catches are tested before misses: a caught knot leaves the list and cannot also count as
    // missed in the same frame. The last catch returns before missTest, so no further miss is
    // added.
    if (collideTest()) {
        showProgress();
        if (m_caught >= kKnotsToCatch) {
            endGame();
            return;
        }
    }
    missTest();
}

void P0041::recycleSegments() {
    for (int side = kLeft; side <= kRight; ++side) {
        const float height = m_segments[side][0]->getContentScaleSize().height;
        if (m_distance[side] < height) continue;
        // The overshoot is kept. With a height of 600 and a distance of 604, 4 px remain, matching
        // how far the present upper segment has moved past its start.
        m_distance[side] -= height;
        XKSprite* upper = m_upper[side].get();
        XKSprite* lower = m_segments[side][0].get() == upper ? m_segments[side][1].get() : m_segments[side][0].get();
        auto& knots = m_knots[side];
        // Knots still listed on the segment about to be reused are dropped without a score. Left
        // in the list, they would be tested again after losing their parent.
        for (auto it = knots.begin(); it != knots.end();) {
            if ((*it)->getParent() != lower) {
                ++it;
                continue;
            }
            (*it)->removeFromParent();
            it = knots.erase(it);
        }
        lower->removeAllChildren(); // knots already counted and on their way out
        // Placed from the other segment, not from a fixed point, so no gap builds up between them.
        lower->setPosition(upper->getPosition() - m_direction[side] * height);
        m_upper[side] = lower;
    }
}

// Adds at most one knot per side per frame. The timers advance only here, so knot times count from
// the start of knitting, and the right side's first entry at 0.0 spawns on the first frame.
void P0041::spawnKnots(float dt) {
    for (int side = kLeft; side <= kRight; ++side) {
        m_timer[side] += dt;
        const KnotEntry& entry = kKnotTable[side][m_index[side]];
        if (m_timer[side] < entry.time) continue;
        auto* knot = dynamic_cast<XKSprite*>(m_knotTemplates[side]->clone(false, false));
        if (knot) {
            // The upper segment has slid down by m_distance, so the same offset up its own axis
            // cancels that. After 120 px the knot sits at local y 120, and every knot enters at
            // the same place on screen.
            knot->setPosition(0, m_distance[side]);
            // The tag is the note played when the knot is caught.
            knot->setTag(entry.tag);
            knot->setVisible(true);
            knot->setUserTag(0);
            m_upper[side]->addChild(knot);
            m_knots[side].emplace_back(knot);
        }
        if (++m_index[side] == kKnotsPerCycle) {
            m_index[side] = 0;
            m_timer[side] = kCycleRestart[side];
        }
    }
}

// Used until the first catch. A knot that drops into the band above the hand mark flashes that
// hand once, for about 0.8 s; the user tag stops later frames from restarting the flash.
void P0041::showTip() {
    for (int side = kLeft; side <= kRight; ++side) {
        XKSprite* hand = m_sceneJson->getSubSprite(kHandMarks[side]);
        const float below = worldOf(hand).y + kHintBandAboveHand;
        for (const auto& knot : m_knots[side]) {
            if (worldOf(knot.get()).y >= below || knot->getUserTag() == kHinted) continue;
            knot->setUserTag(kHinted);
            hand->stopAllActions();
            hand->runAction(eng::Sequence::create(eng::Show::create(), eng::FadeIn::create(0.1f),
                                                  eng::FadeTo::create(0.3f, 76), eng::FadeTo::create(0.3f, 204),
                                                  eng::FadeOut::create(0.1f), eng::Hide::create()));
            break;
        }
    }
}

void P0041::onBgClick(eng::Node*, XKTouchEvent* event) {
    // Taps count only while the hands are idle, so a new poke cannot cut off a poke or reaction
    // still playing.
    if (!event || !event->touch || m_hands->getAnimationName(0) != "aniIdle") return;
    const float x = event->touch->getLocation().x;
    const float handsX = worldOf(m_hands.get()).x;
    if (x == handsX) return;
    // The side depends on where the tap lies relative to the hands, not to the screen centre. A
    // tap exactly on their x was ignored above.
    m_hands->playAnimation(kKnitAnimations[x < handsX ? kLeft : kRight], false, 0);
    m_hands->setTimeScale(kKnitTimeScale);
}

// A knitting animation that runs to its end has caught nothing, since collideTest replaces it on a
// catch. It turns into the miss reaction, but m_missed and the combo stay unchanged. Either
// reaction then returns to idle, and a finished idle loop matches no branch.
void P0041::onNeedleSkComplete() {
    const std::string name = m_hands->getAnimationName(0);
    for (int side = kLeft; side <= kRight; ++side) {
        if (name == kKnitAnimations[side]) {
            m_hands->playAnimation(kMissAnimations[side], false, 0);
            m_hands->setTimeScale(kReactTimeScale);
            m_miss->runAction(eng::Delay::create(0.5f)); // no miss pop-up during the empty tap's reaction
            Common::sound.play("P004:sfx_05");
            return;
        }
        if (name == kGoodAnimations[side] || name == kMissAnimations[side]) {
            m_hands->playAnimation("aniIdle", true, 0);
            m_hands->setTimeScale(1);
            return;
        }
    }
}

// ---- 6. catches, misses, score --------------------------------------------------------------------

const skel::Polygon* P0041::needlePolygon(const char* slot) {
    // Returns null once endGame has cleared the flag, or when the slot is absent or holds no
    // bounding box.
    if (!m_boundsLive) return nullptr;
    // Recomputed from the current pose on each call because the needle moves. The polygon belongs
    // to m_bounds and is valid only until the next update.
    m_bounds.update(m_hands->skeleton(), false);
    skel::Slot* found = m_hands->findSlot(slot);
    auto* box = found ? dynamic_cast<const skel::BoundingBoxAttachment*>(found->attachment()) : nullptr;
    return box ? m_bounds.getPolygon(box) : nullptr;
}

// Returns the needle's height range and mean x in world space, leaving the outputs untouched when
// it fails. The x is the average of the vertices, not the middle of the box: 10, 20 and 60 give
// 30, not 35.
bool P0041::needleBand(int side, float* minY, float* maxY, float* midX) {
    const skel::Polygon* polygon = needlePolygon(kNeedleSlots[side]);
    if (!polygon || polygon->vertices.size() < 2) return false;
    float lo = 1e9f, hi = -1e9f, sx = 0;
    const size_t n = polygon->vertices.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const eng::Vec2 w =
            m_hands->convertToWorldSpace(eng::Vec2(polygon->vertices[2 * i], polygon->vertices[2 * i + 1]));
        lo = std::min(lo, w.y);
        hi = std::max(hi, w.y);
        sx += w.x;
    }
    *minY = lo;
    *maxY = hi;
    *midX = sx / n;
    return true;
}

// The polygon is in the skeleton's space, so the knot is converted to it. Both diagonals of the
// knot's rectangle are tested against the outline; the point test covers a knot lying wholly
// inside, where no diagonal crosses an edge.
bool P0041::knotTouchesPolygon(XKSprite* knot, const skel::Polygon& polygon) {
    const eng::Rect world = knot->getContentRectInWorld();
    const eng::Vec2 lo = m_hands->convertToNodeSpace(eng::Vec2(world.getMinX(), world.getMinY()));
    const eng::Vec2 hi = m_hands->convertToNodeSpace(eng::Vec2(world.getMaxX(), world.getMaxY()));
    const eng::Vec2 at = m_hands->convertToNodeSpace(worldOf(knot));
    return polygon.intersectsSegment(lo.x, lo.y, hi.x, hi.y) || polygon.intersectsSegment(lo.x, hi.y, hi.x, lo.y) ||
           polygon.containsPoint(at.x, at.y);
}

bool P0041::collideTest() {
    const std::string name = m_hands->getAnimationName(0);
    // Only a running knitting animation can catch, and only on its own side.
    const int side = name == kKnitAnimations[kRight] ? kRight : name == kKnitAnimations[kLeft] ? kLeft : -1;
    if (side < 0) return false;
    const skel::Polygon* polygon = needlePolygon(kNeedleSlots[side]);
    if (!polygon) return false;
    auto& knots = m_knots[side];
    for (auto it = knots.begin(); it != knots.end(); ++it) {
        XKSprite* knot = it->get();
        if (!knotTouchesPolygon(knot, *polygon)) continue;
        // Erasing the entry drops the list's reference, so this one keeps the knot alive for the
        // effects and the tag lookup below.
        eng::RefPtr<XKSprite> caught(knot);
        knots.erase(it);
        ++m_caught;
        showScore(true);
        if (ParticleSystemQuadEx* great = ParticleSystemQuadEx::create("particles/great.plist")) {
            great->setPosition(convertToNodeSpace(worldOf(knot)));
            great->setAutoRemoveOnFinish(true);
            addChild(great, kZAbove);
        }
        InteractiveAnimation::hide(knot, ZPAniTypeHideBurst, 0, 1.0f, eng::Vec2(-9999, -9999), true, nullptr, nullptr);
        // Leaving the knitting animation closes the catch window, so one tap catches at most one
        // knot.
        m_hands->playAnimation(kGoodAnimations[side], false, 0);
        m_hands->setTimeScale(kReactTimeScale);
        if (caught->getTag() >= 1 && caught->getTag() <= 4)
            Common::sound.play(pemmyroom::numbered("P004:note_%02d", caught->getTag()));
        return true;
    }
    return false;
}

void P0041::missTest() {
    // Knots travel downwards, so one counts as missed when its world y falls below this line.
    const float missLine = worldOf(m_hands.get()).y + kMissLineAboveHands;
    for (auto& knots : m_knots)
        for (auto it = knots.begin(); it != knots.end();) {
            XKSprite* knot = it->get();
            if (worldOf(knot).y >= missLine) {
                ++it;
                continue;
            }
            // The sprite rides on for a second before it goes, but it leaves the list at once, so
            // it is counted a single time.
            knot->runActionDelayRemoveSelf(1.0f);
            it = knots.erase(it);
            showScore(false);
        }
}

// Below 3 nothing is shown. From 3 to 9 the digit stands in m_number10; from 10 on that sprite
// takes the tens and m_number the units, so 27 shows 2 and 7. Hundreds are dropped: 112 shows 1
// and 2.
void P0041::showComboDigits() {
    const auto digit = [](int d) { return pemmyroom::numbered("game/p000_general/combo/combohint%d.png", d); };
    if (m_combo == 3) {
        m_number10->loadSpriteTexture(digit(3).c_str(), false, true);
        m_number10->setOpacity(255);
        m_comboSprite->setOpacity(255);
        InteractiveAnimation::show(m_sceneJson->getSubNode("comboLayer"), ZPAniTypeShowPopIn, 0, 1.0f, 0.3f, nullptr,
                                   nullptr);
    } else if (m_combo >= 4 && m_combo <= 9) {
        m_number10->loadSpriteTexture(digit(m_combo).c_str(), false, true);
        InteractiveAnimation::tip(m_number10.get(), ZPAniTypeTipPulse, 0, 3, false, 0, 1.0f, nullptr, nullptr);
    } else if (m_combo >= 10) {
        m_number10->loadSpriteTexture(digit(m_combo / 10 % 10).c_str(), false, true);
        InteractiveAnimation::tip(m_number10.get(), ZPAniTypeTipPulse, 0, 3, false, 0, 1.0f, nullptr, nullptr);
        m_number->loadSpriteTexture(digit(m_combo % 10).c_str(), false, true);
        m_number->setOpacity(255);
        InteractiveAnimation::tip(m_number.get(), ZPAniTypeTipPulse, 0, 3, false, 0, 1.0f, nullptr, nullptr);
    }
}

void P0041::showScore(bool caught) {
    if (caught) {
        ++m_combo;
        auto* pop = dynamic_cast<XKSprite*>(m_great->clone(false, false));
        // Each catch pops its own clone, so quick catches can overlap, and the clone removes
        // itself at the end.
        if (pop) {
            pop->setPosition(m_miss->getPosition());
            pop->setScale(0.5f);
            m_miss->getParent()->addChild(pop);
            pop->runAction(eng::Sequence::create(scorePop(), eng::RemoveSelf::create(true)));
        }
        showComboDigits();
        return;
    }
    // A pop already running, or the delay set after an empty poke, suppresses only the picture.
    // The combo reset and the miss count below still happen for every missed knot.
    if (m_miss->getNumberOfRunningActions() == 0) {
        // Each pop ends 10 px higher, so without this the sprite would climb with every miss.
        m_miss->restoreSavedPosition(0);
        m_miss->setScale(0.5f);
        m_miss->runAction(eng::Sequence::create(scorePop(), eng::Hide::create()));
    }
    m_combo = 0;
    for (XKSprite* s : {m_number.get(), m_number10.get(), m_comboSprite.get()}) {
        s->stopAllActions();
        s->setOpacity(0);
    }
    ++m_missed;
}

// Half of the knots gives p = 50. With a scaled bar height of 200 the rise is 100, and the clip
// edge moves to 97 above its saved position in step with the 2 s fill.
void P0041::showProgress() {
    const float p = 100.0f * m_caught / kKnotsToCatch;
    m_progress->stopAllActions();
    m_progress->runAction(eng::ProgressTo::create(2.0f, p));
    eng::Sprite* bar = m_progress->getSprite();
    const float rise = p / 100 * (bar->getContentSize().height * bar->getScaleY());
    const eng::Vec2 home = m_progressEdge->getSavedPosition();
    // A catch during the last rise retargets the edge from where it stands, so two moves never
    // compete.
    m_progressEdge->stopAllActions();
    m_progressEdge->runAction(eng::MoveTo::create(2.0f, home + eng::Vec2(0, rise - 3)));
    // The edge normally stays 3 px short of the fill. On the last catch it goes on to 5 px beyond
    // the bar's height once the 2 s move is over, so the finished sock shows completely.
    if (p >= 99)
        m_progressEdge->runAction(
            eng::Sequence::create(eng::Delay::create(2.0f), eng::MoveTo::create(0.2f, home + eng::Vec2(0, rise + 5))));
}

// ---- 7. the end -----------------------------------------------------------------------------------

void P0041::endGame() {
    // Guards against a second run, which would save the misses and change the scene twice.
    if (m_ended) return;
    m_ended = true;
    m_knitting = false;
    m_sceneJson->getSubLayer("touchLayer")->setEnabled(false, false);
    m_boundsLive = false;
    stopLines();
    const int missed = m_missed;
    // The first 2 s let the last progress rise finish before the tone and stars; the scene changes
    // 1 s after that. The miss count is captured by value, so it is fixed at this point.
    m_sceneJson->runAction(eng::Sequence::create(
        eng::Delay::create(2.0f), eng::CallFunction::create([this] {
            Common::sound.play("Pemmy:tone");
            if (auto* stars = PemmyUtils::playParticle(m_progress.get(), "particles/step.plist", eng::Vec2()))
                PemmyUtils::layerChange(stars, m_sceneJson, 0);
        }),
        eng::Delay::create(1.0f), eng::CallFunction::create([missed] {
            // Stored before the scene change because the room reads this key later to work out its
            // hearts.
            eng::SettingsStore::getInstance()->setInt("P002MissedCount", missed);
            eng::SettingsStore::getInstance()->flush();
            // The argument is the integer 1 carried in a pointer, which the room takes as the
            // visit after knitting. It must never be dereferenced.
            Loading::gotoScene(kP004Pemmyroom, reinterpret_cast<void*>(static_cast<intptr_t>(1)));
        })));
}
