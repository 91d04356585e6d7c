// P0062: packing presents (registered as GameNumber 13, a sub-game of the dad's room chain; it
// answers the dad's room's own number 11 to the scene base, which gives it the room's music, no
// banner and the back button). Four presents, one box after another, each for a guest of a
// shuffled order of the seven guests other than the dad:
//
//   gift      the box slides in, the gifts drop onto the floor; the child drags one into the box
//             (the guest's own gift turns the waiting guest picture into the happy one)
//   lid       the box slides to the middle; four swipes close its flaps in the order 1, 4, 3, 2
//   wrapping  a bar of papers drops in: one dragged onto the box wraps it, Next; the bar swaps to
//             ribbons: one dragged onto the box ties it, Next
//   finished  after the fourth present the record's packDone is set and the room comes back
//
// No score and no hearts here. The back button leaves for the house map without the record.
// The box and gifts: P0062.cpp; the paper and ribbon bar: P0062Wrap.cpp. Every node lives in
// "game/json/p006_dadroom_03.json"; a missing node makes the step that needs it do nothing with it.
// Engine thread only.
#pragma once

#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"
#include "game/scenes/dining_dadroom/DadRoomData.h"

#include <functional>
#include <string>
#include <vector>

class XKSkeletonAnimation;
class XKSprite;

