// HeartFlight: the hearts won in the last game fly from that game's room on the house map into the
// heart counter of the HUD.
//
// The pending hearts are stored before any heart has arrived; the counter then counts up by one
// with each arriving heart from the value it showed, so a capped store may show a higher number
// until the next visit.
#pragma once

#include "game/shell/GameNumber.h"

class XKLayerJson;
namespace eng {
class Label;
class Node;
} // namespace eng

class HeartFlight {
  public:
    static constexpr const char* kHeartImage = "game/UI/heart_Get.png";
    static constexpr const char* kArrivalParticle = "particles/heart1.plist";
    static constexpr int kTopZOrder = 1005;

    // The house map's node of a game's room ("shadow_01" to "shadow_09"); null for other games.
    static const char* shadowNodeName(GameNumber game);

    // Launches the pending hearts into `top` (the base's top UI layer) toward `counter`, from the
    // room node of the last played game in `mapLayout`; a game without a room node starts them at
    // the centre of the visible screen. cardButton (may be null) gets its tip when the card is new.
    // Answers the number of hearts launched; nothing is stored when none is pending.
    static int play(eng::Node* top, eng::Label* counter, XKLayerJson* mapLayout, eng::Node* cardButton);

    // The counter's text as an integer, 0 when it holds none.
    static int counterValue(const eng::Label* counter);
};
