#include "game/scenes/kitchen_room/SameUserObject.h"

SameUserObject* SameUserObject::create(XKSprite* slot, XKSprite* twinSlot) {
    auto* object = new SameUserObject();
    object->slot = slot;
    object->twinSlot = twinSlot;
    object->autorelease();
    return object;
}
