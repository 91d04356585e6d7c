// P001: the lobby (GameNumber 1, "P001Lobby"), the first room of the house. The child tidies the
// entrance in four steps that follow one another in this one scene:
//   1 shoes   eight shoes fall into a box as physical bodies and are dragged onto their footprints
//   2 socks   the chest's drawers slide open and eight socks are put pairwise into them
//   3 rubbish twelve pieces of rubbish are sucked up with a vacuum cleaner hanging from an arm
//   4 mat     a door mat is chosen from a sliding panel and laid on the shoe pad
// The next button then ends the game with 1 to 3 hearts counted from the wrong drops of steps 1
// and 2, and the achievement amount 12.
//
// Places come in pairs named prefix + pair + "_" + side ("footprint_3_1", "drawer_2_2"); goods
// are named after their pair and side the same way ("shoe3_1", "sock4_2") and carry their kind
// (pair + 1) in their engine tag. The second piece of a pair always goes beside its twin.
//
// The shoes' world uses 32 pixels per metre; a node rotation r (degrees, clockwise) is the body
// angle -r * pi / 180. An idle child sees a hint every 3 s (hand, ghost shoe, drawer arrow,
// pulsing cleaner, mat hand, pulsing next button).
//
// Sources: P001.cpp (frame, step machine, matching, end), P001Shoes.cpp, P001Socks.cpp,
// P001Cleaner.cpp, P001Mat.cpp, P001Tips.cpp. Engine thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Touch.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/Box2DAdapter.h"
#include "game/scene_base/PBase.h"
#include "game/scene_base/TipArrowSprite.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

class PhysicsLoader;
class XKLayer;
class XKScrollLayer;

// The scene's shuffles share one generator, seeded once from the system's random source (from a
// fixed seed on the virtual clock of headless runs).
std::mt19937& p001Shuffler();

class P001 : public PBase {
  public:
    enum gameStep : int32_t { kStepShoes = 1, kStepSocks = 2, kStepRubbish = 3, kStepMat = 4 };
    enum goodsType : int32_t { kGoodsNone = 1 };
    enum tipsStep : int32_t {
        kTipNone = 0,
        kTipShoePair = 1,
        kTipHeldShoe = 2,
        kTipSock = 3,
        kTipCleaner = 4,
        kTipMat = 5,
        kTipNext = 6,
    };

    // One place of the current step.
    struct goodsMacthing {
        eng::RefPtr<eng::Node> place;
        eng::RefPtr<eng::Node> partner; // the other place of the pair; null when the layout has none
        eng::RefPtr<eng::Node> goods;   // what lies here; null while empty
        int32_t type = kGoodsNone;      // kind due here, set when a drop is accepted
    };

    // The record a body of the shoes' world carries.
    struct BodyRecord {
        enum Kind : int32_t { kWall = 1, kShoe = 2, kGround = 3 };
        int32_t kind = kWall;
        XKSprite* node = nullptr; // the shoe (held by the scene's list); null for walls and ground
    };

    static constexpr const char* kLayoutFile = "game/json/p001_lobby.json";
    static constexpr const char* kShapeFile = "game/box2d/P001_Shoes.plist";
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr float kTipIdleSeconds = 3.0f;
    static constexpr int kAchievementAmount = 12;
    static constexpr int kGoodsZ = 100;
    static constexpr int kHeldZ = 105;
    static constexpr int kMatZ = 200;
    static constexpr int kParticleZ = 9999;
    static constexpr int kWiggleActionTag = 13020;
    static constexpr int kDropActionTag = 13021;
    static constexpr int kCleanerParticleTag = 1503;
    // Draws of a random place or piece before the choice falls among the candidates left.
    static constexpr int kMaxRandomDraws = 20;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    static int heartsForWrongDrops(int wrongDrops);

    ~P001() override;

