// P003: the kitchen (GameNumber 6, "P003Kitchen"). One visit is a chain of stages, each a fresh
// instance of this scene opened with its stage number as the scene argument:
//
//   0 (none)  walk-in: the room's guest walks up to the table          "game/json/p003_kitchen_01.json"
//   2         dough: mixing (step 1), then moulding three moulds (2)    "game/json/p003_kitchen_02.json"
//   3         oven: moulds in, one press of the switch, five-second bake "game/json/p003_kitchen_03.json"
//   4         packing: three batches of biscuits into gift boxes        "game/json/p003_kitchen_04.json"
//
// A stage ends with Loading::gotoScene(6, next); the packing stage ends the room with
// PBase::finishGame(hearts, 3), the hearts by the baking time (start of the dough stage to the
// opening of the oven door). Any other argument builds only the base's layers and buttons.
//
// What one stage leaves for a later one is process-wide (kitchenStartTime, kitchenElapsedSeconds,
// kitchenPackingMoveInFlag). Everything else lives and dies with the stage's scene: actions,
// schedules and the packing world are the scene's own; leaving the stage removes the scene's
// notification observers. Engine thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "game/scene_base/P004Filter.h"
#include "game/scene_base/PBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Label;
class ParticleSystemQuad;
class ProgressTimer;
class Touch;
} // namespace eng

class Box2dHandlerP003;
class TipArrowSprite;
class XKButton;
class XKSkeletonAnimation;
class XKSprite;

class P003 : public PBase {
  public:
    enum Stage : int { kStageWalkIn = 0, kStageDough = 2, kStageOven = 3, kStagePacking = 4 };
    enum DoughStep : int { kStepMixing = 1, kStepMoulding = 2 };
    // The mixer head's tag.
    enum HeadState : int { kHeadStart = 0, kHeadLifted = 1, kHeadLowered = -1 };

    static constexpr const char* kLayoutWalkIn = "game/json/p003_kitchen_01.json";
    static constexpr const char* kLayoutDough = "game/json/p003_kitchen_02.json";
    static constexpr const char* kLayoutOven = "game/json/p003_kitchen_03.json";
    static constexpr const char* kLayoutPacking = "game/json/p003_kitchen_04.json";
    static constexpr int kBatchCount = 3;
    static constexpr int kAchievementAmount = 3;
    static constexpr int kIngredientActionTag = 100;
    static constexpr int kPackedTag = 100;

    // ---- process-wide values kept across the stage scenes ----------------------------------------
    static int64_t kitchenStartTime;    // ms, taken when a dough stage's entry has finished
    static float kitchenElapsedSeconds; // taken when the oven door starts to open
    static int32_t kitchenPackingMoveInFlag;

    // ---- rules that do not need a scene -------------------------------------------------------------
    // The walk's length for an intro voice of d seconds: no duration or one above 10 s counts as 8.
    static float walkSeconds(float voiceSeconds);
    // 3 under 90 s, 2 from 90 to 120 s, 1 above.
    static int heartsForBakingTime(float seconds);
    // The countdown's shown number for e whole seconds since the press: 5 down to 0.
    static int countdownShown(int64_t elapsedSeconds);
    // The fan's turn per frame while baking (by whole seconds) and while the glow fades.
    static float fanStepBaking(int64_t elapsedSeconds);
    static float fanStepCooling(float glow);

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P003() override;

