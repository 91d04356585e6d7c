// RoomGuests: places the guests the progress model has assigned to one room of the house map
// (the body of the house map scene's createModel).
//
// Model 7 is the heroine and model 4 in the dad's room the dad, both in their small house-map
// forms; every other model is a HallModel. Guest i of room r stands on the layout's place node
// "npc_<rr><i+1>": it takes that node's position and is added to its parent at its z-order.
#pragma once

#include "game/shell/RoomType.h"

#include <vector>

class XKLayerJson;
namespace eng {
class Node;
}

class RoomGuests {
  public:
    // The guests of the room from GameManager's room-to-models map; nothing without an entry.
    // Answers how many were placed.
    static int place(XKLayerJson* layout, RoomType room, bool fadeIn);
    // The same for a given list of model numbers.
    static int place(XKLayerJson* layout, RoomType room, const std::vector<int>& models, bool fadeIn);
    // The character of one model in that room; null when it cannot be made.
    static eng::Node* makeCharacter(int model, RoomType room);

    static constexpr float kFadeDelay = 0.5f;
    static constexpr float kFadeDuration = 0.5f;
};