    // ---- PBase and engine hooks -----------------------------------------------------------------
    GameNumber getGameNumber() override { return kP001Lobby; }
    void initSceneJson(const char* file) override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    // ---- own operations, in slot order ----------------------------------------------------------
    virtual void onFinishedGame();
    virtual void initPhysicalData();
    virtual void initData(gameStep step);
    virtual void initEvent(gameStep step);
    virtual void initShoes();
    virtual void initShoesPhysicalData();
    virtual void initShoesCheckList();
    virtual void initSocks();
    virtual void initSocksCheckList();
    virtual void initRubbish();
    virtual void initStepOther();
    virtual void initStep03Other();
    virtual eng::Vec2 getNodePointInWorld(eng::Node* node);
    virtual eng::Vec2 getNodePointInNode(eng::Node* node, const eng::Vec2& world);
    virtual eng::Vec2 getCenterPoint(const eng::Vec2& a, const eng::Vec2& b);
    virtual void setGameStep(gameStep step);
    virtual void createB2Edge(const eng::Vec2& a, const eng::Vec2& b);
    virtual void deleteBodyData(b2Body* body);
    virtual void synchronizationSpriteAndBody();
    virtual void dropGoods(const std::vector<eng::RefPtr<XKSprite>>& goods, const std::function<void()>& onEnd,
                           float delay);
    virtual b2MouseJoint* createMouseJoint(eng::Touch* touch, b2Body* body);
    virtual void setMouseJointTarget(eng::Touch* touch);
    virtual void deleteMouseJoint();
    virtual void changeFilter(b2Body* body, const b2Filter& filter);
    virtual void scaleBody(b2Body* body, float factor, bool enlarge);
    virtual void updateBodyTransiform(b2Body* body, const eng::Vec2& position, float rotation);
    virtual void updateSpritePosition(eng::Node* node, eng::Touch* touch);
    virtual int32_t getGoodsType(int n);
    virtual int checkIsInPrinting(const eng::Vec2& position, int32_t kind, XKSprite* goods, goodsMacthing& out);
    virtual eng::Node* getShoesMacthingNode(const goodsMacthing& record, eng::Node* goods);
    virtual void setMacthingSprite(eng::Node* place, eng::Node* goods);
    virtual void restoreAction(eng::Node* node, const eng::Vec2& position, float rotation,
                               const std::function<void()>& now, const std::function<void()>& atEnd);
    virtual goodsMacthing randomTipGoods(std::vector<goodsMacthing>& places);
    virtual XKSprite* randomTipGoods(std::vector<goodsMacthing>& places,
                                     const std::vector<eng::RefPtr<XKSprite>>& goods);
    virtual bool checkIsRelease(std::vector<goodsMacthing>& list, const goodsMacthing& record);
    virtual bool checkIsAllRelease(std::vector<goodsMacthing>& list);
    virtual void disposeOutsideShoesRect(XKSprite* shoe, b2Body* body);
    virtual void disposeInsideSheosRect(XKSprite* shoe, b2Body* body);
    virtual void disposeShoesTouchAble(XKSprite* shoe, eng::Touch* touch);
    virtual void disposeShoesTouchEnd(XKSprite* shoe);
    virtual void openDrawer();
    virtual void closeDrawer(eng::Node* box);
    virtual void disposeSockInsideDrawer(XKSprite* sock, const goodsMacthing& place);
    virtual void disposeSockOutsideDrawer(XKSprite* sock, bool wrong);
    virtual void disposeSocksTouchAble(XKSprite* sock, eng::Touch* touch);
    virtual void disposeSocksTouchEnd(XKSprite* sock);
    virtual int randomRubbishNo(std::vector<int>& drawn);
    virtual void moveInCleaner();
    virtual void playCleanerParticle();
    virtual void stopCleanerParticle();
    virtual void playCleanerHeadAni();
    virtual void playCleanerAbosrAni();
    virtual void stopCleanerHeadAni();
    virtual void absorbRubbish(float dt);
    virtual void disposeCleanerTouchAble(eng::Node* cleaner, eng::Touch* touch);
    virtual bool disposeCleanerTouchMove(eng::Node* cleaner, eng::Touch* touch);
    virtual void disposeCleanerTouchEnd(eng::Node* cleaner);
    virtual void moveInShoePadIcon();
    virtual float moveOutShoePadIcon();
    virtual void setShoePadEnable(bool enabled);
    virtual void disposeInsideShoePadRect(XKSprite* icon, XKSprite* mat, XKScrollLayer* list, XKLayer* pad);
    virtual void disposeOutsideShoePadRect(XKSprite* icon, XKSprite* mat, XKScrollLayer* list);
    virtual bool disposeShoePadIconTouchAble(eng::Node* icon, eng::Touch* touch);
    virtual bool disposeShoePadIconTouchMove(eng::Node* icon, XKTouchEvent* event);
    virtual void disposeShoePadIconTouchEnd(eng::Node* icon);
    virtual std::vector<eng::Node*> tipsShoeOrSock(const std::vector<eng::RefPtr<XKSprite>>& goods);
    virtual void playSingleShoesTips();
    virtual void stopSingleShoesTips();
    virtual void setIsTips(bool on) { isTips = on; }
    virtual void setTipStep(tipsStep step) { curTipStep = step; }
    virtual void resetUnHandleTime() { unHandleTime = 0; }
    virtual void playHandleTipsAni(const eng::Vec2& from, const eng::Vec2& to, bool repeat, float delay);
    virtual void stopHandleTips();
    virtual void gameTips(float dt);
    virtual bool onTouchBegan(eng::Node* node, XKTouchEvent* event, gameStep step);
    virtual bool onTouchMoved(eng::Node* node, XKTouchEvent* event, gameStep step);
    virtual void onTouchEnded(eng::Node* node, XKTouchEvent* event, gameStep step);
    virtual void onCLickEvent(eng::Node* node, XKTouchEvent* event, gameStep step);

