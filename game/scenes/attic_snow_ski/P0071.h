// P0071: the fireworks (GameNumber 15, "P007Firework"), the second attic game. The door wings open,
// the guest of the house steps out and cheers, the view pans up, and 13 turns of rockets rise from
// seven launch points. A circle follows each rocket; a tap on it in time bursts the rocket, a rocket
// left alone counts as missed. The first rocket is a lesson: the view freezes until it is tapped.
// The last turn's single rocket bursts by itself; 2 s later the game ends with 3, 2 or 1 hearts by
// the rockets missed and the rockets tapped (the last one included) as the amount.
// Engine thread only; all timing is done with action sequences.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"

#include <map>
#include <vector>

class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
namespace eng {
class ProgressTimer;
}

class P0071 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p007_attic_02.json";
    static constexpr int kTurnCount = 13, kPositionCount = 7;
    static constexpr int kTutorialDone = 999;

    struct FireworkConfig {
        int turn;
        int position;
        float speed;
        float interval;
    };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // 3 below 3 missed, 2 below 8, else 1.
    static int heartsFor(int missed);

    GameNumber getGameNumber() override { return kP007Firework; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onGamePause() override {}
    void onGameResume() override {}

    // ---- state, for tests ------------------------------------------------------------------------
    int getTotal() const { return total; }
    int getCurrentTurn() const { return currentTurn; }
    int getTappedCount() const { return tappedGame; }
    int getMissedCount() const { return missed; }
    int getLaunchedCount() const { return launched; }
    int getProgressStep() const { return progressStep; }
    const std::map<int, std::vector<FireworkConfig>>& getTurns() const { return turns; }
    eng::ProgressTimer* getProgress() const { return progress.get(); }
    XKSkeletonAnimation* getGuest() const { return guest.get(); }
    bool hasFinished() const { return finished; }
    XKSprite* getHand() const { return hand.get(); }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0071>(void*);
    P0071() = default;

    void initConfig();
    void initProgressBar();
    void modelMoveIn();
    void panToSky();
    void playStarAni();
    void playFireworkOneTurn(int turn);
    void playFirework(FireworkConfig config);
    void onCircleClick(eng::Node* target, XKTouchEvent* event);
    void checkTurnFinish();
    void playCircleTip(XKSprite* circle);
    void tutorialCheck(eng::Node* target, XKSprite* circle, int count);
    void advanceProgress();
    void burst(XKSprite* circle, bool automatic);
    void flash();

    std::map<int, std::vector<FireworkConfig>> turns;
    int launched = 0;
    int progressStep = 0;
    int currentTurn = 0;
    int turnRockets = 0;
    int turnFinished = 0;
    int total = 0;
    int turnTapped = 0;
    int tappedGame = 0;
    eng::RefPtr<XKSprite> hand;
    eng::RefPtr<XKSkeletonAnimation> merry;
    int missed = 0;
    eng::RefPtr<eng::ProgressTimer> progress;
    eng::RefPtr<eng::Node> barLayer;
    eng::RefPtr<XKSkeletonAnimation> guest;
    bool finished = false; // the end is called once, whatever reaches the last turn's finish twice
};
