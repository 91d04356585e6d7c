// SameUserObject: what a biscuit of the packing stage carries as its user object: the slot it
// belongs to and, for a look-alike biscuit, the slot of its twin, which it may fill as well.
#pragma once

#include "engine/base/RefCounted.h"

class XKSprite;

class SameUserObject : public eng::RefCounted {
  public:
    // Autoreleased; the biscuit retains it as its user object. The slots belong to the layout.
    static SameUserObject* create(XKSprite* slot, XKSprite* twinSlot);

    XKSprite* slot = nullptr;
    XKSprite* twinSlot = nullptr; // null for a biscuit without a look-alike
};
