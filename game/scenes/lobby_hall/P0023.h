// P0023: the music box, the hall's third sub-game (GameNumber 5, "P002Music"), built from
// "game/json/p002_hall_04.json" with the tuning list "game/p002_hall/p002_hall_04/p002config.plist".
// The hall enters it with its record and gets the record back.
//
// Steps (changeDispose): 1 the box opens, the view zooms in, the board of gears slides in and the
// child drags each gear onto the axle of its number; 2 the gears turn, the box closes, the view zooms
// out and the music-box skeleton takes over; 3 the progress bar slides in and the child turns the
// crank clockwise (P0023Crank.cpp): forward moves raise the bar, light the lamps at 30, 70 and 100 %
// and play the twenty-note tune no faster than its rhythm; 4 at 100 % the box plays by itself for
// 10 s; 5 the record's music-box-done and came-back flags are set and 2 s later the scene goes back
// to the hall. Back, before step 4, returns at once with the record as it was; the scene leaves at
// most once. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"
#include "game/scenes/lobby_hall/HallShared.h"

#include "engine/base/RefCounted.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {
class ProgressTimer;
class Touch;
} // namespace eng
class TipArrowSprite;
class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
struct HallData;

class P0023 : public PBase {
  public:
    enum touchType { kTouchGear = 1, kTouchCrank = 2 };
    enum tipsStep { kTipsNone = 0, kTipsGears = 1, kTipsHeldGear = 2, kTipsCrank = 3 };

    static constexpr const char* kLayoutFile = "game/json/p002_hall_04.json";
    static constexpr const char* kTuningFile = "game/p002_hall/p002_hall_04/p002config.plist";
    static constexpr float kHintSeconds = 3.0f;
    static constexpr int kGearCount = 4;
    static constexpr int kLampCount = 3;
    static constexpr int kNoteTracks = 5;
    static constexpr int kNoteDraws = 20;
    static constexpr int kFree = -1;
    static constexpr int kSeated = 1;
    static constexpr int kZTurning = 150;
    static constexpr int kZRaised = 160;
    static constexpr int kZGhost = 140;
    static constexpr float kAutoplaySeconds = 10.0f;
    static constexpr float kMinFingerDistance = 10.0f;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P0023() override;

    GameNumber getGameNumber() override { return kP002Music; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onBackClick() override;

    // ---- own operations, in slot order -------------------------------------------------------------
    virtual void onFinishedGame();
    virtual void gotoNextScene();
    virtual void initData();
    virtual void initEvent();
    virtual void changeDispose(int step);
    virtual void createBlurSprite();
    virtual void pullInScene(bool in, float delay, const std::function<void()>& done);
    virtual eng::Vec2 getNodePointInWorld(eng::Node* node);
    virtual eng::Vec2 getNodePointInNode(eng::Node* node, const eng::Vec2& world);
    virtual void setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& nodes, bool enabled, eng::Node* other);
    virtual void moveInOutBoard(bool in, float delay, const std::function<void()>& done);
    virtual void changeGearLayer(eng::Node* layer);
    virtual eng::Node* isInMatchAxiObject(XKSprite* gear, int& result);
    virtual bool isFinishedInMacthAxi();
    virtual void openMusicBox(float delay, const std::function<void()>& done);
    virtual void closeMusicBox(float delay, const std::function<void()>& done);
    virtual void turnGear();
    virtual void turnGear(int number, eng::Node* layer);
    virtual void loadSoundList();
    virtual void loadMusicConfig();
    virtual void transitionToMusicBoxAni();
    virtual void moveInOutProgress(bool in, float delay, const std::function<void()>& done);
    // The crank and the tune (P0023Crank.cpp).
    virtual void rotateRocker(eng::Node* handle, eng::Touch* touch);
    virtual float computeRotateOffset(float now, float before);
    virtual void computeProgressValue(eng::Node* handle, eng::Touch* touch);
    virtual void changeProgressPercentage(float dt);
    virtual void playMusic(eng::Node* handle, eng::Touch* touch);
    virtual void playMusic();
    virtual void playMusicAni(eng::Node* node, eng::Touch* touch);
    virtual void playMusicNoteAni();
    virtual int getMusicNoteID();
    virtual void openLight(float dt);
    virtual void openLightEx(eng::Node* lamp);
    virtual void autoPlayMusic();
    virtual void autoPlayMusicAni();
    virtual void cancelRockerTouch();
    virtual void disposeInstallGearBegan(XKSprite* gear, eng::Touch* touch);
    virtual void disposeInstallGearMoved(XKSprite* gear, eng::Touch* touch);
    virtual void disposeInstallGearEnded(XKSprite* gear);
    virtual void setIsTips(bool on);
    virtual void setTipStep(tipsStep step);
    virtual void resetUnHandleTime();
    virtual void gameTips(float dt);
    virtual void tipsGear();
    virtual void tipsTouchGear();
    virtual bool onTouchBegan(eng::Node* node, XKTouchEvent* event, int type);
    virtual bool onTouchMoved(eng::Node* node, XKTouchEvent* event, int type);
    virtual void onTouchEnded(eng::Node* node, XKTouchEvent* event, int type);

