// Scenes of the game made by their registrations, for the benchmarks of the rooms (header only:
// it needs the game's libraries, which only those benchmarks link).
#pragma once

#include "game/shell/PLoader.h"

namespace bench {

// The scene of that number made as the loading screen makes it, or null.
template <class T> T* makeScene(GameNumber number, void* arg = nullptr) {
    PLoader* loader = PLoader::getLoader(number);
    return loader ? dynamic_cast<T*>(loader->getCreateSceneSelector()(arg)) : nullptr;
}

} // namespace bench
