// P0021: the fireplace, the hall's first sub-game (GameNumber 3, "P002Fire"), built from
// "game/json/p002_hall_02.json". The hall enters it with its record and gets the record back.
//
// The child drags the logs from the board onto their outlined places (phase 1); the room is then
// shown blurred, a hand brings a match and a match box pops up (phase 2); the match is struck along
// the box's strip (P0021Match.cpp: it lights or breaks by the tuning list
// "game/p002_hall/p002_hall_02/p002config.plist") and carried burning into the fireplace, where the
// fire starts (phase 3). 3.5 s later the record's fire-done and came-back flags are set, and 2 s after
// that the scene goes back to the hall. Back, before the fire, returns at once with the record as it
// was. The scene leaves at most once.
//
// Match phases: 1 unlit match in the hand, 2 unlit copy out of the hand, 3 burning match in the hand,
// 4 burning copy out of the hand. Every touch callback is the scene's; the framework moves nothing.
// Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"
#include "game/scenes/lobby_hall/HallShared.h"

#include "engine/base/RefCounted.h"

#include <functional>
#include <vector>

namespace eng {
class Touch;
}
class XKSprite;
class XKTouchEvent;
struct HallData;

class P0021 : public PBase {
  public:
    enum touchType { kTouchLog = 1, kTouchMatch = 2 };
    enum useMatch { kMatchNone = 0, kMatchInHand = 1, kMatchOut = 2, kMatchBurningInHand = 3, kMatchBurningOut = 4 };
    enum tipsStep { kTipsNone = 0, kTipsLog = 1, kTipsShowLog = 2, kTipsMatch = 3, kTipsFiring = 4 };

    static constexpr const char* kLayoutFile = "game/json/p002_hall_02.json";
    static constexpr const char* kTuningFile = "game/p002_hall/p002_hall_02/p002config.plist";
    static constexpr float kHintSeconds = 3.0f;
    static constexpr int kZPlaced = 150;
    static constexpr int kZRaised = 160;
    static constexpr int kZGhost = 140;
    static constexpr int kZHand = 1000;
    static constexpr float kFinishDelay = 3.5f;
    static constexpr float kLeaveDelay = 2.0f;

    // The six values of the tuning list (missing keys read 0).
    struct Tuning {
        float minScrollDistance = 0, maxScrollDistance = 0;
        float minMakeFireTime = 0, maxMakeFireTime = 0;
        float minRiveMatchTime = 0, maxRiveMatchTime = 0;
    };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P0021() override;

    GameNumber getGameNumber() override { return kP002Fire; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    void onBackClick() override;

    // ---- own operations, in slot order -------------------------------------------------------------
    virtual void onFinishedGame();
    virtual void gotoNextScene();
    virtual void initData();
    virtual void initEvent();
    virtual void changeDispose(int phase);
    virtual eng::Vec2 getNodePointInWorld(eng::Node* node);
    virtual eng::Vec2 getNodePointInNode(eng::Node* node, const eng::Vec2& world);
    virtual eng::Vec2 getPointInNode(eng::Node* node, const eng::Vec2& world);
    virtual void setUseMach(useMatch phase);
    virtual void setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& nodes, bool enabled, eng::Node* other);
    virtual void loadMakeFireConfig();
    virtual void moveInOutBoard(bool in, float delay);
    virtual void showMacthBox(bool show, float delay);
    virtual void moveInOutPemmyHandle(bool in, float delay, const std::function<void()>& done);
    virtual void createBlurSprite();
    virtual void makeFire(float dt);
    virtual void makeFireFinished(XKSprite* copy, eng::Node* head);
    virtual void makeFireFail(XKSprite* copy);
    virtual void checkIsInFireplace(float dt);
    virtual eng::Node* checkIsInMacthLog(XKSprite* log, bool& found);
    virtual bool isMacthLogFinished();
    virtual void disposeMacthLogAble(XKSprite* log, XKTouchEvent* event);
    virtual void disposeMacthLogMove(XKSprite* log, XKTouchEvent* event);
    virtual void disposeMacthLogEnd(XKSprite* log);
    virtual void disposeFireMatchAble(XKSprite* match, eng::Touch* touch);
    virtual void disposeFireMatchMove1(XKSprite* match, eng::Touch* touch);
    virtual void disposeFireMatchMove2(XKSprite* match, eng::Touch* touch);
    virtual void disposeFireMatchEnd1(XKSprite* match);
    virtual void disposeFireMatchEnd2(XKSprite* match);
    virtual void setIsTips(bool on);
    virtual void setTipStep(tipsStep step);
    virtual void resetUnHandleTime();
    virtual void playHandleTipsAni(const eng::Vec2& from, const eng::Vec2& to, bool repeat, float delay);
    virtual void stopHandleTips();
    virtual void gameTips(float dt);
    virtual void tipsLog();
    virtual void tipsShowLog();
    virtual XKSprite* randomTipsLog();
    virtual void tipsMatch();
    virtual void tipsFiring();
    virtual bool onTouchBegan(eng::Node* node, XKTouchEvent* event, int type);
    virtual bool onTouchMoved(eng::Node* node, XKTouchEvent* event, int type);
    virtual void onTouchEnded(eng::Node* node, XKTouchEvent* event, int type);

