#include "game/scenes/kitchen_room/BodyInfo.h"

BodyInfo* BodyInfo::create(int kind, int tag, b2Body* body) {
    auto* info = new BodyInfo();
    info->kind = kind;
    info->tag = tag;
    info->body = body;
    info->autorelease();
    return info;
}
