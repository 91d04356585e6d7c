// P006: the dad's room (GameNumber 11), the hub of a chain of three games that share one
// DadRoomData record:
//
//   fresh visit     the sundries (clothes, a pot, a book, a picture) and four pieces of rubbish
//                   drop in; the child drags each sundry to its place (desk, drawer, clothes stand)
//                   and the rubbish into the bin; once tidy the dad walks to his desk -> packing (13)
//   back from 13    the room as the child left it; the dad is happy and walks on -> dress-up (12)
//   back from 12    the dad shows his new outfit and the room finishes the game
//
// Hearts come from the tidy-up's play time alone: up to 30 s three, above 50 s one, else two;
// achievement amount 4. Set-up, hints, scoring, walks and returns: P006.cpp; dragging and putting
// away: P006Tidy.cpp.
//
// A walk goes on when its voice has played: on the sound's finish notice, or when the voice cannot
// start or no notice comes within the voice's length and a margin.
//
// Every node the scene works with lives in "game/json/p006_dadroom_01.json"; a missing node makes
// the step that needs it do nothing with it. Engine thread only.
#pragma once

#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"
#include "game/scenes/dining_dadroom/DadRoomData.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TipArrowSprite;
class Vampire;
class XKSkeletonAnimation;
class XKSprite;