class P0062 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p006_dadroom_03.json";
    static constexpr int kPresents = 4;
    static constexpr int kGuestCount = 7;
    // A swipe on the box counts once it is longer than this (points).
    static constexpr float kSwipeLength = 70;
    static constexpr float kHintIdleSeconds = 3;
    static constexpr int kCopyZOrder = 110;

    // The steps of the scene; the touch callbacks take the same values for the kind of item.
    enum gameStep { kStepNone = 0, kStepGift = 1, kStepLid = 2, kStepWrapping = 3, kStepFinished = 4 };
    // The next flap to close: 1, 4, 3, 2; 0 when closed or not in play.
    enum boxStep { kFlapNone = 0, kFlap1 = 1, kFlap2 = 2, kFlap3 = 3, kFlap4 = 4 };
    enum ornamentStep { kOrnamentNone = 0, kOrnamentPaper = 1, kOrnamentRibbon = 2 };
    enum tipsStep { kTipNone = 0, kTipGift = 1, kTipLid = 2, kTipNext = 4 };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // The gift name of an image path: its base name without the last four characters.
    static std::string getGiftNameBySpriteName(const std::string& imagePath);
    // "gift%02d" of the guest's gift number; "null" for a skeleton name without one.
    static std::string giftNameOf(const std::string& skeletonName);
    // Whether a swipe at angle a (radians, -pi..pi) closes the flap of this box step.
    static bool swipeFits(boxStep step, float angle);
    // The digit before the last "." of an icon's image ('0' when there is none).
    static char iconDigit(const std::string& imagePath);

    P0062() = default;
    ~P0062() override;

    // The dad's room's number: the packing reports itself as part of the room.
    GameNumber getGameNumber() override { return kP006Dadroom; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;

    virtual void onFinishedGame();
    virtual void gotoNextScene();
    void setGameStep(gameStep step) { m_gameStep = step; }
    void setBoxStep(boxStep step) { m_boxStep = step; }
    void setOrnamentStep(ornamentStep step) { m_ornamentStep = step; }
    virtual void initData();
    virtual void initEvent();
    virtual void initOther() {}
    virtual void initGameData();
    eng::Vec2 getNodePointInWorld(eng::Node* node) const;
    eng::Vec2 getNodePointInNode(eng::Node* node, const eng::Vec2& world) const;
    static eng::Vec2 getCenterPoint(const eng::Vec2& a, const eng::Vec2& b) { return (a + b) * 0.5f; }
    float dropGoods(const std::vector<eng::RefPtr<XKSprite>>& items, const std::function<void()>& done, float delay);
    void restoreAction(eng::Node* node, const eng::Vec2& position, float rotation, float scale,
                       const std::function<void()>& fn, const std::function<void()>& end);
    void setGoodsEnable(const std::vector<eng::RefPtr<XKSprite>>& items, bool enabled);
    std::string getGiftNameByConfig() const;
    float dropGift();
    void recoverGift();
    void moveBoxToCenter();
    void moveOutBox(const std::function<void()>& end);
    void moveInBoxAndGift();
    void replaceNpcIcon(bool gotGift);

    // ---- the ornament bar (P0062Wrap.cpp) -------------------------------------------------------------
    void moveInOrOutOrnamentBar(bool in);
    void replaceOrnamentIcon(eng::Node* clamp, const std::string& kind);
    void moveInOutOrnament();
    void disposeOrnamentBegan(eng::Node* icon, XKTouchEvent* event);
    void disposeOrnamentMoved(eng::Node* icon, XKTouchEvent* event);
    void disposeOrnamentEnded(eng::Node* icon);

    void disposeGiftBegan(XKSprite* gift, XKTouchEvent* event);
    void disposeGiftMoved(XKSprite* gift, XKTouchEvent* event);
    void disposeGiftEnded(XKSprite* gift, XKTouchEvent* event);
    void disposeCloseBox(eng::Node* box, XKTouchEvent* event);
    void setIsTips(bool on) { isTips = on; }
    void setTipStep(tipsStep step) { tipStep = step; }
    void resetUnHandleTime() { unHandleTime = 0; }
    void playHandleTipsAni(const eng::Vec2& from, const eng::Vec2& to, bool repeat, float delay);
    void stopHandleTips();
    void gameTips(float dt);
    bool onTouchBegan(eng::Node* node, XKTouchEvent* event, gameStep kind);
    bool onTouchMoved(eng::Node* node, XKTouchEvent* event, gameStep kind);
    void onTouchEnded(eng::Node* node, XKTouchEvent* event, gameStep kind);
    void onCompleteCallBack(int track, int loopCount, XKSkeletonAnimation* lid);

    // ---- for tests -----------------------------------------------------------------------------------
    DadRoomData* getRoomData() const { return roomData.get(); }
    gameStep getGameStep() const { return m_gameStep; }
    boxStep getBoxStep() const { return m_boxStep; }
    ornamentStep getOrnamentStep() const { return m_ornamentStep; }
    tipsStep getTipStep() const { return tipStep; }
    int getPackedCount() const { return packedCount; }
    const std::vector<int>& getGuestOrder() const { return guestOrder; }
    const std::vector<eng::RefPtr<XKSprite>>& getGifts() const { return gifts; }
    XKSkeletonAnimation* getBoxSkeleton() const { return boxSkeleton.get(); }
    XKSkeletonAnimation* getLidSkeleton() const { return lidSkeleton.get(); }
    XKSprite* getHand() const { return hand.get(); }
    eng::Node* getAppliedIcon() const { return appliedIcon.get(); }

  private:
    eng::Node* node(const std::string& name) const;
    float offLeftX(eng::Node* box) const;
    void placeAboveScreen(XKSprite* gift);
    void shuffleGuests();
    void prepareOrnamentBar();
    // The items of the bar's current clamp, each with its "icon".
    std::vector<eng::Node*> clampItems(eng::Node* clamp) const;
    void packGift(XKSprite* gift, XKSprite* copy, bool matched);
    void returnGift(XKSprite* gift);
    void closeFlap(eng::Node* box, XKTouchEvent* event, boxStep next, const char* animation, int track);
    void pickUpIcon(eng::Node* icon, XKTouchEvent* event, bool byPreset);
    void applyIcon(eng::Node* icon, XKSprite* copy);
    void flyIconHome(eng::Node* icon);
    void swingItems(eng::Node* clamp, float first);
    void replaceApplied();
    void firstApplied();
    void followClips(eng::Node* clamp, eng::Node* clipDown, eng::Node* clipUp);
    void swapClamps(eng::Node* oldClamp, eng::Node* newClamp, eng::Node* newDown, eng::Node* newUp);
    void bindTouches(eng::Node* node, gameStep kind);
    void playLidParticle();

    eng::RefPtr<DadRoomData> roomData;
    tipsStep tipStep = kTipNone;
    gameStep m_gameStep = kStepNone;
    boxStep m_boxStep = kFlapNone;
    ornamentStep m_ornamentStep = kOrnamentNone;
    std::vector<eng::RefPtr<XKSprite>> gifts;
    int packedCount = 0;
    std::vector<int> guestOrder;
    eng::RefPtr<XKSkeletonAnimation> boxSkeleton;
    eng::RefPtr<XKSkeletonAnimation> lidSkeleton;
    eng::RefPtr<eng::Node> appliedIcon;
    float unHandleTime = 0;
    bool isTips = false;
    eng::RefPtr<XKSprite> hand;
    // The flap sound last started, stopped before the next flap's.
    int flapSound = -1;
};
