// P009: the ski slope (GameNumber 17, "P009Ski"). The skier slides in, a countdown runs, and she
// races down a generated road (SkiTrack) that scrolls up under her; one finger dragged anywhere
// steers her left or right. Passing a flag turns it green and scores; ramps make her jump, speed
// pads speed her up, the road's edges bounce her back. At the finish line the game ends with one to
// three hearts by the share of flags passed, the flags passed being the achievement amount.
//
// Life cycle (each stage starts the next):
//   created      tuning read and checked, layout loaded, road and board built, skier, board and
//                shadow lifted out of view, layout disabled, no step scheduled
//   slide-in     (entry transition finished) intro voice; skier, board, shadow and snow tail slide
//                in over 2.5 s while the trail runs
//   countdown    2.5 s later: 3, 2, 1, go, each for its appear animation plus 0.5 s
//   running      (go) the step runs every frame, the layout takes the finger, reminder voice after
//                5 s unless a flag is passed, hand hint after 3 s unless the finger came first
//   finished     (finish line) gameEnd once: hearts and the reward popup; the skier slides on in
//                slow motion
//   stopped      3 s after the end the skier stops and the step is unscheduled
// A tuning file that is missing, lacks a key, holds a value that is not positive or a "roadCount"
// below 4, or a layout without the board, the skier, her shadow, the background or the tracks
// layer, builds nothing of the run: the scene logs it and goes back to the house map as soon as it
// is on stage.
//
// Physics: a zero-gravity Box2D world at 32 points per metre, owned by the scene; the board is one
// dynamic box whose velocity the step sets before every world step. Engine thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"
#include "game/scenes/attic_snow_ski/SkiTuning.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class b2Body;
class b2World;
class SkiTrack;
class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
namespace eng {
class Label;
class ParticleSystemQuad;
} // namespace eng

