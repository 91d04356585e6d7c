/*
 * Builds the record by filling in both slot pointers inside the setup callback, which always
 * reports success.
 */
#include "game/scenes/kitchen_room/SameUserObject.h"

#include "engine/base/CreateAutoreleased.h"

SameUserObject* SameUserObject::create(XKSprite* slot, XKSprite* twinSlot) {
    return eng::createAutoreleased<SameUserObject>([&](SameUserObject* object) {
        object->slot = slot;
        object->twinSlot = twinSlot;
        return true;
    });
}
