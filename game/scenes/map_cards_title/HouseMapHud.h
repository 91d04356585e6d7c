// HouseMapHud: the rules of the house map's heads-up display that do not depend on its layout
// (the layout itself is built by the house map scene).
#pragma once

#include <string>

namespace eng {
class Node;
}

class HouseMapHud {
  public:
    // The story ("read") button: hidden in English (language 0) and on the stores and channels
    // that do not carry the story link.
    static bool isReadButtonShown(int language, const std::string& storeName, const std::string& channel);
    // The same for the running app's language, store and channel.
    static bool isReadButtonShown();

    // The card button's wobble: 3 wobbles a pass, passes forever with a 3 s pause. Nothing for null.
    static void startCardTip(eng::Node* cardButton, float delay);
};