class P009 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p009_ski.json";
    static constexpr float kPtm = 32.0f; // points per metre
    // Action tags on the scene.
    static constexpr int kTagIntroVoice = 444;
    static constexpr int kTagHandTip = 555;
    static constexpr int kCountdownStartTag = 3;
    // Layout sprites "bg_01" to "bg_03": the snow behind the road, moved down as they scroll out.
    static constexpr int kBackgroundCount = 3;

    // The creation function registered under 17, and the preload of the layout.
    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // 3 above 0.8 (the single-precision share widened to double), 2 from 0.5, else 1; 1 for no flags.
    static int heartsFor(int flagsPassed, int flagTotal);

    ~P009() override;

    GameNumber getGameNumber() override { return kP009Ski; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // ---- set-up (P009.cpp) --------------------------------------------------------------------
    // False (logged) when the tuning cannot drive a run.
    bool readConfig();
    void initBox2D();
    void createRoad();
    void createBoard();
    void initProgressBar();

    // ---- intro, countdown, start ----------------------------------------------------------------
    void beforeStart();
    void endSlideIn();
    void countDownAction();
    void startRun();
    void playFlagIntroSound();
    void stopFlagIntroSound();
    void playHandTip();

    // ---- steering --------------------------------------------------------------------------------
    bool onScreenTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onScreenWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onScreenTouchEnd(eng::Node* node, XKTouchEvent* event);

    // ---- per frame -------------------------------------------------------------------------------
    void updateTrail(float dt);
    // The run's step (P009Step.cpp).
    void logicUpdate(float dt);
    void gameEnd();

    // ---- state, for the step and for tests ---------------------------------------------------------
    // False when the tuning or the layout cannot drive a run (the scene then leaves for the map).
    bool isPlayable() const { return playable; }
    const SkiTuning& getTuning() const { return tuning; }
    SkiTrack* getTrack() const { return track.get(); }
    b2World* getWorld() const { return world.get(); }
    b2Body* getBoardBody() const { return boardBody; }
    XKSprite* getBoard() const { return board.get(); }
    XKSkeletonAnimation* getSkier() const { return skier.get(); }
    XKSprite* getShadow() const { return shadow.get(); }
    eng::Node* getBackground() const { return background.get(); }
    XKSprite* getCursor() const { return cursor.get(); }
    XKSprite* getCountdown() const { return countdown.get(); }
    XKSprite* getHandHint() const { return handHint.get(); }
    eng::Label* getScoreLabel() const { return scoreLabel.get(); }
    const std::vector<eng::RefPtr<XKSprite>>& getTrail() const { return trail; }
    float getForwardSpeed() const { return forwardSpeed; }
    float getSideSpeed() const { return sideSpeed; }
    bool isSteeringLeft() const { return steerLeft; }
    bool isSteeringRight() const { return steerRight; }
    bool isTouching() const { return touching; }
    bool isJumping() const { return jumping; }
    bool isLanding() const { return landing; }
    bool isFinished() const { return finished; }
    bool isEnded() const { return ended; }
    bool isRunning() const { return stepScheduled; }
    float getTimeScale() const { return timeScale; }
    float getCameraOffset() const { return cameraOffset; }
    int getFlagsPassed() const { return flagsPassed; }
    int getFlagTotal() const;
    float getRoadLength() const;

  private:
    friend eng::Node* PBase::createSceneNodeOf<P009>(void*);
    P009();

    void lookUpNodes();
    void copyBanner(const char* name);
    void addFallingSnow();
    void liftOutOfView();
    void placeSnowTail(const eng::Vec2& world);
    void scheduleStep();
    void unscheduleStep();
    void stopSkierAfterEnd();
    void leaveForMap();
    bool isCrashing() const;
    void clearSteering();
    // The skier plays these once each, then "aniGo" looping.
    void playThenGo(std::initializer_list<const char*> names);

    // ---- step pieces (P009Step.cpp) ------------------------------------------------------------
    void stepForwardSpeed(float dt);
    void stepReachFinger();
    void stepJump();
    void stepLanding();
    void stepSteering(float dt);
    void stepBoardAndCamera(float dt);
    void stepDressSkier();
    void stepProgressCursor();
    void stepTerrain();
    // False when the step ends at an item.
    bool stepContacts();
    bool isBodyOf(b2Body* body, const std::vector<b2Body*>& list) const;
    void crash(bool leftEdge);
    void hitFinish();
    void hitFlag(XKSprite* flag);
    void hitRamp(XKSprite* ramp);
    void hitPad(XKSprite* pad);
    void stepBackgrounds();
    float peakScale() const;
    void placeShadow();

    SkiTuning tuning;
    bool playable = false;
    float roadLeftX = 0;
    float timeScale = 1.0f;
    float airFactor = 1.0f;
    eng::RefPtr<XKSprite> board;
    eng::RefPtr<XKSkeletonAnimation> skier;
    eng::RefPtr<XKSprite> shadow;
    eng::RefPtr<eng::Node> background;
    float backgroundSavedY = 0;
    eng::RefPtr<XKSprite> backgrounds[kBackgroundCount];
    eng::RefPtr<eng::ParticleSystemQuad> snowTail;
    float forwardSpeed = 0;
    float sideSpeed = 0;
    bool steerLeft = false, steerRight = false;
    bool finished = false;
    bool jumping = false, landing = false;
    float cameraOffset = 0;
    bool cameraFollowing = false;
    std::unique_ptr<b2World> world;
    b2Body* boardBody = nullptr;
    std::unique_ptr<SkiTrack> track; // its bodies live in the world: destroyed before it
    std::vector<eng::RefPtr<XKSprite>> trail;
    bool touching = false;
    eng::Vec2 lastFinger;
    eng::RefPtr<XKSprite> cursor;
    float progressRange = 0;
    eng::RefPtr<XKSprite> countdown;
    int flagsPassed = 0;
    int toneCounter = 0;
    bool ended = false;
    eng::RefPtr<XKSprite> handHint;
    bool handHintShown = false;
    eng::RefPtr<eng::Label> scoreLabel;
    eng::RefPtr<eng::Node> uiLayer;
    eng::RefPtr<eng::Node> tracksLayer;
    bool stepScheduled = false;
    bool trailScheduled = false;
    std::string invalidReason;
};
