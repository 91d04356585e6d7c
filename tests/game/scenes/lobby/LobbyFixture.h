// The lobby on stage as the loading screen puts it there, headless on the virtual clock, with a
// stand-in house map; helpers that play it the way a child's finger would.
#pragma once

#include "framework/core/XKLayerJson.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scenes/lobby_hall/P001.h"
#include "support/AppFixture.h"

#include <functional>
#include <string>
#include <vector>

class P034;

class LobbyFixture : public AppFixture {
  public:
    static eng::Vec2 worldOf(eng::Node* node);
    static XKSprite* shoeNamed(P001* lobby, const std::string& name);
    // The footprint of the shoe's own pair and side.
    static eng::Node* footprintOf(P001* lobby, XKSprite* shoe);
    // Picks the shoe up where it lies, drags it to `to` with several moves, lets go and waits its
    // flight; `tookIt` tells whether the finger took that shoe.
    static void dragShoe(P001* lobby, XKSprite* shoe, const eng::Vec2& to, bool* tookIt);
    // The first free shoe whose touch point no other shoe covers, of a pair other than `notKind`
    // ("shoe3") when one is given.
    static XKSprite* takeableShoe(P001* lobby, const std::string& notKind = "");
    // Shoes dragged one by one onto their own footprints until `count` lie there.
    static void placeShoes(P001* lobby, int count);

  protected:
    void SetUp() override;
    void TearDown() override;

    // Made by its registration under 1 and added to the running scene (the entry transition ends).
    P001* enterLobby();
    eng::Node* node(const char* name) const;
    static eng::Vec2 centreOf(eng::Node* node);
    // Down at `from`, `moves` move events towards `to` a frame apart, `holdFrames` frames still, up.
    void dragTo(const eng::Vec2& from, const eng::Vec2& to, int moves = 12, int holdFrames = 30);
    // The rest of a drag whose finger is down at `from`.
    void moveAndLift(const eng::Vec2& from, const eng::Vec2& to, int moves = 12, int holdFrames = 30);

    // Steps until the condition holds or `limitSeconds` have passed; answers the condition.
    template <class F> bool stepUntil(F condition, float limitSeconds) {
        for (int i = 0; i < int(limitSeconds * 60) && !condition(); ++i)
            step(1);
        return condition();
    }

    // The whole game to the next tap; `wrongShoeDrops` shoes are first dropped on a footprint of a
    // pair that holds another kind (each counts once).
    void playShoes(int wrongShoeDrops = 0);
    // Down on the first piece that is `ready`; the piece the finger took (`taken` asks the scene,
    // since a piece on top may take the touch), or null after lifting the finger again.
    XKSprite* grabFirst(const std::vector<eng::RefPtr<XKSprite>>& pieces, const std::function<bool(XKSprite*)>& ready,
                        const std::function<XKSprite*(XKSprite*)>& taken, eng::Vec2* from);
    void playSocks();
    // The held cleaner swept over every drop area of the rubbish, 3 px a frame, until `done`;
    // answers where the finger is.
    eng::Vec2 sweepCleaner(eng::Vec2 finger, const std::function<bool()>& done);
    void playCleaner();
    void playMatAndNext();
    // The reward popups the scene has opened.
    int popupCount() const;
    bool matListPaused() const { return lobby->getSceneJson()->getSubScrollLayer("maticon")->isScrollPaused(); }
    P034* popup() const;

    P001* lobby = nullptr;
};

// The lobby played to its vacuum-cleaner step, the rubbish down and the cleaner ready.
class LobbyCleaner : public LobbyFixture {
  protected:
    void SetUp() override;
    int visibleRubbish() const;
};
