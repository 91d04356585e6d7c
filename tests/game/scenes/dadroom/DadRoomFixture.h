// The dad's room chain from the demo pack on stage, headless on the virtual clock, with the moves a
// child makes: each sundry dragged to its place, each piece of rubbish into the bin. Where a scene
// of the chain is not registered in this executable a stand-in takes its place and keeps the
// argument it was made with. Every drawn start place is read back from the scene.
#pragma once

#include "engine/base/Math.h"
#include "game/scenes/dining_dadroom/P006.h"
#include "support/RoomSceneFixture.h"

#include <functional>
#include <initializer_list>

class P0061;
class P0062;
class XKSprite;

class DadRoomFixture : public roomtest::RoomSceneFixture {
  protected:
    static constexpr int kSettleFrames = 12;

    // The room's tests wait for the desktop's own ad length.
    DadRoomFixture() : RoomSceneFixture("dadroom") { m_instantAds = false; }

    void SetUp() override;
    void TearDown() override;

    // The scene of that number made by its registration with the record and put on stage.
    template <class T> T* enterWith(GameNumber number, DadRoomData* record);
    // The room made by its registration with the argument and put on stage.
    P006* enterRoom(DadRoomData* record = nullptr);
    eng::Node* node(const char* name) const;
    static eng::Vec2 centre(eng::Node* node) { return roomtest::centreOf(node); }
    static eng::Vec2 worldOf(eng::Node* node) { return roomtest::worldOf(node); }
    bool until(const std::function<bool()>& condition, int limit = 1200) {
        return stepUntil(condition, limit) <= limit;
    }

    // Frames until both drops have ended and everything takes touches.
    bool untilDropped();
    // A finger on the item, moved so that the picked copy lands at `target` (world), then held
    // with small moves for `holdFrames`, then lifted; the way there takes `steps` move events.
    void dragItemTo(XKSprite* item, const eng::Vec2& target, int holdFrames = 30, int steps = 10);
    // The sundry to its place or the piece of rubbish into the bin, then a pause for the put-away.
    bool putAway(XKSprite* item);
    // Each sundry to its place and each piece of rubbish into the bin.
    bool tidyUp();
    // Every sundry and piece of rubbish put away but those given.
    bool tidyUpAllBut(std::initializer_list<XKSprite*> kept);
    // The first sundry of that kind (null when none).
    XKSprite* sundryOf(const char* kind) const;
    // Frames until the room has gone on to the scene (a stand-in made for it, or the scene itself
    // on stage once the fade has ended).
    bool untilLeftFor(GameNumber game, int limit = 1200);

    // The reward popup once the room has finished: frames until its OK button shows, a tap on it.
    bool tapRewardOk();

    // Frames until the dress-up's bar takes touches on every icon but the current slot's.
    bool untilShelfOpen(P0061* dressUp, const char* slot);

    // The box around what the node adds to the drawn scene: the pixels that change when it is
    // hidden (an empty rectangle when none).
    static eng::Rect drawnBoxOf(eng::Scene* scene, eng::Node* node);
    // The particle systems among the node's children.
    static int particlesIn(eng::Node* parent);

    // ---- the present packing ---------------------------------------------------------------------
    // The packing made by its registration with the argument and put on stage.
    P0062* enterPacking(DadRoomData* record);
    // The scene of that class the director runs now (null when none).
    template <class T> static T* running() { return roomtest::findInRunningScene<T>(); }
    // A finger down at `from`, moved `length` points at `degrees` in `steps` move events, lifted.
    void swipe(const eng::Vec2& from, float degrees, float length = 120, int steps = 8);
    // A finger from `from` to `to` in `steps` move events, held a few frames, lifted.
    void dragFinger(const eng::Vec2& from, const eng::Vec2& to, int steps = 10);
    // Frames until the gifts have dropped and take touches.
    bool untilGiftsReady(P0062* packing);
    // One present as a child packs it: the gift `gift` into the box, the four flaps, the paper
    // icon `paper` and Next, the ribbon icon `ribbon` and Next.
    bool packPresent(P0062* packing, int gift, int paper = 0, int ribbon = 0);
    // The four flaps closed by swipes at their angles.
    bool closeLid(P0062* packing);
    // The bar's icon `index` dragged onto the box; frames until the next button may be tapped.
    bool wrapWith(P0062* packing, int index);
    // The box wears a paper or ribbon of that name showing that picture.
    static bool showsWrapping(P0062* packing, const char* name, const char* picture);
    bool tapNext(PBase* scene);
    // The index in the packing's gifts of the current guest's own gift (-1 when none).
    static int ownGift(P0062* packing);

    P006* room = nullptr;

  public:
    // The flaps' swipe angles in the order they close (degrees).
    static constexpr float kFlapAngles[4] = {-30, 150, -120, 45};
    // The scene a stand-in was made for last, and its argument.
    static GameNumber s_lastGame;
    static void* s_lastArg;
};

template <class T> T* DadRoomFixture::enterWith(GameNumber number, DadRoomData* record) {
    PLoader* loader = PLoader::getLoader(number);
    auto* made = loader ? dynamic_cast<T*>(loader->getCreateSceneSelector()(record)) : nullptr;
    if (made) scene()->addChild(made);
    return made;
}
