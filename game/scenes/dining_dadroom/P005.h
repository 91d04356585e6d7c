// P005: the dining room (GameNumber 10, "P005Dining"). Four guests sit at a laid table and the child
// plays three steps in a fixed order:
//
//   1 food   plates slide in, each guest wishes for one of eight foods, a tray with the four wished
//            foods rises; the child drags each onto a plate; the guests eat in three bites; cheer
//   2 cake   new guests; the tray brings a cake (two cuts) or a ham (three cuts); the child swipes
//            along the dotted lines, then drags a piece onto each plate; the slices become cut-out
//            nodes and get two bite marks before they vanish with the third bite; cheer
//   3 cola   new guests; the plates leave and a glass flies into each guest's hand; the child holds
//            the bottle over each glass until it is full; the title animation and the toast
//
// Between the steps the guests leave and a new set sits down (guests, step machine, reset: P005.cpp;
// serving and eating: P005Food.cpp; cutting: P005Cake.cpp; pouring: P005Cola.cpp; the tablecloth,
// which a tap off the table's things changes at any moment: P005Cloth.cpp).
//
// The score counts the seconds from the end of the entry transition to the end of the toast: under
// 90 s three hearts, above 120 s one, else two; achievement amount 4.
//
// Every node the scene works with lives in the layout "game/json/p005_dinning.json"; a node that is
// missing is skipped where the scene would use it. Engine thread only.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefCounted.h"
#include "engine/render/ProgramState.h"
#include "engine/scene/MotionStreak.h"
#include "game/scene_base/P004Filter.h"
#include "game/scene_base/PBase.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"

#include <array>
#include <string>
#include <vector>

namespace skel {
struct Event;
struct TrackEntry;
} // namespace skel

class XKSkeletonAnimation;
class XKSprite;

