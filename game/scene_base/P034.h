// P034: the reward popup over a finished mini-game.
//
// Made two seconds after the game ended (PBase::finishGame) with the hearts earned, the achievement
// amount and the scene's GameNumber, and shown one z-level above the scene's top UI layer in an
// extended modal dialog (type 3, back key off). It shows the heroine in a random outfit cheering in
// front of turning light rays and falling snow, drops one heart per heart earned, and pops in its
// one OK button after 3 s. The popup never closes itself: the scene change takes it away.
//
// OK, once: the hearts become the pending hearts (an assignment), the game's achievements advance,
// the house map's next light-up step is armed ("lightUpNext") when the finished room is the one its
// latest step lit, the room's first game becomes the last played game, and the house map
// (GameNumber 18) is entered through the loading screen. Later taps do nothing.
//
// Layout "game/json/p034_finish.json": "ok" (button), "bgLight" (image), "pemmy" (placeholder of
// the heroine), "backSk", "front", "light" (skeletons), "snowNode" (where the snow falls) and
// "backSprite" (the shape outside which no snow shows). A layout that cannot be read, or one
// without "ok", makes create answer null; any other missing node only drops its part of the show.
//
// The heroine's stored outfit is the same before and after the popup: only the popup's heroine
// wears the random one.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "framework/core/XKLayer.h"
#include "game/shell/GameNumber.h"

#include <string>

class Pemmy;
class XKLayerJson;
class XKSkeletonAnimation;
class ZPModalDialogEx;

class P034 : public XKLayer {
  public:
    static constexpr const char* kLayoutFile = "game/json/p034_finish.json";
    static constexpr const char* kOkDebounceKey = "ok";
    static constexpr int kOkDebounceMs = 500;
    // Seconds from show: the rays and the heart drops start, the OK button pops in.
    static constexpr float kCheerDelay = 1.0f;
    static constexpr float kOkDelay = 3.0f;

    // Autoreleased; null when the layout or its "ok" button is missing.
    static P034* create(int hearts, int achievementAmount, GameNumber game);
    ~P034() override;
    using XKLayer::init;
    bool init(int hearts, int achievementAmount, GameNumber game);

    // Wraps the popup in its dialog on the parent at z, shows it and starts the show timeline. False
    // (nothing shown) for no parent or a second call.
    bool show(eng::Node* parent, int z);
    void playAnimation();
    void playHeartFlyAni();
    // Stores a random outfit (1 to 9 per slot type) for the heroine.
    void randomPemmyCloth();
    void onOkButtonClick(eng::Node* node, XKTouchEvent* event);

    int getHearts() const { return hearts; }
    int getAchievementAmount() const { return achievementAmount; }
    GameNumber getGameNo() const { return gameNo; }
    XKLayerJson* getFinishJson() const { return finishJson; }
    ZPModalDialogEx* getDialog() const { return dialog; }
    Pemmy* getHeroine() const { return heroine; }

    // The room of a game 1 to 17: its first game, and the "lightUp" value at which finishing it arms
    // the next light-up step (-1: never). False for any other game.
    static bool roomOfGame(int game, GameNumber* firstGame, int* armingLightUp);

  protected:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    P034() = default;

  private:
    void setUpSnow();
    void playCheer();

    int hearts = 0;
    int achievementAmount = 0;
    GameNumber gameNo = kGameNone;
    XKLayerJson* finishJson = nullptr;             // a child
    eng::RefPtr<XKLayerJson> finishJsonUntilShown; // one extra reference from init until show
    ZPModalDialogEx* dialog = nullptr;             // the popup's parent once shown
    Pemmy* heroine = nullptr;                      // a child of the "pemmy" node's parent
    XKSkeletonAnimation* backSkeleton = nullptr;
    XKSkeletonAnimation* frontSkeleton = nullptr;
    XKSkeletonAnimation* lightSkeleton = nullptr;
    bool rewardTaken = false;
};
