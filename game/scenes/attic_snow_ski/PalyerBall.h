// PalyerBall: the child's snowball in the snowball fight.
//
// The ball rests at the bottom of the screen; an upward swipe that starts on it throws it along a
// fixed-gravity arc aimed where the swipe's direction crosses y 480. It shrinks while it flies,
// trails snow, and either is stopped by the scene (a hit) or lands with a splat and comes back.
// What comes back is chosen by the gift type: a plain ball, a big one, or nothing while the water
// gun is up or a gift box is opening.
//
// The ball and the layout belong to the scene; this object keeps references so that dropping it
// first cannot leave the ball calling into freed memory.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <cstdint>
#include <functional>

class XKLayerJson;
class XKSprite;
class XKTouchEvent;
namespace eng {
class Node;
}

enum GitfType {
    kGitfPlain = 0,    // the ball comes back at its normal size
    kGitfBigBall = 1,  // the ball comes back at double size
    kGitfWaterGun = 2, // the ball stays away while the gun is up
    kGitfBox = 3,      // the ball stays away until the box has opened
};

class PalyerBall {
  public:
    // Rest height of the ball and the throw's physics, in layout points and seconds.
    static constexpr float kRestY = 87.0f;
    static constexpr float kAimLineY = 480.0f;
    static constexpr float kTopHeight = 600.0f;
    static constexpr float kGravity = 5120.0f;
    static constexpr int kTailTag = 1001;

    PalyerBall();
    virtual ~PalyerBall();
    PalyerBall(const PalyerBall&) = delete;
    PalyerBall& operator=(const PalyerBall&) = delete;

    virtual bool getStopBallUp() const { return m_stopBallUp; }
    virtual void setStopBallUp(bool stop) { m_stopBallUp = stop; }
    virtual bool getIsBallStop() const { return m_ballStopped; }
    virtual void setIsBallStop(bool stopped) { m_ballStopped = stopped; }

    // Keeps the layout; false for a null layout.
    bool init(XKLayerJson* layout);
    // Finds "snowball", parks it below its rest spot and makes the splat; false without the ball.
    bool createSnowBallBody();
    void setCallFun(const std::function<void()>& fn) { m_callFun = fn; }
    void setBallTouchEvent(bool on);
    // The ball's touch callbacks are on: a swipe on it throws it.
    bool isTouchable() const { return m_touchOn; }

    bool onBallTouchAbe(eng::Node* node, XKTouchEvent* event);
    void onBallTouchEnded(eng::Node* node, XKTouchEvent* event);

    // The flight step, first in the scene's frame.
    void updateBall(float dt);
    void setStartStatus();
    void setStopStatus();
    // The end of a flight (or a reset by the scene): brings the ball back by the gift type.
    void createGift(void* ignored = nullptr);
    void resetBallStatus();
    void resetBigBallStatus();

    XKSprite* getBall() const { return m_ball.get(); }
    XKSprite* getSplat() const { return m_splat.get(); }
    bool getBallPassHigest() const { return m_passedTop; }
    bool getIsUpdateBall() const { return m_flying; }
    void setGitfType(GitfType type) { m_gitfType = type; }
    GitfType getGitfType() const { return m_gitfType; }
    void setIsFirst() { m_firstThrow = false; }
    bool getIsFirst() const { return m_firstThrow; }
    float getFlightTime() const { return m_flightTime; }
    float getSpeedX() const { return m_speedX; }
    float getSpeedY() const { return m_speedY; }

  private:
    void initSnowTailAnm(eng::Node* ball);
    void comeBack(bool big);
    void endSwipeHint();

    bool m_passedTop = false;
    float m_topHeight = 0.0f;
    bool m_firstThrow = true;
    GitfType m_gitfType = kGitfPlain;
    eng::RefPtr<XKSprite> m_ball;
    eng::RefPtr<XKSprite> m_splat;
    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    float m_flightTime = 0.0f;
    eng::Vec2 m_startPoint;
    float m_clock = 0.0f;
    bool m_flying = false;
    eng::RefPtr<XKLayerJson> m_layout;
    float m_scale = 1.0f;
    std::function<void()> m_callFun;
    int64_t m_touchStartMs = 0;
    float m_swipeLength = 0.0f;
    bool m_stopBallUp = false;
    bool m_ballStopped = true;
    bool m_touchOn = false;
};
