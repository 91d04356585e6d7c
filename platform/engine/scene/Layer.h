// A layer: a node of the window's size that ignores its anchor point for positioning by default
// (its position is its bottom-left corner; rotation and scale still pivot on the anchor, the middle).
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

} // namespace eng
