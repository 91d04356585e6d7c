// BodyInfo: ties a tag number to a Box2D body in one of a physics world's two body lists.
#pragma once

#include "engine/base/RefCounted.h"

class b2Body;

class BodyInfo : public eng::RefCounted {
  public:
    // Autoreleased; the list that keeps it retains it once.
    static BodyInfo* create(int kind, int tag, b2Body* body);

    int kind = 0;           // 0 static list, 1 dynamic list
    int tag = 0;            // the number the body is found under
    b2Body* body = nullptr; // not owned (the world owns it); null once the body was destroyed
};
