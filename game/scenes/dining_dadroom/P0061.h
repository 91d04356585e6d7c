// P0061: dressing up the dad (GameNumber 12), a sub-game of the dad's room chain. The dad stands
// beside a wardrobe; a bar of four icons (hats, heads, clothes, items) picks the shelf, and the
// wardrobe door closes and opens again to switch it. A tap on an item or a drag onto the dad puts
// it on, a tap on a worn one takes it off, the random button dresses every slot. The next button
// (shown after the first change) sets the record's changeDone and goes back to the room; the back
// key offers to leave for the house map instead.
//
// The door is the lock of the bar: nothing takes a touch until its first opening has ended, and
// after a switch the bar comes back, but for the current icon, only when it has opened again.
//
// Layout "game/json/p006_dadroom_02.json". Engine thread only.
#pragma once

#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"
#include "game/scenes/dining_dadroom/DadRoomData.h"

#include <map>
#include <string>
#include <vector>

class Vampire;
class XKButton;
class XKSkeletonAnimation;
class XKSprite;

class P0061 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p006_dadroom_02.json";
    static constexpr float kDadScale = 0.75f;
    static constexpr int kDadZOrder = 150;
    static constexpr int kPopupZOrder = 10000;

    enum touchType { kTouchIcon = 1, kTouchItem = 2 };
    enum tipsStep { kTipNone = 0, kTipNext = 5 };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // The slot names in the order the scene walks them (categories 1 to 4).
    static const char* slotName(int clothType);

    P0061() = default;
    ~P0061() override;

    GameNumber getGameNumber() override { return kP006Change; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    void onBackClick() override;

    virtual void onFinishedGame();
    virtual void gotoNextScene();
    virtual void initData();
    virtual void initEvent();
    virtual void initGameData();
    virtual void initFrameLayer();
    void setEventEnable(const std::vector<eng::RefPtr<eng::Node>>& nodes, bool enabled, eng::Node* except);
    void setClothType(eng::Node* icon);
    std::string getClothType() const;
    void changeItem(eng::Node* icon);
    void loadNormalAndDisabled(eng::Node* current);
    void loadSelectedItems(eng::Node* item);
    void transitionItem(eng::Node* item, bool lock);
    void gameTips(float dt);
    bool onTouchBegan(eng::Node* node, XKTouchEvent* event, touchType type);
    bool onTouchMoved(eng::Node* node, XKTouchEvent* event, touchType type);
    void onTouchEnded(eng::Node* node, XKTouchEvent* event, touchType type);
    void onItemClick(eng::Node* node, XKTouchEvent* event);
    void onAniCompleteCallBack(int track, int loops);
    void onCameraClick(eng::Node* node, XKTouchEvent* event);
    void onRandomClick(eng::Node* node, XKTouchEvent* event);

    // ---- for tests -----------------------------------------------------------------------------------
    DadRoomData* getRoomData() const { return roomData.get(); }
    Vampire* getDad() const { return dad.get(); }
    int getClothTypeNumber() const { return clothType; }
    XKSkeletonAnimation* getDoor() const { return door.get(); }
    const std::vector<eng::RefPtr<eng::Node>>& getClothIcons() const { return clothIcons; }
    XKButton* getRandomButton() const { return randomButton.get(); }
    XKSprite* getDragCopy(eng::Node* item) const;

  private:
    eng::Node* node(const std::string& name) const;
    const std::vector<eng::RefPtr<eng::Node>>& itemsOf(const std::string& slot);
    void enableBarAndShelf(const std::string& slot);
    void disableAll();
    void flyBack(eng::Node* item, XKSprite* copy);
    void putOn(eng::Node* item);
    eng::Node* iconOf(const std::string& slot) const;

    eng::RefPtr<DadRoomData> roomData;
    tipsStep tipStep = kTipNone;
    int clothType = 1;
    eng::RefPtr<Vampire> dad;
    std::vector<eng::RefPtr<eng::Node>> clothIcons;
    std::map<std::string, std::vector<eng::RefPtr<eng::Node>>> clothItems;
    std::map<eng::Node*, eng::RefPtr<XKSprite>> dragCopies;
    eng::RefPtr<XKSkeletonAnimation> door;
    eng::RefPtr<XKButton> cameraButton;
    eng::RefPtr<XKButton> randomButton;
    float unHandleTime = 0;
    bool isTips = false;
    bool doorOpened = false;
};
