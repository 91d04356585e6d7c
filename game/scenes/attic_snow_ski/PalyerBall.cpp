/*
 * Runs the snowball through a cycle: parked below its rest spot, raised, thrown by an upward
 * swipe, landed and brought back. The touch callbacks note where and when the finger went down and
 * turn its release into speeds; updateBall then places the ball from m_startPoint and m_clock
 * until it drops past kAimLineY. The end of the splat leads to createGift, which picks the way
 * back by m_gitfType, and comeBack turns touch on again once the ball is at rest. init has to come
 * before createSnowBallBody, which looks the ball up in the kept layout.
 */
#include "game/scenes/attic_snow_ski/PalyerBall.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/Common.h"

#include <algorithm>
#include <cmath>

// Contents: set-up and touch wiring; the throw; the flight step and the splat; coming back.

namespace {

constexpr const char* kSplatFile = "game/p008_snowfight/slag.png";
constexpr const char* kTailFile = "particles/balltail.plist";
constexpr float kParkDrop = 200.0f;
constexpr float kBigParkDrop = 400.0f;
constexpr float kComeBackTime = 0.5f;
constexpr float kMinSwipeUp = 10.0f;
constexpr float kAimMinX = -100.0f;
constexpr float kAimMaxX = 1000.0f;

} // namespace

// ---- set-up and touch wiring ------------------------------------------------------------------

PalyerBall::PalyerBall() { XKUtils::randomize(); }

PalyerBall::~PalyerBall() {
    // The ball and the splat outlive this object inside the layout; their callbacks capture this.
    if (m_ball) {
        setBallTouchEvent(false);
        m_ball->stopAllActions();
    }
    if (m_splat) m_splat->stopAllActions();
}

bool PalyerBall::init(XKLayerJson* layout) {
    if (!layout) {
        eng::engineLog("PalyerBall: no layout");
        return false;
    }
    m_layout = layout;
    return true;
}

bool PalyerBall::createSnowBallBody() {
    XKSprite* ball = m_layout ? m_layout->getSubSprite("snowball") : nullptr;
    if (!ball) {
        eng::engineLog("PalyerBall: the layout has no \"snowball\"");
        return false;
    }
    m_ball = ball;
    ball->setLocalZOrder(9999);
    ball->setPosition(ball->getSavedPosition() - eng::Vec2(0, kParkDrop));
    ball->setUserTag(100);

    XKSprite* splat = XKSprite::create(kSplatFile);
    if (splat) {
        splat->setOpacity(0);
        splat->setScale(0.1f);
        // The splat is a sibling of the ball, one layer beneath it, so both use the same
        // coordinates and initSnowTailAnm can copy the ball's position.
        if (eng::Node* parent = ball->getParent()) parent->addChild(splat, ball->getLocalZOrder() - 1);
        m_splat = splat;
    }
    return true;
}

void PalyerBall::setBallTouchEvent(bool on) {
    if (!m_ball) return;
    m_touchOn = on;
    if (on) {
        m_ball->noClickMoveEffect();
        m_ball->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onBallTouchAbe(n, e); });
        // The ball never follows the finger: the throw decides where it goes.
        m_ball->setOnWillMoveTo([](eng::Node*, XKTouchEvent*) { return false; });
        m_ball->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onBallTouchEnded(n, e); });
    } else {
        m_ball->setOnTouchAble(nullptr);
        m_ball->setOnWillMoveTo(nullptr);
        m_ball->setOnTouchEnded(nullptr);
    }
}

bool PalyerBall::onBallTouchAbe(eng::Node*, XKTouchEvent* event) {
    if (!event) return false;
    // m_startPoint has two uses: the finger's first point until the release, then the ball's
    // launch point for updateBall.
    m_startPoint = eng::Vec2(event->x, event->y);
    m_touchStartMs = XKUtils::millisecond();
    return true;
}

// ---- the throw ------------------------------------------------------------------------------

