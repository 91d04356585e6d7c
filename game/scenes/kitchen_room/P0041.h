// P0041: sock knitting (GameNumber 8, "P004Sock"), opened by Pemmy's room, built from
// "game/json/p004_pemmyroom_03.json".
//
// The child picks one of five socks; yarn lines roll in, the knitting hands come up and after a
// countdown knots travel down both lines towards the needles. A tap left of the hands knits with
// the left needle, right of them with the right; a knot the knitting needle touches is caught, a
// knot that passes the needles uncaught is a miss. After 24 catches the misses are stored under
// "P002MissedCount" and the room opens again with argument 1.
//
// The two lines are each two segments that take turns as the upper one; knots ride on the upper
// segment and go with it when it is recycled, so the number of line nodes stays bounded however
// long the game lasts. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include "engine/base/RefCounted.h"
#include "engine/scene/ProgressTimer.h"
#include "skeleton/SkeletonBounds.h"

#include <array>
#include <vector>

class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;

class P0041 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p004_pemmyroom_03.json";
    static constexpr const char* kLineKey = "updateLine";
    static constexpr int kKnotsToCatch = 24;
    static constexpr int kKnotsPerCycle = 8;
    static constexpr float kRunInSpeed = 240.0f;
    static constexpr float kKnitSpeed = 120.0f;
    static constexpr float kMissLineAboveHands = 110.0f;
    static constexpr float kHintBandAboveHand = 75.0f;
    static constexpr float kSockCount = 5;

    enum Side { kLeft = 0, kRight = 1 };

    // The knot table: spawn time within a cycle and the note tag, per side and entry.
    struct KnotEntry {
        float time;
        int tag;
    };
    static const KnotEntry kKnotTable[2][kKnotsPerCycle];
    static const float kCycleRestart[2];
    // Right and left colour numbers of each sock.
    static const int kPatterns[5][2];

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P0041() override;

    GameNumber getGameNumber() override { return kP004Sock; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void initChooseBoard();
    void initMakeSock();
    void showBoard();
    void onSockClick(eng::Node* node, XKTouchEvent* event);
    void showMakeSock();
    void needleMoveIn();
    void countDownAction();
    void updateLine(float dt);
    void onBgClick(eng::Node* node, XKTouchEvent* event);
    void setNeedleColor(const char* slot, int number);

    // ---- state, for checks ----
    bool isRunningIn() const { return m_runningIn; }
    bool isKnitting() const { return m_knitting; }
    int getCaught() const { return m_caught; }
    int getMissed() const { return m_missed; }
    int getCombo() const { return m_combo; }
    int getChosenSock() const { return m_chosenSock; }
    const std::vector<eng::RefPtr<XKSprite>>& getKnots(int side) const { return m_knots[side]; }
    XKSkeletonAnimation* getHands() const { return m_hands.get(); }
    eng::ProgressTimer* getProgress() const { return m_progress.get(); }
    // Line nodes alive now: the four segments and the knots riding on them.
    int lineNodeCount() const;
    // The world polygon band the needle of the side reaches, as a world y range (from the skeleton's
    // bounding box on "l" or "r", at the setup pose).
    bool needleBand(int side, float* minY, float* maxY, float* midX);

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0041>(void*);
    P0041() = default;

    void moveLines(float h);
    void restartBalls(bool withSound);
    void recycleSegments();
    void spawnKnots(float dt);
    void showTip();
    bool collideTest();
    bool knotTouchesPolygon(XKSprite* knot, const skel::Polygon& polygon);
    const skel::Polygon* needlePolygon(const char* slot);
    void missTest();
    void showScore(bool caught);
    void showProgress();
    void endGame();
    void onNeedleSkComplete();
    void showComboDigits();
    void stopLines();

    eng::RefPtr<XKSprite> m_board;
    eng::RefPtr<XKLayer> m_basket;
    eng::RefPtr<XKSprite> m_time;
    eng::RefPtr<XKLayer> m_resultLayer;
    eng::RefPtr<XKLayer> m_scoreLayer;
    eng::RefPtr<XKSkeletonAnimation> m_hands;
    std::array<eng::RefPtr<XKSkeletonAnimation>, 2> m_balls;
    std::array<eng::RefPtr<XKSprite>, 2> m_knotTemplates;
    std::array<eng::RefPtr<XKSprite>, 2> m_upper;
    eng::RefPtr<XKSprite> m_miss, m_great, m_comboSprite, m_number, m_number10;
    float m_lineSpeed = kRunInSpeed;
    std::array<float, 2> m_distance{};
    std::array<std::array<eng::RefPtr<XKSprite>, 2>, 2> m_segments; // [side][0 or 1]
    std::array<eng::Vec2, 2> m_direction;
    bool m_runningIn = true;
    bool m_knitting = false;
    std::array<std::vector<eng::RefPtr<XKSprite>>, 2> m_knots;
    std::array<float, 2> m_timer{};
    std::array<int, 2> m_index{};
    int m_caught = 0;
    int m_combo = 0;
    eng::RefPtr<eng::ProgressTimer> m_progress;
    eng::RefPtr<XKSprite> m_progressEdge;
    skel::SkeletonBounds m_bounds;
    bool m_boundsLive = false;
    int m_chosenSock = 0;
    int m_missed = 0;
    bool m_ended = false;
};
