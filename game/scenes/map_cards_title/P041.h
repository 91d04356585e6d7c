// P041: the title screen (GameNumber 22, "P041Home"), shown after the splash and by the scene
// menu's home button. It plays no game: it never finishes one, counts none and has no hearts.
//
// What it shows: the title layout "game/json/p041_home.json" with the logo ("logo"), the gift box
// ("box1") and the start box ("start", hit area: the bounding box of its slot "clickbox"), the
// health notice ("HealthNotice", channel "AUDIT" only) and a toolbar of parent-facing buttons whose
// set follows the store and the distribution channel the Java side reports:
//
//   131   "button/forParents.png", top left: store not China_Telecom, channel not AUDIT
//   126   "button/uiButton014.png", bottom left: store not Huawei_*/China_Telecom, channel not AUDIT
//   3102  music ("button/uiButton015.png" on, "016" off), bottom right: always
//   132   "button/privacy.png" at 0.8, beside 126: channel not iOS/GOOGLE_PLAY/AMAZON/CAFE_BAZAAR
//   115   "button/age8.png", top right, not clickable: always
// and, on the channel "OPPO", an extra "button/more.png" at the left edge that sends action 7000.
//
// Life cycle: creation builds everything above; the end of the entry transition starts the music,
// the Java side's more-games button, the two greetings and the opening animations ("aniIdle", then
// "aniIdle2" looping on "box1" and "start"), with the heroine's voice when the start box's opening
// ends; leaving the stage hides the more-games button. The start box answers taps only in its idle
// loop, at most once per 500 ms, and goes to the house map by the direct fade (argument 1).
// Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include "android/JavaActions.h"

class XKTouchEvent;
class ZPToolbar;

class P041 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p041_home.json";
    static constexpr int kToolbarZOrder = 10;
    static constexpr int kHealthNoticeZOrder = 9999999;
    static constexpr int kMoreButtonZOrder = 999999;
    static constexpr int kStartDebounceMs = 500;
    enum ToolbarTag { kTagForParents = 131, kTagInfo = 126, kTagMusic = 3102, kTagPrivacy = 132, kTagAge = 115 };
    static constexpr int kActionMoreChannelButton = eng::jni::action::kMoreChannelButton;
    // The non-null marker handed to the house map: it only selects the direct fade.
    static void* houseMapArgument();

    // The creation function registered under 22, and the preload of the title's layout.
    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P041() override = default;

    GameNumber getGameNumber() override { return kP041Home; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void initToolbar();
    void onToolbarClick(eng::Node* button, XKTouchEvent* event);
    // The start box's click rule: inside "clickbox", in the idle loop, not within 500 ms.
    void onStartClick(eng::Node* node, XKTouchEvent* event);

    ZPToolbar* getToolbar() const { return m_toolbar; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P041>(void*);
    P041() = default;

    ZPToolbar* m_toolbar = nullptr; // a child of the scene
};