void PalyerBall::onBallTouchEnded(eng::Node*, XKTouchEvent* event) {
    if (!event || !m_ball) return;
    const eng::Vec2 b = m_ball->getPosition();
    eng::Vec2 p(event->x, event->y);
    m_swipeLength = p.distance(b);
    const int64_t now = XKUtils::millisecond();
    // The rise counts from where the finger went down. A tap or a downward drag ends here with
    // touch still on, so the child can try again.
    if (p.y - m_startPoint.y < kMinSwipeUp) return;

    m_startPoint = b;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (p.y > visible.height) p.y = visible.height - 20;
    // Level with the ball the aim line has no crossing, so such a release is lifted like a low one.
    if (p.y <= b.y) p.y = b.y + 20;
    if (p.x > visible.width) p.x = visible.width - 20;
    if (p.x <= 0) p.x = 20;

    // A release in the touch's own millisecond counts as 1 ms (the swipe term is negligible anyway).
    const float heldMs = static_cast<float>(std::max<int64_t>(1, now - m_touchStartMs));
    const float perMs = (m_swipeLength / heldMs) / 1000.0f;
    // The swipe adds far less than 1, so v is about 2300 and the ball is back at launch height
    // after 2 * 2300 / 5120 = 0.9 s. It climbs 2300 * 2300 / 10240 = 517 points: from y 87 it
    // peaks near 604, just above kTopHeight.
    const float v = static_cast<float>(static_cast<double>(perMs) / 60.0 + 2300.0);
    const double flightTime = 2.0 * std::fabs(static_cast<double>(v) / -static_cast<double>(kGravity));

    // Extends the line from ball to release up to kAimLineY. With the ball at (500, 87) and a
    // release at (600, 287), aimX = 500 + 393 * 100 / 200 = 696.5. A flat swipe lands far off to
    // the side, hence the limits on the next line.
    float aimX = b.x + (kAimLineY - b.y) * (p.x - b.x) / (p.y - b.y);
    aimX = std::min(kAimMaxX, std::max(kAimMinX, aimX));

    m_flightTime = static_cast<float>(flightTime);
    m_topHeight = kTopHeight;
    m_speedY = v;
    m_speedX = static_cast<float>((aimX - b.x) / flightTime);
    m_passedTop = false;
    m_clock = 0.0f;

    m_ball->removeChildByTag(kTailTag);
    if (ParticleSystemQuadEx* tail = ParticleSystemQuadEx::create(kTailFile)) {
        tail->setPosition(eng::Vec2(116, 96));
        tail->setScale(2.0f);
        m_ball->addChild(tail, 100, kTailTag);
    }

    setBallTouchEvent(false);
    m_scale = m_ball->getSavedScaleX();
    Common::sound.play("P008:sfx_02");
    m_flying = true;
    m_ballStopped = false;
    endSwipeHint();
}

void PalyerBall::endSwipeHint() {
    if (!m_layout) return;
    for (const char* key : {"m_fingerArrow", "pao_1"}) {
        if (eng::Node* node = m_layout->getSubNode(key)) {
            node->stopAllActions();
            node->setVisible(false);
        }
        if (XKBase* base = m_layout->getSubBase(key)) base->setEnabled(false, true);
        if (key[0] == 'm') Common::sound.stop("P008:pemmy_intro03");
    }
}

// ---- the flight step and the splat ------------------------------------------------------------

void PalyerBall::setStartStatus() {
    // After comeBack no throw is under way: updateBall has zeroed m_clock and m_flightTime during
    // the rise. Its next call therefore finds 0 >= 0, clears m_flying again and runs m_callFun
    // once.
    m_flying = true;
    if (m_ball) m_ball->setVisible(true);
}

void PalyerBall::setStopStatus() {
    m_passedTop = false;
    m_flying = false;
    if (m_ball) m_ball->setVisible(false);
}

