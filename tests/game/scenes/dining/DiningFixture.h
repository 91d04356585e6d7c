// The dining room from the demo pack on stage, headless on the virtual clock, with the moves a
// child makes: drags of the foods, pieces and bottle, swipes along the cut lines, taps on the cloth.
// Every drawn choice (guests, wishes, dish, cloth) is read back from the scene.
#pragma once

#include "engine/base/Math.h"
#include "game/scenes/dining_dadroom/P005.h"
#include "support/RoomSceneFixture.h"

#include <functional>
#include <string>
#include <vector>

class XKSprite;

// A hint's pulse: an item grown beyond its saved scale and back.
struct HintPulse {
    float at;   // seconds after the watch began
    int item;   // index into the watched items
    float peak; // the largest scale reached, over the saved scale
};

class DiningFixture : public roomtest::RoomSceneFixture {
  protected:
    static constexpr int kSettleFrames = 15;

    // The room's tests wait for the desktop's own ad length.
    DiningFixture() : RoomSceneFixture("dining") { m_instantAds = false; }

    // The room made by its registration and put on stage (its entry transition ends at once).
    P005* enterRoom();
    XKSprite* sprite(const char* name) const;
    eng::Node* node(const char* name) const;
    static eng::Vec2 centre(eng::Node* node);
    // Frames until the condition holds; false when it still does not after `limit` frames.
    bool until(const std::function<bool()>& condition, int limit = 1200);
    // A finger down at `from`, moved in `steps` frames to `to`, held `hold` frames, lifted.
    void drag(const eng::Vec2& from, const eng::Vec2& to, int steps = 10, int hold = 1);

    // The three steps as a child plays them right.
    bool serveAllFoods();
    bool cutTheDish();
    bool servePieces();
    bool pourGlass(int glass);
    // A finger down on the bottle, moved until the bottle's mouth covers the area, still held there;
    // answers where the finger is.
    eng::Vec2 holdBottleOver(eng::Node* area);
    bool untilTrayIn();
    bool untilBottleReady();
    // Frames until the step has moved on to `step` and its tray is in.
    bool playUntilCutting();
    bool playUntilPouring();
    // Enters the room and plays it right up to a point.
    enum class Point { FoodTray, CakeTray, SlicesServed, BottleReady };
    bool enterAndPlayTo(Point point);

    // Enters the room and plays it right to the cake tray again and again until each of the three
    // dishes has come once; `play` goes on from the tray of each new dish. False when a dish never
    // comes or the way to the tray fails.
    bool forEachDish(const std::function<void(int dish)>& play);

    // The reward popup once the room has finished: frames until its OK button shows, a tap on it.
    // False when no popup or button comes.
    bool tapRewardOk();
    // Plays the whole room right, waiting `idleSeconds` before the first move.
    bool playToTheEnd(float idleSeconds = 0);

    // The frame as drawn now, one pixel (design points = pixels here).
    eng::Rgba8 pixelAt(const eng::Vec2& p);

    // Steps `seconds` and answers every pulse of the items in that time.
    std::vector<HintPulse> watchPulses(const std::vector<XKSprite*>& items, float seconds);

    P005* room = nullptr;
    // The animation of each served guest just after its food landed, in serving order.
    std::vector<std::string> reactions;
};