    GameNumber getGameNumber() override { return kP003Kitchen; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    int getStage() const { return static_cast<int>(reinterpret_cast<intptr_t>(m_sceneArg)); }

    // ---- frame ----------------------------------------------------------------------------------
    void GameOk();
    void initArrow();
    void arrowBegin(int kind, float delay, float interval);
    void arrowEnd();
    void arrowRoatationEnd();
    void putDownArrowTip();
    void putDownBowlArrowTip();
    void initRorationArrow();
    void arrowRotationBegin(float delay);

    // ---- walk-in --------------------------------------------------------------------------------
    void npcWalkIn();

    // ---- mixing ---------------------------------------------------------------------------------
    void initMakeCake();
    bool onHeadWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void ScaleBegin(XKSprite* sprite);
    void ScaleEnd(XKSprite* sprite);
    void blenderMoveInMiddle();
    void createProcessBar();
    void progressBarMove();
    void blenderSwitchOnOrOffBegin();
    void blenderSwitchOnOrOffEnd();
    void setSwitchTouch(eng::Node* node, bool on);
    bool onSwitchOnAble(eng::Node* node, XKTouchEvent* event);
    void onSwitchOnTouchEnd(eng::Node* node, XKTouchEvent* event);
    void blenderUpdate();
    void blenderMoveLeftRight();
    void blenderMoveLeft();
    void plateMoveRight();
    void goInMoldStatus();

    // ---- moulding -------------------------------------------------------------------------------
    void createProcessPlayteBar();
    void moldInScene();
    void plateInScene();
    bool onPlateOnAble(eng::Node* node, XKTouchEvent* event);
    bool onPlateWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onPlateOnTouchEnd(eng::Node* node, XKTouchEvent* event);
    void moldProcessUpdate();
    void moldOutScene();
    void moldGameOver();

    // ---- baking ---------------------------------------------------------------------------------
    void initRoastGameStatus();
    void airFanMove(int index);
    void blenderSwitch3OnOrOffBegin();
    void blenderSwitch3OnOrOffEnd();
    void setSwitch3Event(eng::Node* node, bool on);
    bool onSwitch3OnAble(eng::Node* node, XKTouchEvent* event);
    void roastUpdate(float dt);
    void closeDoor();
    void openDoor();

    // ---- packing --------------------------------------------------------------------------------
    void initOutfitStatus();
    void restoreOutFitGameStatus();
    void newOutFitPeopleCreate();
    void createGoodWorld();
    void newOutFitePeopleMove();
    void newOutFiterGoodCreate();
    void setBodyTouch(int index);
    void BoxMoveInScene();
    void outFitShow();
    void checkOutFitGoodCrash(eng::RefCounted* object);
    bool oneOutFitPeoplePutOk();
    void putOutFitPeopleToBox();
    void gameOutFitWillOver();
    void BoxOutScene();
    void gameWillOver();
    void outFiterGoodUpdate(float dt);

    // ---- read-outs for the app's developers and tests --------------------------------------------
    int getDoughStep() const { return m_doughStep; }
    TipArrowSprite* getArrow() const { return m_arrow.get(); }
    bool isArrowShown() const { return m_arrowShown; }
    float getMixPercentage() const { return m_mixPercentage; }
    bool isMixerRunning() const { return m_mixerRunning; }
    bool isReleasedEarly() const { return m_releasedEarly; }
    int getPouredCount() const { return m_pouredCount; }
    const PemmyUnits::P004Filter& getIngredientBag() const { return m_ingredientBag; }
    bool isPourBusy() const { return m_pourBusy; }
    eng::ProgressTimer* getMixBar() const { return m_mixBar.get(); }
    eng::ProgressTimer* getMouldBar() const { return m_mouldBar.get(); }
    XKSkeletonAnimation* getMouldPot() const { return m_pot.get(); }
    int getMouldCount() const { return m_mouldCount; }
    bool isPouring() const { return m_pouring; }
    bool isOvenRunning() const { return m_ovenRunning; }
    float getGlow() const { return m_glow; }
    bool isCountdownDone() const { return m_countdownDone; }
    const std::vector<eng::ParticleSystemQuad*>& getHeatParticles() const { return m_heatParticles; }
    int getBatchIndex() const { return m_batchIndex; }
    int getPlacedCount() const { return m_placedCount; }
    int getBatchSize(int batch) const { return batch >= 0 && batch < kBatchCount ? m_batchSizes[batch] : 0; }
    Box2dHandlerP003* getPackingWorld() const { return m_packingWorld.get(); }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P003>(void*);
    P003();

    // Every node the stage looks up is in its layout; false (and a log line) when one is missing,
    // so that a broken layout shows an idle scene instead of crashing.
    bool stageNodesPresent(const char* const* names, int count) const;
    // Every node of the dough stage, both steps (the mixer head's picture for the arrow among them).
    bool doughNodesPresent() const;
    eng::Node* node(const char* name) const;
    XKSprite* sprite(const char* name) const;
    XKLayer* layer(const char* name) const;
    // The position of a layout node in the layout's own space.
    eng::Vec2 inLayout(eng::Node* n) const;

    // Mixing helpers.
    struct Ingredient;
    static const Ingredient* ingredientFor(const char* name);
    void wireIngredient(XKSprite* sprite, const Ingredient& kind);
    bool onIngredientTouchAble(XKSprite* sprite, XKTouchEvent* event);
    bool onIngredientWillMoveTo(XKSprite* sprite, const Ingredient& kind, XKTouchEvent* event);
    void onIngredientTouchEnd(XKSprite* sprite);
    void pourShow(XKSprite* sprite, const Ingredient& kind);
    void pourEnd();
    static void startBlinking(XKButton* button, const char* normal, const char* blink);
    static void stopBlinking(XKButton* button, const char* normal);
    static void wireSwitch(eng::Node* n, const std::function<bool(eng::Node*, XKTouchEvent*)>& touchAble,
                           const std::function<void(eng::Node*, XKTouchEvent*)>& touchEnded);
    void turnHead(float degrees, const std::function<void()>& done);
    // Moulding helper: the bowl turns back to 0 over 0.5 s, then runs `done`.
    void bowlTurnBack(const std::function<void()>& done);
    void mouldFull();
    // Packing helpers.
    std::string batchName(const char* prefix, int number) const; // prefix + b + "_" + number
    XKSprite* biscuit(int number) const;
    XKSprite* slot(int number) const;
    float userTagOf(int number) const;
    void snapBiscuit(XKSprite* biscuit, XKSprite* slot, int slotNumber);
    void settleBiscuit(XKSprite* biscuit);

    // ---- frame fields -----------------------------------------------------------------------------
    int32_t m_doughStep = kStepMixing;
    eng::RefPtr<TipArrowSprite> m_arrow;
    PemmyUnits::P004Filter m_ingredientBag;
    bool m_arrowShown = true;
    std::vector<eng::ParticleSystemQuad*> m_heatParticles; // owned by their moulds

    // ---- mixing fields ----------------------------------------------------------------------------
    eng::RefPtr<XKLayer> m_mixerLayer;
    eng::RefPtr<XKLayer> m_head;
    eng::RefPtr<XKSkeletonAnimation> m_whisk;
    eng::RefPtr<XKButton> m_switch;
    eng::RefPtr<XKSprite> m_plate;
    eng::RefPtr<XKLayer> m_bowlOpening;
    bool m_pourBusy = false;
    int32_t m_pouredCount = 0;
    eng::RefPtr<eng::ProgressTimer> m_mixBar;
    bool m_barArrived = false;
    bool m_barShown = false;
    bool m_mixerRunning = false;
    bool m_releasedEarly = false;
    float m_mixPercentage = 0;
    int32_t m_wobbleSteps = 0;
    int32_t m_wobblePhase = 0;
    eng::RefPtr<XKSprite> m_highlighted;
    eng::Touch* m_switchTouch = nullptr;

    // ---- moulding fields --------------------------------------------------------------------------
    eng::RefPtr<XKSkeletonAnimation> m_pot;
    eng::RefPtr<XKSkeletonAnimation> m_doughStream;
    eng::RefPtr<eng::ProgressTimer> m_mouldBar;
    int32_t m_mouldCount = 0;
    bool m_pouring = false;
    bool m_bowlTilted = false;
    eng::Touch* m_bowlTouch = nullptr;

    // ---- oven fields ------------------------------------------------------------------------------
    eng::RefPtr<XKButton> m_ovenSwitch;
    eng::RefPtr<eng::Label> m_timeLabel;
    eng::RefPtr<XKSprite> m_fan;
    eng::RefPtr<eng::Node> m_glowNode;
    eng::RefPtr<XKSkeletonAnimation> m_oven;
    bool m_countdownDone = false;
    bool m_ovenRunning = false;
    int64_t m_ovenStartTime = 0;
    float m_glow = 0;
    bool m_firstFinish = false;

    // ---- packing fields ---------------------------------------------------------------------------
    int32_t m_batchSizes[kBatchCount] = {8, 6, 9};
    int32_t m_batchIndex = 0;
    std::unique_ptr<Box2dHandlerP003> m_packingWorld;
    int32_t m_placedCount = 0;
    eng::RefPtr<XKSprite> m_tray;
};