class P006 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p006_dadroom_01.json";
    static constexpr const char* kWalkingDadSkeleton = "game/skeleton/npc/CM/vampire";
    static constexpr int kAchievementAmount = 4;
    static constexpr float kThreeHeartsUpTo = 30;
    static constexpr float kOneHeartAbove = 50;
    static constexpr float kHintIdleSeconds = 3;
    // Extra wait for a voice's finish notice beyond the voice's own length.
    static constexpr float kVoiceMarginSeconds = 1.0f;
    // A voice whose length cannot be read is waited for this long.
    static constexpr float kVoiceUnknownSeconds = 3.0f;
    static constexpr int kCopyZOrder = 200;
    static constexpr int kDadZOrder = 210;
    static constexpr int kHintZOrder = 190;
    static constexpr int kDrawerOpenTag = 10010;
    static constexpr int kDrawerCloseTag = 10011;

    enum touchType { kTouchSundry = 1, kTouchRubbish = 2 };
    enum tipsStep { kTipNone = 0, kTipItems = 1, kTipNext = 2 };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    static int heartsForSeconds(float seconds);
    // The picture of a sundry's other state: the file name after the last "/" has its kind word
    // and what follows replaced by kind + "02.png" (swapped) or kind + "01.png"; the folder part is
    // kept whatever it holds. A file name without the kind word is answered unchanged.
    static std::string swappedPicture(const std::string& path, const std::string& kind, bool swapped);
    // The part of a node name before its first "_".
    static std::string kindOf(const std::string& name);

    ~P006() override;

    GameNumber getGameNumber() override { return kP006Dadroom; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;

    // ---- set-up, hints, scoring (P006.cpp) ----------------------------------------------------------
    virtual void onFinishedGame();
    virtual void gotoNextScene(GameNumber game);
    virtual void initData();
    virtual void initEvent();
    virtual void initOther();
    virtual void initGameData();
    virtual void clearRoom();
    virtual void clearDesk();
    virtual void loadDadCloth();
    eng::Vec2 getNodePointInWorld(eng::Node* node) const;
    eng::Vec2 getNodePointInNode(eng::Node* node, const eng::Vec2& world) const;
    static eng::Vec2 getCenterPoint(const eng::Vec2& a, const eng::Vec2& b) { return (a + b) * 0.5f; }
    void setSpriteEnable(const std::vector<eng::RefPtr<XKSprite>>& items, bool enabled);
    void dropGoods(const std::vector<eng::RefPtr<XKSprite>>& items, const std::function<void()>& done,
                   const std::string& key, float delay);
    void initSundriesPosition(XKSprite* item, int& sockMemory);
    void initRubbish();
    bool checkIsFinished() const;
    void moveInDad();
    void moveDad(const std::string& kind);
    XKSprite* randomTipSundries(const std::vector<eng::RefPtr<XKSprite>>& items);
    void setIsTips(bool on) { isTips = on; }
    void setTipStep(tipsStep s) { tipStep = s; }
    void resetUnHandleTime() { unHandleTime = 0; }
    void gameTips(float dt);

    // ---- dragging and putting away (P006Tidy.cpp) ---------------------------------------------------
    eng::Vec2 getOffsetPoint(eng::Node* item) const;
    void restoreAction(eng::Node* node, const eng::Vec2& position, float rotation, float scale,
                       const std::function<void()>& fn, const std::function<void()>& done);
    static bool isReplaceFixtrue(const std::string& name);
    void replaceSundriesFixture(XKSprite* item, bool swapped);
    eng::Node* getMoveToPointLayer(eng::Node* item) const;
    eng::Node* getItemToNode(eng::Node* item) const;
    int getFixedPointZorder(eng::Node* item) const;
    void playHintAni(eng::Node* item);
    void stopHintAni(eng::Node* item, bool circle, bool drawer, bool stand);
    void openDrawer(bool open);
    bool checkIsMoveToFixedPoint(XKSprite* item, XKSprite* copy, eng::Vec2& place);
    void playScokAndBletAni(eng::Node* node, const eng::Vec2& p, float scale, const std::function<void()>& end);
    void playClothAni(eng::Node* node, const eng::Vec2& p, float scale, const std::function<void()>& end);
    void openTrash(bool open);
    void tipArrowMoveTo(const std::string& target);
    bool onTouchBegan(eng::Node* node, XKTouchEvent* event, touchType type);
    bool onTouchMoved(eng::Node* node, XKTouchEvent* event, touchType type);
    void onTouchEnded(eng::Node* node, XKTouchEvent* event, touchType type);

    // ---- for tests -----------------------------------------------------------------------------------
    DadRoomData* getRoomData() const { return roomData.get(); }
    const std::vector<eng::RefPtr<XKSprite>>& getSundries() const { return sundries; }
    const std::vector<eng::RefPtr<XKSprite>>& getRubbish() const { return rubbish; }
    XKSprite* getCopyOf(XKSprite* item) const;
    XKSkeletonAnimation* getWalkingDad() const { return walkingDad.get(); }
    Vampire* getDressedDad() const { return dressedDad.get(); }
    Vampire* getPlainDad() const { return plainDad.get(); }
    float getPlayTime() const { return playTime; }
    void setPlayTime(float seconds) { playTime = seconds; }
    bool isDrawerOpen() const { return drawerOpen; }
    bool isDadMovedIn() const { return dadMovedIn; }
    int getFinishCount() const { return finishCount; }
    int getFinishedHearts() const { return finishedHearts; }
    // The item the last idle hint pulsed (null before the first).
    XKSprite* getLastHinted() const { return lastHinted; }
    TipArrowSprite* getTipArrow() const { return tipArrow.get(); }
    XKSprite* getHintCircle() const { return hintCircle.get(); }

    P006() = default;

  private:
    eng::Node* node(const std::string& name) const;
    XKSprite* sprite(const std::string& name) const;
    eng::Node* fixedChild(const std::string& name) const;
    void startTidyUp();
    void onBackFromPacking();
    void onBackFromDressUp();
    void revealOutfit();
    void finishRoom();
    void onDadArrived(const std::string& kind);
    // Runs `next` once: on the voice's finish notice, or after its length and a margin, or at once
    // when it could not start.
    void afterVoice(int audioId, const std::function<void()>& next);
    void clearVoiceWait();
    void putAway(XKSprite* item, XKSprite* copy, const eng::Vec2& worldPlace);
    void throwRubbish(XKSprite* item, XKSprite* copy);
    void endPutAway(XKSprite* item, XKSprite* copy);
    void placeInTrash(XKSprite* copy);
    eng::Vec2 dropStart(XKSprite* item) const;

    eng::RefPtr<DadRoomData> roomData;
    eng::RefPtr<Vampire> dressedDad;
    eng::RefPtr<Vampire> plainDad;
    eng::RefPtr<XKSkeletonAnimation> walkingDad;
    std::vector<eng::RefPtr<XKSprite>> sundries;
    std::vector<eng::RefPtr<XKSprite>> rubbish;
    // The copy under the finger (then in its place) of each item that has been picked up.
    std::map<XKSprite*, eng::RefPtr<XKSprite>> copies;
    bool drawerMayClose = true;
    bool trashMayClose = true;
    bool drawerOpen = false;
    tipsStep tipStep = kTipNone;
    float playTime = 0;
    float unHandleTime = 0;
    bool isTips = false;
    eng::RefPtr<TipArrowSprite> tipArrow;
    eng::RefPtr<XKSprite> hintCircle;
    bool dadMovedIn = false;
    int finishCount = 0;
    int finishedHearts = 0;
    XKSprite* lastHinted = nullptr;
    // The voice a walk waits for: its audio id (-1 none) and whether the step after it has run.
    int waitedVoice = -1;
    int voiceWaitSerial = 0;
};
