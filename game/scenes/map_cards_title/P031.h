// P031: the house map (GameNumber 18, "P031Main"), the hub every game starts from and returns to.
//
// What it shows: the layout "game/json/p031_main.json", a cross-section of the house with seven
// rooms ("shadow_01" to "shadow_07": a dark room's shadow sprite is visible; a lit room's shadow is
// hidden but still takes the room's taps) and two outdoor places, always open ("shadow_08" the
// snowball yard, "shadow_09" the ski slope: skeletons with the hit area of their slot "box"); the
// guests of the lit rooms on the places "npc_<room><i>"; swinging lamps, a tappable tree, a
// snowfall skeleton, polar light, chimney smoke and falling snow. Over it the HUD
// ("game/json/hud_heart.json", top-left: heart counter, achievements, card and story buttons,
// the "new" marker) and the base's popup menu.
//
// Progress: "lightUp" counts the light-up steps done, "lightUpNext" (set by the reward popup)
// says a step is due. Steps light, in order: the lobby; Pemmy's room; the attic; the hall; the dad's
// room, the dining room and the kitchen together; later steps only count.
//
// Life cycle: creation builds the layout, the HUD, the guests of the rooms already lit, the
// decoration and the pre-warmed snow. The end of the entry transition carries out a due light-up
// step, plays the hint voice until the last room is lit, flies the pending hearts into the
// counter, shows a due level-up popup and reveals the card button the first time it can be used.
// Everything the scene schedules runs as its own or its nodes' actions and ends with it.
// Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"
#include "game/shell/RoomType.h"

#include <vector>

class XKLayerJson;
class XKTouchEvent;

class P031 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p031_main.json";
    static constexpr const char* kHudFile = "game/json/hud_heart.json";
    static constexpr const char* kLevelUpFile = "game/json/p033_achieve_02.json";
    static constexpr const char* kLightUpAnimation = "lightup";
    static constexpr int kRoomCount = 9;
    static constexpr int kIndoorRooms = 7;
    static constexpr int kHudZOrder = 998;
    static constexpr int kLevelUpZOrder = 1;
    static constexpr int kChimneyZOrder = 500;
    static constexpr int kSnowWarmUpSteps = 200;
    static constexpr float kCardRevealDelay = 0.5f;
    static constexpr int kLastHintStep = 4;

    // The creation function registered under 18 (null when the base's set-up fails) and the
    // preload of the map's layout.
    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    // ---- the house's rules ----------------------------------------------------------------------
    // The game a room (1 to 9) enters; kGameNone for any other number.
    static GameNumber gameOfRoom(int room);
    // The rooms shown lit at set-up for a "lightUp" value (above 4 as unsigned: all seven).
    static std::vector<RoomType> roomsLitAtSetUp(int lightUp);
    // The rooms a light-up step lights when "lightUp" is n (none from 5 on).
    static std::vector<RoomType> roomsOfLightUpStep(int n);
    // The guest entering a room: the first of its list; else a draw for the kitchen and the attic;
    // else -1.
    static int chooseGuest(RoomType room);

    ~P031() override = default;

    GameNumber getGameNumber() override { return kP031Main; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;

    void initWithStatus();
    void lightUp();
    void showRoomTip(RoomType room);
    void onGameClick(eng::Node* node, XKTouchEvent* event);
    void onIconClick(eng::Node* node, XKTouchEvent* event);
    void playLightAni();
    void createModel(RoomType room, bool fadeIn);

    // ---- the HUD (P031Hud.cpp) ------------------------------------------------------------------
    void initHudLayer();
    void playHeartFlyAni();
    void showAchieveDialog();
    void showCardButtonAni();

    XKLayerJson* getHudJson() const { return m_hudJson.get(); }
    XKLayerJson* getLevelUpPopup() const { return m_levelUpPopup.get(); }

  private:
    friend eng::Node* PBase::createSceneNodeOrNull<P031>(void*);
    P031() = default;
    void initParticles();
    void initTree();
    void initSnowfall();
    void onSnowfallComplete(eng::Node* snowfall);
    void initOutdoorIcon(int room);
    void showRoomLit(RoomType room);

    eng::RefPtr<XKLayerJson> m_hudJson;      // a child of the top UI layer
    eng::RefPtr<XKLayerJson> m_levelUpPopup; // a child of the scene while it shows
};
