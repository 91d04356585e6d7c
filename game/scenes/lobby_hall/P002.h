// P002: the hall (GameNumber 2, "P002Hall"), the hub of the fireplace (3), the tree (4) and the music
// box (5). Built from "game/json/p002_hall_01.json" with the note dialog "game/json/p002_hall_05.json".
//
// The hall keeps one HallData record per visit from the house map: made on the first entry, handed
// to each sub-game and given back by it. The room is rebuilt from the record on every entry (the
// lit fireplace, the playing music box, the decorated tree, the ticks on the note); a tap on the
// fireplace, the music box or the tree leaves for its sub-game; with all three done the guests
// dance, the banner plays and the hall ends through PBase::finishGame with the record's hearts and
// amount. The record is freed when the hall is left for any scene but its sub-games.
//
// Life cycle: init builds the room (hidden during the first entry's opening show); the end of the
// entry transition shows the room, plays the return display and starts the opening show or the
// hints; every frame counts idle time for the 5 s hints. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"
#include "game/scenes/lobby_hall/HallShared.h"

#include "engine/base/RefCounted.h"

#include <functional>
#include <vector>

class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
class ZPModalDialog;
struct HallData;

class P002 : public PBase {
  public:
    enum touchType { kTouchNone = 0, kTouchFire = 1, kTouchMusicBox = 2, kTouchTree = 3, kTouchNote = 4 };
    enum tipsStep { kTipsNone = 0, kTipsThings = 1 };

    static constexpr const char* kLayoutFile = "game/json/p002_hall_01.json";
    static constexpr const char* kDialogFile = "game/json/p002_hall_05.json";
    static constexpr float kHintSeconds = 5.0f;
    static constexpr int kPressTag = 15632;
    static constexpr int kHintTag = 99998;
    static constexpr int kZRaised = 160;
    static constexpr int kZSkeleton = 150;
    static constexpr int kZBanner = 260;
    static constexpr int kGuestCount = 4;
    static constexpr int kArrivedTag = 10;
    static constexpr float kBannerDelay = 10.0f;
    static constexpr float kFinishDelay = 1.5f;
    static constexpr int kHintDraws = 20;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P002() override;

    GameNumber getGameNumber() override { return kP002Hall; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;

    // ---- own operations, in slot order -------------------------------------------------------------
    virtual void onFinishedGame();
    virtual void gotoNextScene(int type);
    virtual void initData();
    virtual void initEvent();
    virtual void initNpc();
    virtual void changeDispose(int step);
    virtual eng::Vec2 getNodePointInWorld(eng::Node* node);
    virtual void setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& things, bool enabled, eng::Node* other);
    virtual void setEventEnable();
    virtual void loadDialog();
    virtual void showDialog();
    virtual void loadNote();
    virtual void playNoteAni();
    virtual bool isFinishedSmallGame();
    virtual void loadTreeData();
    virtual void loadMusicBox();
    virtual void loadFireplace();
    virtual void playMusicBoxAni();
    virtual void playMusic();
    virtual void playFirepalceAni();
    virtual void playTreeAni();
    virtual void playNpcAni();
    virtual void playSmokeAni(int type, const char* name, float delay, const std::function<void()>& next);
    virtual void moveInNote();
    virtual void setIsTips(bool on);
    virtual void setTipStep(tipsStep step);
    virtual void resetUnHandleTime();
    virtual void gameTips(float dt);
    virtual void tipAni(eng::Node* node);
    virtual eng::Node* randomHintThing();
    virtual bool onTouchBegan(eng::Node* node, XKTouchEvent* event, int type);
    virtual bool onTouchMoved(eng::Node* node, XKTouchEvent* event, int type);
    virtual void onTouchEnded(eng::Node* node, XKTouchEvent* event, int type);
    virtual void onAniComplateCallback(XKSkeletonAnimation* guest, int track);

    // ---- state, for the hall's own checks ------------------------------------------------------------
    HallData* getRecord() const { return m_holder.get(); }
    XKSprite* getThing(int type) const { return m_things[type - 1].get(); }
    ZPModalDialog* getDialog() const { return m_dialog.get(); }
    const std::vector<eng::RefPtr<XKSkeletonAnimation>>& getGuests() const { return m_guests; }
    XKSkeletonAnimation* getFireSkeleton() const { return m_fireSkeleton.get(); }
    XKSkeletonAnimation* getMusicBoxSkeleton() const { return m_musicBoxSkeleton.get(); }
    XKSkeletonAnimation* getTreeSkeleton() const { return m_treeSkeleton.get(); }
    XKSkeletonAnimation* getBanner() const { return m_banner.get(); }
    bool isTipsOn() const { return m_tipsOn; }
    tipsStep getTipStep() const { return m_tipStep; }
    float getIdleTime() const { return m_idleTime; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P002>(void*);
    P002() = default;

    XKSprite* subSprite(const char* name) const;
    void showWithFloor(int type);
    XKSkeletonAnimation* createFireSkeleton(float scale, int z);
    void showBanner();

    tipsStep m_tipStep = kTipsNone;
    std::vector<eng::RefPtr<XKSprite>> m_things;
    hall::RecordHolder m_holder;
    eng::RefPtr<ZPModalDialog> m_dialog;
    eng::RefPtr<XKSkeletonAnimation> m_treeSkeleton;
    eng::RefPtr<XKSkeletonAnimation> m_musicBoxSkeleton;
    eng::RefPtr<XKSkeletonAnimation> m_fireSkeleton;
    eng::RefPtr<XKSkeletonAnimation> m_pet;
    std::vector<eng::RefPtr<XKSkeletonAnimation>> m_guests;
    eng::RefPtr<XKSkeletonAnimation> m_banner;
    float m_idleTime = 0;
    bool m_tipsOn = false;
};
