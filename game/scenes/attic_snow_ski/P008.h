// P008: the snowball yard (GameNumber 16, "P008Snowfight"). The child swipes the snowball at the
// bottom of the screen upwards; three characters hide behind snowy cover, come out in waves, throw
// snowballs that splash onto the screen (the child wipes them away), and are hit for points. A gift
// box sometimes drops in place of a character; hitting or tapping it gives a big snowball or a
// water gun for a while. One practice throw at a single character opens the game, then 3, 2, 1, go
// starts a 90 s match. More than 30 hits give 3 hearts, 16 to 30 give 2, fewer give 1; the hits are
// the achievement amount.
//
// Life cycle (each stage starts the next):
//   created     layout, characters, ball (parked below the screen), timer 90.00, snow
//   opening     the ball rises; the practice character steps out; the swipe hint loops
//   practice    every frame the thrown ball is tested against the practice character; hit or miss,
//               it walks back and the ball comes up again
//   countdown   3, 2, 1, go
//   playing     waves, gifts, gun and splashes; the match timer counts to 90 s
//   end         once: everything stops, 2.1 s later finishGame(hearts, hits)
//
// Files: P008.cpp (scene, practice, countdown, timer, end), P008Npc.cpp (characters, waves, hits),
// P008Gun.cpp (water gun, splashes), P008Gift.cpp (gift boxes). Engine thread only; everything the
// scene schedules runs on the scene or on its own nodes.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MfCanvus;
class PalyerBall;
class XKLayer;
class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Label;
class ParticleSystemQuad;
class Touch;
} // namespace eng