    // ---- state, for the scene's own checks -------------------------------------------------------------
    HallData* getRecord() const { return m_holder.get(); }
    const Tuning& getTuning() const { return m_tuning; }
    void setTuning(const Tuning& tuning) { m_tuning = tuning; }
    useMatch getUseMatch() const { return m_useMatch; }
    tipsStep getTipStep() const { return m_tipStep; }
    const std::vector<eng::RefPtr<XKSprite>>& getLogs() const { return m_logs; }
    const std::vector<eng::RefPtr<XKSprite>>& getPlacedLogs() const { return m_placedLogs; }
    XKSprite* getBlurSprite() const { return m_blur.get(); }
    XKSprite* getHand() const { return m_hand.get(); }
    XKSprite* getNewMatch() const;
    float getRubTime() const { return m_rubTime; }
    bool hasLeft() const { return m_left; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0021>(void*);
    P0021() = default;

    XKSprite* subSprite(const char* name) const;
    XKSprite* makeDragCopy(XKSprite* log);
    void sendLogHome(XKSprite* log);
    void landLog(XKSprite* log, eng::Node* place);
    eng::Rect playArea() const;
    void carryTo(XKSprite* carried, eng::Touch* touch);
    void takeMatchTo(XKSprite* carried, eng::Touch* touch);
    void addFlame(eng::Node* match, eng::Node* head);
    void resetStroke();
    // Cancels the running touch; the touched match and the copy take no touch and hold no copy.
    void releaseMatch(XKSprite* copy);
    void startFire(XKSprite* copy);
    void playBurningMatch();

    tipsStep m_tipStep = kTipsNone;
    useMatch m_useMatch = kMatchNone;
    hall::RecordHolder m_holder;
    std::vector<eng::RefPtr<XKSprite>> m_logs;
    std::vector<eng::RefPtr<XKSprite>> m_placedLogs;
    eng::RefPtr<XKSprite> m_blur;
    std::vector<eng::RefPtr<eng::Node>> m_blurPasses;
    float m_rubTime = 0;
    eng::Vec2 m_strokeStart, m_strokeLast;
    eng::RefPtr<XKSprite> m_touchedLog;
    eng::RefPtr<XKSprite> m_ghostLog;
    eng::RefPtr<XKSprite> m_touchedMatch;
    eng::RefPtr<eng::Touch> m_matchTouch;
    bool m_smokeReady = true;
    Tuning m_tuning;
    float m_idleTime = 0;
    bool m_tipsRunning = false;
    eng::RefPtr<XKSprite> m_hand;
    int m_catchFireEffect = -1; // the effect whose end starts the burning-match sound
    bool m_left = false;
};