void PalyerBall::updateBall(float dt) {
    if (!m_flying) {
        m_clock = 0.0f;
        m_flightTime = 0.0f;
        return;
    }
    if (m_clock >= m_flightTime) {
        m_flying = false;
        if (m_callFun) m_callFun();
        m_clock = 0.0f;
        m_flightTime = 0.0f;
        return;
    }
    if (!m_ball) return;
    m_clock += dt;
    const float t = m_clock;
    m_ball->setPosition(
        eng::Vec2(m_startPoint.x + m_speedX * t, m_startPoint.y + m_speedY * t - 0.5f * kGravity * t * t));
    // Shrinks per frame, not per second: the look was tuned at 60 frames a second.
    m_scale = std::max(0.2f, m_scale - 0.006f);
    m_ball->setScale(m_scale);

    const float y = m_ball->getPosition().y;
    if (!m_passedTop && std::floor(y) >= m_topHeight) m_passedTop = true;
    // Below kAimLineY the ball may still be climbing; only m_passedTop tells the way down from the
    // way up.
    if (m_passedTop && y < kAimLineY) {
        if (m_ball->isVisible()) Common::sound.play("P008:sfx_04");
        // Has to precede initSnowTailAnm: without a splat that call can go straight to comeBack,
        // which shows the ball, and a later setStopStatus would hide it again.
        setStopStatus();
        initSnowTailAnm(m_ball.get());
        m_flying = false;
        m_clock = 0.0f;
    }
}

void PalyerBall::initSnowTailAnm(eng::Node* ball) {
    if (!m_splat || !ball) {
        // Without a splat the landing still has to bring the ball back.
        if (!m_firstThrow) createGift();
        m_firstThrow = false;
        return;
    }
    // Also drops the closing callback of a splat still running, so one landing cannot bring the
    // ball back twice.
    m_splat->stopAllActions();
    m_splat->setPosition(ball->getPosition());
    XKSprite* splat = m_splat.get();
    m_splat->runAction(eng::Sequence::create({
        eng::FadeIn::create(0.04f),
        eng::ScaleTo::create(0.04f, 0.5f),
        eng::FadeOut::create(0.01f),
        eng::CallFunction::create([this, splat]() {
            splat->setScale(0.1f);
            // While m_firstThrow is set, the landing only clears it and the ball stays away. The
            // scene can call setIsFirst beforehand to have the first ball return like the others.
            if (!m_firstThrow) createGift();
            m_firstThrow = false;
        }),
    }));
}

// ---- coming back ----------------------------------------------------------------------------

void PalyerBall::createGift(void*) {
    m_ballStopped = true;
    // With m_stopBallUp set, the ball is only marked as stopped; m_gitfType is kept for the next
    // call.
    if (m_stopBallUp) return;
    setStopStatus();
    switch (m_gitfType) {
    case kGitfPlain:
        resetBallStatus();
        break;
    case kGitfBigBall:
        resetBigBallStatus();
        break;
    default:
        break; // the gun or the box brings the ball back through the scene
    }
    m_gitfType = kGitfPlain;
}

void PalyerBall::resetBallStatus() { comeBack(false); }

void PalyerBall::resetBigBallStatus() {
    comeBack(true);
    Common::sound.play("P008:pemmy_bigball");
}

void PalyerBall::comeBack(bool big) {
    if (!m_ball) return;
    XKSprite* ball = m_ball.get();
    ball->setLocalZOrder(9999);
    ball->stopAllActions();
    ball->removeChildByTag(kTailTag);
    float scale = ball->getSavedScaleX();
    // The result is saved, so it is the starting size of the next return and of the next throw. A
    // saved 0.8 becomes 0.4 for a plain ball, stays 0.4 for further plain ones and goes back to
    // 0.8 for a big one.
    if (!big && scale > 0.5f) scale *= 0.5f;
    if (big && scale < 0.5f) scale *= 2.0f;
    ball->setSavedScaleX(scale);
    ball->setSavedScaleY(scale);
    ball->setScale(scale);
    const eng::Vec2 saved = ball->getSavedPosition();
    ball->setPosition(saved - eng::Vec2(0, big ? kBigParkDrop : kParkDrop));
    ball->setVisible(true);
    setBallTouchEvent(false);
    ball->runAction(eng::Sequence::create({
        eng::MoveTo::create(kComeBackTime, eng::Vec2(saved.x, kRestY)),
        eng::CallFunction::create([this]() {
            setStartStatus();
            // Touch waits for the end of the rise because a throw launches from the ball's current
            // position.
            setBallTouchEvent(true);
        }),
    }));
}