class P005 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p005_dinning.json";
    static constexpr int kSeats = 4;
    static constexpr int kAchievementAmount = 4;
    static constexpr float kThreeHeartsBelow = 90;
    static constexpr float kOneHeartAbove = 120;
    static constexpr float kScoreDelay = 2;
    static constexpr int kGuestZOrder = 10;
    static constexpr int kHandZOrder = 999;
    static constexpr int kHandPieceZOrder = 1001;
    // A food or piece: picked up, dropped on a plate, sent back to the tray.
    static constexpr int kDraggedZOrder = 1000;
    static constexpr int kOnPlateZOrder = 999;
    static constexpr int kBackOnTrayZOrder = 10;
    static constexpr float kPickScale = 1.2f;
    static constexpr float kPickScaleSeconds = 0.05f;
    static constexpr float kDropSeconds = 0.2f;
    static constexpr float kOnPlateScale = 0.8f;

    // One wish per seat (serving).
    struct FoodType : eng::RefCounted {
        static FoodType* create() {
            return eng::createAutoreleased<FoodType>([](FoodType*) { return true; });
        }
        int food = 0;
        int bites = 0;
        int seatType = 0;
    };
    // The user object of a plate that holds an item.
    struct CrashStatus : eng::RefCounted {
        static CrashStatus* create() {
            return eng::createAutoreleased<CrashStatus>([](CrashStatus*) { return true; });
        }
        bool placed = false;
        bool right = false;
        int food = 0;
        int wisherType = 0;
        int trayIndex = 0;
    };
    // The user object of a glass's touch area.
    struct BottolCrashStatus : eng::RefCounted {
        static BottolCrashStatus* create() {
            return eng::createAutoreleased<BottolCrashStatus>([](BottolCrashStatus*) { return true; });
        }
        bool filled = false;
        int overFrames = 0;
    };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // Hearts for a playing time in seconds.
    static int heartsForSeconds(float seconds);

    ~P005() override;

    GameNumber getGameNumber() override { return kP005Dining; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onGamePause() override {}
    void onGameResume() override;
    void update(float) override {}

    // ---- scene, guests, step machine (P005.cpp) ---------------------------------------------------
    void gameCircleStep();
    void npcMoveInScene();
    void npcMoveOutScene();
    void resetGameStatus();
    void gameCountScore();
    void tipsScale(XKSprite* sprite);
    void createNpcyModel();
    float getNpcHeight(int type) const;
    void initPlatesPos();

    // ---- serving and eating (P005Food.cpp) --------------------------------------------------------
    void npcPlateMoveInScene(int a);
    void createALLFood();
    void createNpcFood();
    void createFood();
    void foodPlateMoveInScene();
    void foodPlateMoveOutScene();
    XKSprite* getNpcTmepFood(int food);
    void foodTipBegin(XKSprite* icon);
    void foodTipEnd(XKSprite* icon);
    void FoodTipsBegin();
    void FoodTipsStop();
    void setEvent(XKSprite* sprite);
    bool onFoodTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onFoodWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onFoodTouchEnded(eng::Node* node, XKTouchEvent* event);
    void changeFoodFun(XKSprite* dropped, XKSprite* old, XKSprite* tray, int seat);
    bool checkNodeCrashNode(eng::Node* a, eng::Node* b);
    void AllNpcEat();
    void thoughtHide();
    void npcCompleteNpcAmn(int seat, int track, int loopCount);
    void setNpcEventListener(int seat, int track, const skel::Event* event);
    XKSprite* foodGetByTag(int tag, int stage);
    void stopEatSound(int type);
    void stepOneNpcEatFoodOver(int seat);
    void ALLPlayerPlayHappy();
    void npcHappyAmn();
    static std::string numToChar(int n);
    static std::string foodImage(int food, int stage);

    // ---- cutting (P005Cake.cpp) ---------------------------------------------------------------------
    void cakePlateMoveInScene();
    void createCakeFood();
    void dottedLinetipInit();
    void createArrow();
    void ArrowTipsBegin(int i, float delay);
    void ArrowTipsStop();
    bool onCakeTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onCakeWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onCakeTouchEnded(eng::Node* node, XKTouchEvent* event);
    bool judgeIsSatifyCut(eng::Vec2& s, eng::Vec2& t);
    void handCakeCutType();
    void handHamCutType();
    bool onCakeItemTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onCakeItemWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onCakeItemTouchEnded(eng::Node* node, XKTouchEvent* event);
    void CakeTipsBegin();
    void CakeTipsStop();
    void cakeMask();
    HStencilNode* getStencilByiD(int id);
    bool isCuttingFinished() const { return cutApplied[0] && cutApplied[1]; }
    XKSprite* cakePiece(int k) const;

    // ---- pouring (P005Cola.cpp) ----------------------------------------------------------------------
    void npcPlateMoveOutScene(int a);
    void buildGlasses();
    void npcGlassMoveInScene(int i);
    void step3Start();
    void foodPlateShowFood();
    void KeleBegin();
    void KeleTipsStop();
    bool onBottleTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onBottleWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onBottleTouchEnded(eng::Node* node, XKTouchEvent* event);
    void bottleScaleUpdate(float dt);
    void checkBeiCrash(float dt);
    void endTouch(bool touchEnded);
    void beiziEventListener(int glass, int track, const skel::Event* event);
    void gameWillOver();

    // ---- tablecloth (P005Cloth.cpp) ------------------------------------------------------------------
    void setClothLayerTouch();
    bool getIsBarrier(XKTouchEvent* event);
    bool onClothLayerTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onClothLayerWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onClothLayerTouchEnded(eng::Node* node, XKTouchEvent* event);
    void updateTableCloth(float dt);
    static eng::ProgramState* shineProgramState();
    static std::string clothImage(int n);

    // ---- read-outs for tests and benchmarks ----------------------------------------------------------
    int getStep() const { return step; }
    int getCakeType() const { return cakeType; }
    int getServedCount() const { return servedCount; }
    int getPlacedCount() const { return placedCount; }
    int getCutIndex() const { return cutIndex; }
    const eng::Vec2& getLineStart() const { return lineStart; }
    const eng::Vec2& getLineEnd() const { return lineEnd; }
    bool isClothIdle() const { return clothIdle; }
    bool isBottleIdle() const { return bottleIdle; }
    int getPourGlass() const { return pourGlass; }
    int getFinishedHearts() const { return finishedHearts; }
    int getFinishCount() const { return finishCount; }
    int64_t getStartTime() const { return startTime; }
    HNpcModle* getGuest(int seat) const;
    const FoodType* getFoodType(int seat) const { return foodTypes[seat].get(); }
    XKSkeletonAnimation* getGlass(int i) const;
    const std::vector<eng::RefPtr<HStencilNode>>& getSliceNodes() const { return sliceNodeList; }
    const std::vector<eng::RefPtr<XKSprite>>& getArrows() const { return arrows; }
    eng::ProgramState* getClothPlainState() const { return clothPlainState.get(); }
    XKSprite* getClothFront() const { return clothFront; }
    XKSprite* getClothBack() const { return clothBack; }
    ParticleSystemQuadEx* getColaParticles() const { return colaParticles.get(); }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P005>(void*);
    P005();

    eng::Node* node(const std::string& name) const;
    XKSprite* sprite(const std::string& name) const;
    XKLayer* layer(const std::string& name) const;
    XKSkeletonAnimation* skeleton(const std::string& name) const;
    // Fills a bag with 1..n.
    static void fillBag(PemmyUnits::P004Filter& bag, int n);
    static void markUsed(PemmyUnits::P004Filter& bag, int value);
    static void putBack(PemmyUnits::P004Filter& bag, int value);
    // The guest bag of steps 1 and 2 (types 1, 3, 4, 6, 7) or of step 3 (1, 4, 6, 8).
    void fillGuestBag(bool colaStep);
    void resetClothState();
    void resetForServing();
    void resetForCutting();
    void resetForPouring();
    void clearPlates();
    void seatGuest(int seat);
    void showFoodStage(int seat, int bites);
    void acceptCut();
    void landFoodOnFreePlate(XKSprite* food, int plate);
    void landFoodOnTakenPlate(XKSprite* food, int plate);
    void recordFoodOnPlate(XKSprite* food, int plate);
    void sendFoodBack(XKSprite* food);
    void landPieceOnFreePlate(XKSprite* piece, int plate);
    void swapPieceOnPlate(XKSprite* piece, int plate);
    void makePiecesDraggable();
    void eatSliceBite(int seat);
    void startPouring(int glass, eng::Node* area);
    void clothShineEnded();
    void startToast(XKSkeletonAnimation* title);

    int64_t startTime = 0;
    PemmyUnits::P004Filter guestBag, foodBag, cakeTypeBag, clothBag;
    std::vector<eng::RefPtr<XKSprite>> wishIcons;
    eng::RefPtr<eng::ProgramState> clothPlainState, clothShineState;
    XKSprite* cloth01 = nullptr; // owned by the layout
    XKSprite* cloth02 = nullptr;
    XKSprite* clothFront = nullptr;
    XKSprite* clothBack = nullptr;
    std::array<eng::RefPtr<FoodType>, kSeats> foodTypes;
    int repeatsPerStep[2] = {1, 1};
    int cakeBites[kSeats] = {0, 0, 0, 0};
    // The scene's event listener on each hand clone; a listener may not replace itself while it runs,
    // so removing it clears the seat's flag.
    bool handListening[kSeats] = {false, false, false, false};
    bool glassListening[kSeats] = {false, false, false, false};
    std::vector<eng::RefPtr<HNpcModle>> guests;
    int step = 1;
    int repeatIndex = 0;
    int servedCount = 0;
    std::vector<eng::RefPtr<HStencilNode>> sliceNodeList;
    std::vector<int> sliceIds;
    eng::Vec2 cutStart;
    bool cutApplied[3] = {false, false, false};
    int cutCount = 0;
    eng::RefPtr<eng::MotionStreak> streak;
    PemmyUnits::P004Filter biteBags[kSeats];
    std::vector<eng::Vec2> bitePositions;
    eng::RefPtr<ParticleSystemQuadEx> colaParticles;
    int cakeType = 0;
    std::vector<eng::RefPtr<XKSprite>> arrows;
    std::vector<eng::RefPtr<XKSprite>> handFood;
    std::array<std::vector<eng::RefPtr<XKSprite>>, kSeats> trayFood;
    eng::Vec2 lineStart, lineEnd;
    int cutIndex = 0;
    bool allHappy = false;
    bool clothIdle = true;
    bool clothShining = false; // a shine runs until its second has passed, whatever a reset says
    double clothTime = 0;
    bool onBarrier = false;
    int placedCount = 0;
    eng::Touch* bottleTouch = nullptr;
    bool pourLocked = false;
    std::vector<eng::RefPtr<XKSkeletonAnimation>> glasses;
    int pourGlass = -1;
    bool firstArrowRun = true;
    PemmyUnits::P004Filter foodHintBag;
    bool canTouch = true;
    PemmyUnits::P004Filter cakeHintBag;
    int hintIndex = 0;
    bool bottleIdle = true;
    XKSprite* bottle = nullptr; // owned by the layout
    std::vector<skel::TrackEntry*> colaTrack1, colaTrack3;
    int finishedHearts = 0;
    int finishCount = 0;
    bool scoreStarted = false; // the toast's end counts the score once
};