    // ---- read-back for the app's tests and tools --------------------------------------------------
    gameStep getCurStep() const { return curStep; }
    tipsStep getCurTipStep() const { return curTipStep; }
    int getWrongCount() const { return wrongCount; }
    bool getIsTips() const { return isTips; }
    float getUnHandleTime() const { return unHandleTime; }
    b2World* getWorld() const { return world; }
    b2MouseJoint* getMouseJoint() const { return mouseJoint; }
    const eng::Rect& getShoesRect() const { return shoesRect; }
    const std::vector<eng::RefPtr<XKSprite>>& getShoes() const { return shoes; }
    const std::vector<eng::RefPtr<XKSprite>>& getSocks() const { return socks; }
    const std::vector<eng::RefPtr<XKSprite>>& getRubbish() const { return rubbish; }
    std::vector<goodsMacthing>& getMatchList() { return matchList; }
    eng::Node* getCurrentMatIcon() const { return currentMatIcon.get(); }
    eng::Vec2 getCleanerPivot() const { return cleanerPivot; }
    XKSprite* getTipHand() const { return tipHand.get(); }
    TipArrowSprite* getTipArrow() const { return tipArrow.get(); }
    eng::Node* getHeldShoe() const { return heldShoe.get(); }
    static b2Body* bodyOf(eng::Node* node) { return node ? static_cast<b2Body*>(node->getUserData()) : nullptr; }

  protected:
    friend eng::Node* PBase::createSceneNodeOf<P001>(void*);
    P001() = default;

    eng::Node* sub(const char* name) const;
    XKScrollLayer* matList() const;
    // Goods made hidden, one window height above a random point of area `index` of `areas`.
    XKSprite* makeGoods(const std::string& image, const std::string& name, int tag, eng::Node* area);
    // The eight goods of pairs 1..4, sides 1 and 2, named kind + pair + "_" + side, one per area of
    // `areasName` in a uniformly random order.
    void makePairedGoods(const char* areasName, const std::string& kind, std::vector<eng::RefPtr<XKSprite>>& into);
    struct BoxCorners {
        eng::Vec2 ld, lu, rd, ru;
    };
    BoxCorners boxCorners();
    // One empty record per child of `group`, its partner the child of the other side.
    void appendPlaces(eng::Node* group);
    void bindTouches(eng::Node* node, gameStep step, bool withClick);
    goodsMacthing* recordOfPlace(std::vector<goodsMacthing>& list, eng::Node* place);
    // The name of the other side of a pair: last character "1" becomes "2", anything else "1".
    static std::string otherSideName(const std::string& name);
    void shoeArrived(XKSprite* shoe, const goodsMacthing& out, const eng::Vec2& target);
    void endShoesStepOnceSettled();
    void endShoesStep();
    void sockArrived(XKSprite* sock, const goodsMacthing& out);
    bool cleanerAngle(eng::Touch* touch, float* angle) const;
    void turnArm(float angle);
    void floorClean();
    void layMat(XKSprite* icon, XKSprite* mat, bool dropped);
    void padBookkeeping(XKSprite* icon, bool resumeList);
    void settleMat(XKSprite* mat, const eng::Vec2& rest);
    eng::Vec2 cleanerReference() const;

    b2World* world = nullptr;
    PhysicsLoader* shapeLoader = nullptr;
    b2MouseJoint* mouseJoint = nullptr;
    b2Body* groundBody = nullptr;
    b2Filter wallFilter, freeShoeFilter, dragShoeFilter;
    eng::Rect shoesRect;
    std::vector<eng::RefPtr<XKSprite>> shoes;
    std::vector<eng::RefPtr<XKSprite>> socks;
    std::vector<eng::RefPtr<XKSprite>> rubbish;
    std::vector<goodsMacthing> matchList;
    eng::RefPtr<eng::Node> currentMatIcon;
    eng::Vec2 cleanerPivot;
    gameStep curStep = kStepShoes;
    tipsStep curTipStep = kTipNone;
    int32_t wrongCount = 0;
    float unHandleTime = 0;
    bool isTips = false;
    eng::RefPtr<XKSprite> tipHand;
    eng::RefPtr<eng::Node> heldShoe;
    eng::RefPtr<TipArrowSprite> tipArrow;
    // Where each piece of the running drop-in lands, by piece.
    std::vector<std::pair<eng::RefPtr<XKSprite>, eng::Vec2>> dropTargets;
    bool finished = false;
};