class P008 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p008_snowfight.json";
    static constexpr const char* kNpcSnowMessage = "MSG_NPC_SNOW_MOVE";
    static constexpr float kMatchSeconds = 90.0f;
    static constexpr int kBodyTag = 988;
    static constexpr int kHeadTag = 8888;
    static constexpr int kNpcTailTag = 1009;
    static constexpr int kHandWipedTag = 999;
    static constexpr int kGiftBigBall = 9999;
    static constexpr int kGiftWaterGun = 9998;
    static constexpr int kSplashFirstZ = 999999;
    // The next splash's z: each lies below the ones before; back to the top with every new scene.
    static int s_splashZ;

    // Character states in a wave record.
    enum NpcState {
        kNpcBack = 0,
        kNpcHeldBack = 1,
        kNpcWaiting = 2,
        kNpcComingOut = 3,
        kNpcGoingBack = 4,
        kNpcReady = 5,
        kNpcThrown = 6,
        kNpcHit = 7,
        kNpcHitOver = 8,
    };
    // Which things this throw has hit already.
    enum ThrowResult {
        kResGift,
        kResNpc,
        kResTrigger01,
        kResTrigger04,
        kResTrigger03,
        kResTrigger02,
        kResCar,
        kResCount
    };

    struct npcHitStatus {
        int state = kNpcWaiting;
        int spot = 0;
        bool movingOut = false;
        bool goingBack = false;
        bool back = false;
        bool counted = false;
        bool sprayed = false;
        int sprayHits = 0;
        int sprayContact = 0;
        bool soaked = false;
        bool restartTimer = true;
        int64_t timerStart = 0;
        float stay = 0;
        bool comeOutStarted = false;
        float delay = 0;
        eng::Vec2 throwStart, throwControl, throwTarget;
        int stepX = 0, stepY = 0;
        eng::RefPtr<XKSkeletonAnimation> character;
    };
    struct npcSnowball {
        eng::RefPtr<XKSprite> ball;
        eng::RefPtr<eng::ParticleSystemQuad> tail;
        eng::Vec2 start, control, target;
    };
    struct Splash {
        eng::RefPtr<MfCanvus> canvas;
        bool touched = false;
    };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // 3 from 31 hits, 2 from 16, else 1.
    static int heartsFor(int hits);

    ~P008() override;
    GameNumber getGameNumber() override { return kP008Snowfight; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onRealGamePause() override {}
    void onRealGameResume() override {}

    // ---- the frame, the match timer, the end (P008.cpp) ------------------------------------------
    void update(float dt) override;
    void updateCountTime(float dt);
    void gameWillFinsh();
    void countdownTimmer();

    // ---- characters, waves and hits (P008Npc.cpp) ------------------------------------------------
    XKSkeletonAnimation* getNpcSkelenById(int spot) const;
    void randomNpcHit();
    void setNpcHitInitStatus(int count, float interval);
    void npcCoolTime();
    void npcMoveComeOut();
    void npcMoveComeBack();
    void snowBallMove(eng::RefCounted* object);
    bool checkNpcCrash();
    void resetNpcTatus();
    void ballTailFollowBall(float dt);

    // ---- water gun and splashes (P008Gun.cpp) --------------------------------------------------
    void createEserrerSplash(const eng::Vec2& position);
    void clearGunSplash();
    void clearXue();
    void gunUp();
    void coolGunTime();
    void gunCrashNpc();

    // ---- gift boxes (P008Gift.cpp) ---------------------------------------------------------------
    void updateGitfShow();
    void turnToCreateGitf();
    bool chechGiftCrash();
    void turnToDeleteGitf();
    bool onGitfTouchAbe(eng::Node* node, XKTouchEvent* event);

    // ---- state, for tests ---------------------------------------------------------------------------
    PalyerBall* getPlayerBall() const { return ball.get(); }
    XKSkeletonAnimation* getPracticeNpc() const { return practiceNpc.get(); }
    const std::vector<eng::RefPtr<XKSkeletonAnimation>>& getCharacters() const { return characters; }
    std::vector<npcHitStatus>& getWave() { return wave; }
    const std::vector<npcSnowball>& getFlyingBalls() const { return flyingBalls; }
    const std::vector<Splash>& getSplashes() const { return splashes; }
    XKSkeletonAnimation* getGiftBox() const { return giftBox.get(); }
    XKSprite* getCountdownSprite() const { return countdownSprite.get(); }
    XKSprite* getHandArrow() const { return handArrow.get(); }
    const std::vector<int>& getToneMilestones() const { return toneMilestones; }
    bool isPracticePhase() const { return practicePhase; }
    bool isPlaying() const { return playing; }
    bool isTimeUp() const { return timeUp; }
    bool isGunMode() const { return gunMode; }
    bool isGiftPending() const { return giftPending; }
    int getHits() const { return hits; }
    int getHitMark() const { return hitMark; }
    int getGiftKind() const { return giftKind; }
    int getGunsGiven() const { return gunsGiven; }
    int getGiftsShown() const { return giftsShown; }
    int getGiftSpot() const { return giftSpot; }
    float getElapsed() const { return elapsed; }
    bool isFinishCalled() const { return finishCalled; }
    void setHitsForTest(int n) { hits = n; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P008>(void*);
    P008();

    // P008.cpp
    void lookUpNodes();
    void addSnowfall();
    void addTouchListener();
    void createArrows();
    void startOpening();
    void practiceNpcComeOut();
    void checkTestNpcCrash();
    void practiceNpcGoBack();
    void snowBallMoveUp();
    void startMatch();
    void scheduleFrame();
    void unscheduleFrame();
    void setCountTime(eng::Label* label, int n);
    void createGift();
    void stopBallForGift();
    bool isWipeDevice() const { return wipeDevice; }
    void playTipsAni(XKSprite* sprite, const eng::Vec2& from, const eng::Vec2& to, bool loop, float delay,
                     int withBubble);
    void playLeftRightTipsAni(XKSprite* sprite, const eng::Vec2& a, const eng::Vec2& b, bool loop, float delay, int);
    void stopTipsAni(XKSprite* sprite, int = 0);
    bool touchSceneAble(eng::Touch* touch, eng::Event* event);
    void touchSceneMove(eng::Touch* touch, eng::Event* event);
    void touchSceneEnd(eng::Touch* touch, eng::Event* event);
    void testDecorations();

    // P008Npc.cpp
    void createNpc();
    void npcThrow(int record);
    void npcReleaseSnowball(int record);
    bool chechLingDangCrash();
    bool checkDengCrash();
    bool chechCarCrash();
    bool checkQiuCrash();
    bool chechXueRenCrash();
    void decorationReacts(XKSkeletonAnimation* decoration);
    void xueqiuAnm(eng::Node* node, int mode);
    void hitSound(XKSkeletonAnimation* character);
    void addWord(XKSkeletonAnimation* character);
    void setPeopleNum();
    bool ballCanHit() const;
    void ballComeBackPlain();

    // P008Gun.cpp
    void initAimmer();
    void aimmerShow();
    bool onAimmerTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onAimmerWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onAimmerTouchEnded(eng::Node* node, XKTouchEvent* event);
    void beginCountGunCoolTime();
    void setNpcHitStatus(int record);
    void setNpcAmnComplete(int record);
    void restartSprays();
    void stopSprays();

    // P008Gift.cpp
    void updateGitfAndNpcMutex(float);
    void gitfShowCallBack();
    void updateNpcAndGitfMutex(float);
    void DynamicCreatePowup();
    void DynamicDeleteGiftBoxRule();
    void gitfSetType();
    void getGift(int id);
    void gitfAnmCompelet(int track, int);
    void coolTime();
    void handOutGift();

    bool timeUp = false;
    bool timerRunning = false;
    eng::RefPtr<XKSkeletonAnimation> hitSplash;
    eng::RefPtr<XKSkeletonAnimation> practiceNpc;
    float elapsed = 0;
    bool practiceMissHandled = false;
    bool practicePhase = true;
    eng::RefPtr<XKSprite> fingerArrow;
    eng::RefPtr<XKSprite> handArrow;
    eng::RefPtr<XKSprite> aimMark;
    bool firstWave = true;
    std::vector<int> toneMilestones;
    std::unique_ptr<PalyerBall> ball;
    std::vector<Splash> splashes;
    std::vector<eng::RefPtr<XKSkeletonAnimation>> characters;
    std::vector<npcHitStatus> wave;
    std::vector<npcSnowball> flyingBalls;
    bool newWave = false;
    int waveOffset = 0;
    std::array<bool, kResCount> results{};
    eng::RefPtr<XKSprite> countdownSprite;
    eng::RefPtr<XKSkeletonAnimation> giftBox;
    eng::RefPtr<eng::Label> hitCounter;
    int64_t giftArrival = 0;
    bool giftPresent = false, giftExpired = false, giftExpiryEdge = false;
    int64_t gunStart = 0;
    bool gunCounting = false;
    int hits = 0;
    int hitMark = 0;
    bool playing = false;
    int giftKind = 0;
    eng::RefPtr<eng::ParticleSystemQuad> sprays[2];
    bool aimFirstMove = false;
    bool gunMode = false;
    bool giftTapped = false;
    bool giftPending = false;
    int giftPendingCount = 0;
    bool gunActive = false;
    int gunsGiven = 0;
    bool giftShown = false;
    int giftSpot = 0;
    int giftsShown = 0;
    bool spot2Free = true, spot3Free = true;
    // The opened box's gift has not been handed out yet: the box must not expire before it is.
    bool giftOpening = false;

    bool wipeDevice = true;
    bool frameScheduled = false;
    bool finishCalled = false;
    bool ended = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
    std::array<eng::RefPtr<eng::Label>, 4> timerLabels; // hundredths, tenths, seconds, tens
};
