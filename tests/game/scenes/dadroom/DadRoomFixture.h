// The dad's room chain from the demo pack on stage, headless on the virtual clock, with the moves a
// child makes: each sundry dragged to its place, each piece of rubbish into the bin. Where a scene
// of the chain is not registered in this executable a stand-in takes its place and keeps the
// argument it was made with. Every drawn start place is read back from the scene.
#pragma once

#include "engine/base/Math.h"
#include "game/scenes/dining_dadroom/P006.h"
#include "support/AppFixture.h"

#include <functional>

class XKSprite;

class DadRoomFixture : public AppFixture {
  protected:
    static constexpr int kSettleFrames = 12;

    void SetUp() override;
    void TearDown() override;

    // The room made by its registration with the argument and put on stage.
    P006* enterRoom(DadRoomData* record = nullptr);
    eng::Node* node(const char* name) const;
    static eng::Vec2 centre(eng::Node* node);
    static eng::Vec2 worldOf(eng::Node* node);
    bool until(const std::function<bool()>& condition, int limit = 1200);

    // Frames until both drops have ended and everything takes touches.
    bool untilDropped();
    // A finger on the item, moved so that the picked copy lands at `target` (world), then held
    // with small moves for `holdFrames`, then lifted; the way there takes `steps` move events.
    void dragItemTo(XKSprite* item, const eng::Vec2& target, int holdFrames = 30, int steps = 10);
    // Each sundry to its place and each piece of rubbish into the bin.
    bool tidyUp();
    // Frames until the room has gone on to the scene (a stand-in made for it, or the scene itself
    // on stage once the fade has ended).
    bool untilLeftFor(GameNumber game, int limit = 1200);

    // The reward popup once the room has finished: frames until its OK button shows, a tap on it.
    bool tapRewardOk();

    P006* room = nullptr;

  public:
    // The scene a stand-in was made for last, and its argument.
    static GameNumber s_lastGame;
    static void* s_lastArg;
};