    // ---- state, for the scene's own checks -------------------------------------------------------------
    HallData* getRecord() const { return m_holder.get(); }
    const std::vector<eng::RefPtr<XKSprite>>& getGears() const { return m_gears; }
    eng::ProgressTimer* getProgressTimer() const { return m_progress.get(); }
    float getProgressTarget() const { return m_progressTarget; }
    int getNextNoteIndex() const { return m_nextNote; }
    const std::vector<int>& getNoteNumbers() const { return m_noteNumbers; }
    const std::vector<int64_t>& getNoteDelays() const { return m_noteDelays; }
    float getPlayMusicAngle() const { return m_noteAngle; }
    float getProgressDivisor() const { return m_progressDivisor; }
    XKSkeletonAnimation* getMusicBoxSkeleton() const { return m_musicBox.get(); }
    XKSkeletonAnimation* getNoteSkeleton() const { return m_noteSkeleton.get(); }
    XKSprite* getBlurSprite() const { return m_blur.get(); }
    TipArrowSprite* getArrow() const { return m_arrow.get(); }
    tipsStep getTipStep() const { return m_tipStep; }
    int getStep() const { return m_step; }
    bool hasLeft() const { return m_left; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0023>(void*);
    P0023() = default;

    XKSprite* subSprite(const char* name) const;
    void sendGearHome(XKSprite* gear);
    void seatGear(XKSprite* gear);
    void startCrankStage();
    void bindLamps();
    // The finger's angle about the crank (radians) and its distance from the crank's centre.
    float fingerAngle(eng::Node* handle, const eng::Vec2& point) const;
    float fingerDistance(eng::Node* handle, eng::Touch* touch) const;
    bool isForward(float angle) const;
    void setLamp(int lamp, bool on);

    tipsStep m_tipStep = kTipsNone;
    hall::RecordHolder m_holder;
    std::vector<eng::RefPtr<XKSprite>> m_gears;
    eng::RefPtr<eng::ProgressTimer> m_progress;
    float m_gearTurnTimes[kGearCount] = {0, 0, 0, 0};
    float m_progressDivisor = 0;
    int m_loopStart = 0;
    int m_noteCount = 0;
    int m_nextNote = 0;
    float m_noteAngle = 0;
    std::vector<int> m_noteNumbers;
    std::vector<int64_t> m_noteDelays;
    int64_t m_lastNoteClock = 0;
    float m_referenceAngle = 0;
    bool m_backward = false;
    float m_lastStep = 0;
    float m_summedAngle = 0;
    float m_progressTarget = 0;
    bool m_voicePending = true;
    eng::RefPtr<eng::Touch> m_crankTouch;
    eng::RefPtr<XKSprite> m_heldGear;
    eng::RefPtr<XKSprite> m_ghostGear;
    eng::RefPtr<XKSprite> m_blur;
    std::vector<eng::RefPtr<eng::Node>> m_blurPasses;
    eng::RefPtr<XKSkeletonAnimation> m_musicBox;
    eng::RefPtr<XKSkeletonAnimation> m_noteSkeleton;
    float m_idleTime = 0;
    bool m_tipsArmed = false;
    eng::RefPtr<TipArrowSprite> m_arrow;
    int m_step = 0;
    bool m_left = false;
};
