/*
 * Fills a new record's kind, tag and body inside the creation callback, so callers receive it
 * complete.
 */
#include "game/scenes/kitchen_room/BodyInfo.h"

#include "engine/base/CreateAutoreleased.h"

BodyInfo* BodyInfo::create(int kind, int tag, b2Body* body) {
    return eng::createAutoreleased<BodyInfo>([&](BodyInfo* info) {
        info->kind = kind;
        info->tag = tag;
        info->body = body;
        return true;
    });
}
