// DadRoomData: the record the dad's room chain (the room 11, the dress-up 12, the present packing 13)
// hands from scene to scene as the scene argument. Each scene of the chain holds a reference for as
// long as it lives, and the next scene of the chain takes its own at creation (the direct road of
// Loading creates it at once), so the record lives exactly as long as the chain: it goes when the
// room has finished the game or when any chain scene leaves for a scene outside the chain.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefCounted.h"

struct DadRoomData : eng::RefCounted {
    static DadRoomData* create() {
        return eng::createAutoreleased<DadRoomData>([](DadRoomData*) { return true; });
    }
    // The record a chain scene was given, or a fresh one when it was entered without one.
    static DadRoomData* fromSceneArg(void* arg) { return arg ? static_cast<DadRoomData*>(arg) : create(); }

    int hearts = 0; // 1 to 3 once the room is tidy
    bool packDone = false;
    bool changeDone = false;
};
